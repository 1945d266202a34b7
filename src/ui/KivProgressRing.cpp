/*
 * Draws a busy ring, and a row that puts a small one before a status text. The ring paints only
 * the faint circle and the optional symbol; the arc is a child widget laid over the same frame.
 */
#include "ui/KivProgressRing.h"

#include "ui/KivLabel.h"
#include "ui/KivSpinningArc.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace quavelin {

KivProgressRing::KivProgressRing(const QColor& color, std::optional<QString> symbol, double size, QWidget* parent)
    : QWidget(parent), m_color(color), m_symbol(std::move(symbol)), m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Working"));
    // Size 16 gives a line of max(1.92, 2) = 2 and a side of 18; size 40 gives 4.8 and 44.8,
    // rounded up to 45.
    const int side = int(std::ceil(footprint()));
    setFixedSize(side, side);
    const double w = lineWidth();
    m_arc = new KivSpinningArc(color, w, this);
    m_arc->setGeometry(QRectF(w / 2, w / 2, size, size).toAlignedRect());
}

QSize KivProgressRing::sizeHint() const
{
    const int side = int(std::ceil(footprint()));
    return {side, side};
}

void KivProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = lineWidth();
    // The pen straddles the circle's edge, so the inset of half a line keeps the outer half of the
    // stroke inside the widget.
    const QRectF frame(w / 2, w / 2, m_size, m_size);
    p.setPen(QPen(KivTheme::withOpacity(m_color, 0.22), w));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(frame);
    if (m_symbol) {
        const double s = 0.38 * m_size;
        QRectF r(0, 0, s, s);
        r.moveCenter(frame.center());
        SFSymbol::draw(p, *m_symbol, r, m_color, QFont::Bold);
    }
}

KivWorkingLabel::KivWorkingLabel(const QString& text, const QColor& color, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(new KivProgressRing(color, std::nullopt, 16, this), 0, Qt::AlignVCenter);
    m_label = new KivLabel(text, KivTheme::font(11, QFont::DemiBold), KivTheme::white(0.75), this);
    // The stretch of 1 gives the label all the width left over by the fixed-size ring.
    row->addWidget(m_label, 1, Qt::AlignVCenter);
}

void KivWorkingLabel::setText(const QString& text) { m_label->setText(text); }

} // namespace quavelin
