/*
 * Keeps an arrow in a small window of its own next to an invisible anchor widget, so it can lie
 * outside the anchor's window. Configuration, the anchor's own events, moves of its window and a
 * retry timer all call place(), which creates the panel on first need and afterwards only
 * repositions it. Hiding or destroying the anchor removes the panel, and the next successful
 * place() builds a new one.
 */
#include "ui/KivOutsideArrow.h"

#include "platform/MainQueue.h"
#include "platform/ScreenGeometry.h"
#include "ui/KivEnvironment.h"
#include "ui/KivTheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace quavelin {

namespace {

// A still arrow, until the guide provides its animated one.
class PlainHintArrow final : public KivDragHintArrow {
public:
    // The unnamed reduce-motion flag has no effect here, since this arrow does not move.
    void configure(bool pointsRight, const QColor& color, bool) override
    {
        m_right = pointsRight;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the round caps and joins of the 3-wide pen.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        // The head reaches at most 10 and shrinks with the widget: a height of 16 leaves 10 after
        // the inset, so the head is 5.
        const double y = r.center().y(), head = std::min(r.height() / 2, 10.0);
        QPainterPath path;
        const double tip = m_right ? r.right() : r.left(), tail = m_right ? r.left() : r.right();
        const double back = m_right ? tip - head : tip + head;
        path.moveTo(tail, y);
        path.lineTo(tip, y);
        path.moveTo(back, y - head);
        path.lineTo(tip, y);
        path.lineTo(back, y + head);
        p.strokePath(path, QPen(m_color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

private:
    bool m_right = true;
    QColor m_color = KivTheme::orangeLight;
};

// One factory shared by all anchors, created on first use and empty until setArrowFactory is
// called.
KivOutsideArrowAnchor::ArrowFactory& factory()
{
    static KivOutsideArrowAnchor::ArrowFactory f;
    return f;
}

ScreenGeometry screenGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return {primary ? QRectF(primary->geometry()) : QRectF()};
}

} // namespace

KivOutsideArrowAnchor::KivOutsideArrowAnchor(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

KivOutsideArrowAnchor::~KivOutsideArrowAnchor() { removeArrow(); }

// Asked only when a panel is created; arrows already on screen stay as they are.
void KivOutsideArrowAnchor::setArrowFactory(ArrowFactory f) { factory() = std::move(f); }

void KivOutsideArrowAnchor::configure(bool fromRight, double length, double arrowHeight, double gap, bool reduceMotion)
{
    m_fromRight = fromRight;
    m_length = length;
    m_arrowHeight = arrowHeight;
    m_gap = gap;
    m_reduced = reduceMotion;
    place();
}

// Example: an anchor at (100, 200), 40 by 20, with length 60, height 30 and gap 8 gives x = 148 on
// the right or 32 on the left, and y = 210 - 15 = 195.
QRectF KivOutsideArrowAnchor::panelFrame(const QRectF& a, bool fromRight, double length, double arrowHeight, double gap)
{
    const double x = fromRight ? a.right() + gap : a.left() - gap - length;
    const double y = a.center().y() - 0.5 * arrowHeight;
    return {x, y, length, arrowHeight};
}

void KivOutsideArrowAnchor::place()
{
    QWidget* win = window();
    // An anchor that is its own window has nothing to sit beside, and one without height has no
    // usable position.
    if (isHidden() || height() <= 0 || !win || win == this)
        return;
    if (!win->isVisible()) {
        placeWhenShown();
        return;
    }
    watchWindow();
    const ScreenGeometry geo = screenGeometry();
    const QRectF anchorQt(QPointF(mapToGlobal(QPoint(0, 0))), QSizeF(size()));
    // The anchor is converted from Qt's global coordinates before the frame is computed, and the
    // result is converted back for setGeometry.
    const QRectF frameQt = geo.toQt(panelFrame(geo.fromQt(anchorQt), m_fromRight, m_length, m_arrowHeight, m_gap));

    if (!m_arrowWindow) {
        // The panel belongs to the window and takes neither focus nor input, so clicks in its area
        // reach what lies below.
        auto* panel = new QWidget(win, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                                           | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
        panel->setAttribute(Qt::WA_TranslucentBackground);
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        // An empty factory falls back to the still arrow. The panel becomes the parent and so
        // deletes the arrow with itself.
        KivDragHintArrow* arrow = factory() ? factory()() : new PlainHintArrow;
        arrow->setParent(panel);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_arrow = arrow;
        m_arrowWindow = panel;
    }
    m_arrowWindow->setGeometry(frameQt.toRect());
    if (m_arrow)
        m_arrow->setGeometry(m_arrowWindow->rect());
    m_arrowWindow->show();
    m_arrowWindow->update();
    // An arrow to the right of the anchor has to point left, towards it, hence the negation.
    if (m_arrow)
        m_arrow->configure(!m_fromRight, KivTheme::orangeLight, m_reduced);
}

void KivOutsideArrowAnchor::placeWhenShown()
{
    // Allows one pending retry at a time, however many events call place() meanwhile.
    if (m_waitingForParent)
        return;
    m_waitingForParent = true;
    MainQueue::shared().after(retryDelay, this, [this] {
        // Cleared before place(), which may find the window still invisible and has to be able to
        // schedule the next retry.
        m_waitingForParent = false;
        if (window())
            place();
    });
}

void KivOutsideArrowAnchor::removeArrow()
{
    if (m_arrowWindow) {
        m_arrowWindow->hide();
        // Deferred, because this can run inside event handling; the pointers are cleared at once
        // so that place() does not reuse the dying panel.
        m_arrowWindow->deleteLater();
    }
    m_arrowWindow = nullptr;
    m_arrow = nullptr;
}

// Moving the window leaves the anchor's position in its parent unchanged, so the anchor gets no
// Move event and the window has to be watched. After a change of window, the filter moves to the
// new one.
void KivOutsideArrowAnchor::watchWindow()
{
    QWidget* win = window();
    if (win == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = win;
    if (win)
        win->installEventFilter(this);
}

bool KivOutsideArrowAnchor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Move)
        place();
    return false;
}

bool KivOutsideArrowAnchor::event(QEvent* event)
{
    // The base class handles the event first, and its result is returned whatever place() does.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        place();
        break;
    case QEvent::Hide:
        // Off the screen with its window: the panel goes too.
        removeArrow();
        break;
    default:
        break;
    }
    return handled;
}

KivOutsideArrowAnchor* KivOutsideArrow::make(QWidget* parent) const
{
    auto* anchor = new KivOutsideArrowAnchor(parent);
    // The new anchor has not been shown yet, so the place() inside configure returns early and the
    // arrow appears with the Show event.
    anchor->configure(fromRight, length, height, gap, KivEnvironment::reduceMotion(parent));
    return anchor;
}

} // namespace quavelin
