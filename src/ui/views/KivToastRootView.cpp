/*
 * Draws a toast's capsule card inside a fixed-size transparent widget and tracks whether the
 * pointer is over it. Subclasses supply the card's size, row, controls and rim colour. Painting
 * and hit testing both go through cardTransform(), so what is seen and what reacts stay aligned.
 */
#include "ui/views/KivToastRootView.h"

#include "ui/KivCard.h"
#include "ui/views/KivToastPieces.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

KivToastRootView::KivToastRootView(double displayScale, bool hasTooltips, QWidget* parent)
    : QWidget(parent), m_scale(displayScale)
{
    setFixedSize(int(panelWidth), int(panelHeight));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    // Both callbacks end in virtuals, cardSize() being pure, so they must not run before this base
    // constructor has finished.
    m_controls = new KivDrawnControls(this, [this] { return layoutControls(); }, [this] { return cardTransform(); });
    if (hasTooltips)
        m_tooltips = KivTooltips::install(this);
}

KivToastRootView::~KivToastRootView() { m_controls->detach(); }

QTransform KivToastRootView::cardTransform() const
{
    const QSizeF size = cardSize();
    QTransform t;
    // The last call applies first to a point: the card's middle moves to the origin, is scaled
    // there, then lands at (400, 180). A 300 by 80 card at scale 0.5 spans x 325 to 475 and y 160
    // to 200.
    t.translate(panelWidth / 2, panelHeight - cardHeight);
    t.scale(m_scale, m_scale);
    t.translate(-size.width() / 2, -size.height() / 2);
    return t;
}

QRectF KivToastRootView::cardRect() const { return cardTransform().mapRect(QRectF(QPointF(0, 0), cardSize())); }

QRectF KivToastRootView::controlRect(const QString& name) const { return m_controls->hostRect(name); }

void KivToastRootView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setTransform(cardTransform());
    const QRectF card(QPointF(0, 0), cardSize());
    const QPainterPath shape = KivToastType::capsule(card);

    m_shadow.paint(p, KivBakedShadow{0.45, 14, 6, Qt::black}, shape);
    KivToastGlass::paint(p, card);
    // A pen, clip or transform left behind by a subclass's paintRow() must not reach the controls
    // and the rim.
    p.save();
    paintRow(p);
    p.restore();
    m_controls->paint(p);
    // The rim lies over the content, as an overlay does.
    p.setPen(QPen(rimColor(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void KivToastRootView::trackCard(const QPointF& viewPoint)
{
    const QPointF q = cardTransform().inverted().map(viewPoint);
    const bool overCard = KivToastType::capsule(QRectF(QPointF(0, 0), cardSize())).contains(q);
    if (overCard != m_cardHovered) {
        m_cardHovered = overCard;
        cardHoverChanged(overCard);
    }
}

void KivToastRootView::mouseMoveEvent(QMouseEvent* event) { trackCard(event->position()); }

// A toast that appears under a resting pointer counts as hovered at once.
void KivToastRootView::enterEvent(QEnterEvent* event)
{
    trackCard(event->position());
    QWidget::enterEvent(event);
}

void KivToastRootView::leaveEvent(QEvent* event)
{
    // Moves stop once the pointer is outside the view, so the flag has to be cleared here.
    if (m_cardHovered) {
        m_cardHovered = false;
        cardHoverChanged(false);
    }
    QWidget::leaveEvent(event);
}

} // namespace quavelin
