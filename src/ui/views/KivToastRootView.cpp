#include "ui/views/KivToastRootView.h"

#include "ui/views/KivToastPieces.h"
#include "ui/views/KivToastStandIns.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

KivToastRootView::KivToastRootView(double displayScale, QWidget* parent) : QWidget(parent), m_scale(displayScale)
{
    setFixedSize(int(panelWidth), int(panelHeight));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    m_helpTimer.setSingleShot(true);
    m_helpTimer.setInterval(int(kivToastHelpDelay * 1000));
    connect(&m_helpTimer, &QTimer::timeout, this, [this] {
        for (const Control& c : layoutControls())
            if (c.name == m_hovered)
                kivToastShowHelp(this, controlRect(c.name), c.help);
    });
}

QTransform KivToastRootView::cardTransform() const
{
    const QSizeF size = cardSize();
    QTransform t;
    t.translate(panelWidth / 2, panelHeight - cardHeight);
    t.scale(m_scale, m_scale);
    t.translate(-size.width() / 2, -size.height() / 2);
    return t;
}

QRectF KivToastRootView::cardRect() const { return cardTransform().mapRect(QRectF(QPointF(0, 0), cardSize())); }

QRectF KivToastRootView::controlRect(const QString& name) const
{
    for (const Control& c : layoutControls())
        if (c.name == name)
            return cardTransform().mapRect(c.rect);
    return {};
}

void KivToastRootView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setTransform(cardTransform());
    const QRectF card(QPointF(0, 0), cardSize());
    const QPainterPath shape = KivToastType::capsule(card);

    kivToastPaintBakedShadow(p, shape, 0.45, 14, 6, Qt::black, m_scale * devicePixelRatioF());
    KivToastGlass::paint(p, card);
    p.save();
    paintRow(p);
    p.restore();
    for (const Control& c : layoutControls()) {
        const double s = kivToastFeedbackScale(c.name == m_hovered, c.name == m_pressed, c.hoverScale);
        p.save();
        p.translate(c.rect.center());
        p.scale(s, s);
        p.translate(-c.rect.center());
        c.paint(p, c.rect);
        p.restore();
    }
    // The rim lies over the content, as an overlay does.
    p.setPen(QPen(rimColor(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QPointF KivToastRootView::toCard(const QPointF& p) const { return cardTransform().inverted().map(p); }

QString KivToastRootView::controlAt(const QPointF& q) const
{
    for (const Control& c : layoutControls()) {
        if (c.circular) {
            const QPointF d = q - c.rect.center();
            if (std::hypot(d.x(), d.y()) <= c.rect.width() / 2)
                return c.name;
        } else if (KivToastType::capsule(c.rect).contains(q)) {
            return c.name;
        }
    }
    return {};
}

void KivToastRootView::track(const QPointF& viewPoint)
{
    const QPointF q = toCard(viewPoint);
    const bool overCard = KivToastType::capsule(QRectF(QPointF(0, 0), cardSize())).contains(q);
    if (overCard != m_cardHovered) {
        m_cardHovered = overCard;
        cardHoverChanged(overCard);
    }
    const QString over = overCard ? controlAt(q) : QString();
    if (over != m_hovered) {
        m_hovered = over;
        kivToastShowHelp(this, {}, {});
        if (!over.isEmpty())
            m_helpTimer.start();
        else
            m_helpTimer.stop();
        update();
    }
}

void KivToastRootView::mouseMoveEvent(QMouseEvent* event) { track(event->position()); }

void KivToastRootView::mousePressEvent(QMouseEvent* event)
{
    track(event->position());
    if (event->button() == Qt::LeftButton && !m_hovered.isEmpty()) {
        m_pressed = m_hovered;
        m_helpTimer.stop();
        kivToastShowHelp(this, {}, {});
        update();
    }
}

void KivToastRootView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed.isEmpty())
        return;
    const QString pressed = std::exchange(m_pressed, QString());
    track(event->position());
    update();
    if (pressed != m_hovered)
        return;
    for (const Control& c : layoutControls())
        if (c.name == pressed && c.action) {
            const auto action = c.action;
            action();
            return;
        }
}

// A toast that appears under a resting pointer counts as hovered at once.
void KivToastRootView::enterEvent(QEnterEvent* event)
{
    track(event->position());
    QWidget::enterEvent(event);
}

void KivToastRootView::leaveEvent(QEvent* event)
{
    if (m_cardHovered) {
        m_cardHovered = false;
        cardHoverChanged(false);
    }
    if (!m_hovered.isEmpty()) {
        m_hovered.clear();
        m_helpTimer.stop();
        kivToastShowHelp(this, {}, {});
        update();
    }
    QWidget::leaveEvent(event);
}

} // namespace quavelin
