#include "shelf/views/KivDropShelfView.h"

#include "shelf/KivDropPlacement.h"
#include "shelf/KivDropShelf.h"
#include "ui/KivTheme.h"
#include "shelf/views/KivDropSymbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quavelin {

namespace P = KivDropPlacement;

KivDropShelfView::KivDropShelfView(KivDropShelf* shelf, QWidget* parent) : QWidget(parent), m_shelf(shelf)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(shelf, &KivDropShelf::changed, this, qOverload<>(&QWidget::update));
}

// The square in the widget's own top-left coordinates.
QRectF KivDropShelfView::squareRect() const
{
    const double s = m_shelf ? m_shelf->scale() : 1;
    const double side = P::squareSide * s;
    return QRectF(P::squareInsetX * s, height() - P::squareInsetY * s - side, side, side);
}

QRectF KivDropShelfView::closeButtonRect() const
{
    const QRectF sq = squareRect();
    const double b = sq.width() * 0.09;
    return QRectF(sq.right() - b * 1.6, sq.top() + b * 0.6, b, b);
}

QRectF KivDropShelfView::pinButtonRect() const { return closeButtonRect().translated(-closeButtonRect().width() * 1.4, 0); }

void KivDropShelfView::paintEvent(QPaintEvent*)
{
    if (!m_shelf)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sq = squareRect();
    const double u = sq.width() / P::squareSide;
    QPainterPath body;
    body.addRoundedRect(sq, 34 * u, 34 * u);
    p.fillPath(body, KivTheme::bg1);
    p.setPen(QPen(KivTheme::white(0.12), 1.5 * u));
    p.drawPath(body);

    kivDrawSymbol(p, QStringLiteral("xmark"), closeButtonRect(), KivTheme::white(0.7));
    kivDrawSymbol(p, m_shelf->pinned() ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinButtonRect(),
                   m_shelf->pinned() ? KivTheme::blueEdge : KivTheme::white(0.55));

    const auto& items = m_shelf->items();
    QFont big(QStringLiteral("Inter"));
    big.setPixelSize(std::max(8, int(34 * u)));
    big.setWeight(QFont::Black);
    QFont small(QStringLiteral("Inter"));
    small.setPixelSize(std::max(6, int(12 * u)));
    small.setWeight(QFont::DemiBold);

    const QRectF inner = sq.adjusted(26 * u, 56 * u, -26 * u, -26 * u);
    p.setPen(Qt::white);
    p.setFont(big);
    const QString count = items.isEmpty() ? QStringLiteral("Drop here")
                                          : (items.size() == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(items.size()));
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 44 * u), Qt::AlignLeft | Qt::AlignVCenter, count);

    p.setFont(small);
    double y = inner.top() + 54 * u;
    const double line = 22 * u;
    for (const KivDropItem& item : items) {
        if (y + line > inner.bottom() - (m_shelf->message() ? line : 0))
            break;
        const QRectF row(inner.left(), y, inner.width(), line);
        kivDrawSymbol(p, item.symbol(), QRectF(row.left(), row.top() + 3 * u, 16 * u, 16 * u), KivTheme::blueEdge);
        p.setPen(KivTheme::white(0.85));
        p.drawText(row.adjusted(22 * u, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(item.title(), Qt::ElideMiddle, int(row.width() - 22 * u)));
        y += line;
    }
    if (auto message = m_shelf->message()) {
        p.setPen(KivTheme::gold);
        p.drawText(QRectF(inner.left(), inner.bottom() - line, inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(*message, Qt::ElideRight, int(inner.width())));
    }
}

void KivDropShelfView::mousePressEvent(QMouseEvent* e)
{
    if (m_shelf && e->button() == Qt::LeftButton) {
        if (closeButtonRect().contains(e->position())) {
            m_shelf->close(true, true);
            return;
        }
        if (pinButtonRect().contains(e->position())) {
            m_shelf->togglePinned();
            return;
        }
    }
    // Anywhere else the press moves the window.
    e->ignore();
}

} // namespace quavelin
