/*
 * Handles the pointer for small shelf controls and animates them. The tap area turns mouse events
 * into hover, press and action callbacks; the remove button lays one over itself and feeds those
 * callbacks into animated values that repaint it. The move area works in the order press, drag,
 * release, and keeps its points in the app's own screen coordinates, converting from and to Qt's
 * at the edges. The pop-in drives one progress value, started after a delay that grows with the
 * index.
 */
#include "shelf/views/KivDropControls.h"

#include "platform/Screens.h"
#include "shelf/KivDropMotion.h"
#include "shelf/KivDropPanel.h"
#include "ui/KivBlur.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quavelin {

// ---- Tap area

KivDropTapArea::KivDropTapArea(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void KivDropTapArea::enterEvent(QEnterEvent*)
{
    if (onHover)
        onHover(true);
}

void KivDropTapArea::leaveEvent(QEvent*)
{
    if (onHover)
        onHover(false);
}

void KivDropTapArea::mousePressEvent(QMouseEvent* e)
{
    // Other buttons are passed on, so a parent can still handle them.
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_inside = true;
    if (onPress)
        onPress(true);
}

// Follows the pointer while the button is held, so leaving the area and coming back before the
// release still counts as a tap. onPress is not called again for this.
void KivDropTapArea::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        m_inside = rect().contains(e->position().toPoint());
}

void KivDropTapArea::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The press ends even when the pointer is outside. The action runs last, once the pressed look
    // and m_inside are reset.
    if (onPress)
        onPress(false);
    if (!m_inside)
        return;
    const bool within = rect().contains(e->position().toPoint());
    m_inside = false;
    if (within && action)
        action();
}

// ---- Remove button

KivDropRemoveButton::KivDropRemoveButton(double diameter, const QString& help, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_tap(new KivDropTapArea(this))
{
    // Adds 6 points on each side and rounds up: a diameter of 18 gives a side of 30, 18.5 gives
    // 31.
    const int side = int(std::ceil(diameter + 12));
    setFixedSize(side, side);
    m_tap->setGeometry(rect());
    m_tap->action = std::move(action);
    m_tap->onHover = [this](bool on) { setHovering(on); };
    m_tap->onPress = [this](bool on) { setPressed(on); };
    for (KivAnimatedValue* v : {&m_scale, &m_ring, &m_brightness})
        v->onChange = [this] { update(); };
    setAccessibleName(QStringLiteral("Remove from shelf"));
    kivHoverHelp(m_tap, help, Qt::AlignTop | Qt::AlignLeft);
}

// While the button is pressed only the ring follows the hover; scale and brightness keep their
// pressed targets, and setPressed picks the hover state up on release.
void KivDropRemoveButton::setHovering(bool on)
{
    m_hovering = on;
    m_ring.animateTo(on ? 0.55 : 0.30, KivDropMotion::hover());
    if (!m_pressed) {
        m_scale.animateTo(on ? 1.12 : 1, KivDropMotion::hover());
        m_brightness.animateTo(on ? 0.08 : 0, KivDropMotion::hover());
    }
}

void KivDropRemoveButton::setPressed(bool on)
{
    m_pressed = on;
    const auto curve = on ? KivDropMotion::pressIn() : KivDropMotion::pressOut();
    // A release goes back to 1.12 when the pointer is still over the button, else to 1.
    m_scale.animateTo(on ? 0.9 : (m_hovering ? 1.12 : 1), curve);
    m_brightness.animateTo(on ? -0.12 : (m_hovering ? 0.08 : 0), curve);
}

void KivDropRemoveButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The disc scales about the centre while the widget keeps its size: 18 at 1.12 is 20.16, well
    // within the side of 30.
    const double d = m_diameter * m_scale.value();
    const QRectF disc(c.x() - d / 2, c.y() - d / 2, d, d);
    QPainterPath circle;
    circle.addEllipse(disc);
    const auto shadow = KivBlur::shapeShadow(circle, QColor(0, 0, 0, 89), 3, QPointF(0, 1.5), devicePixelRatioF());
    if (!shadow.isNull())
        p.drawImage(shadow.origin, shadow.image);
    const double b = m_brightness.value();
    auto brightened = [b](QColor col) {
        // The clamp keeps channels valid: at brightness 0.08 a value of 250 would become 270 and
        // is held at 255.
        auto ch = [b](int v) { return std::clamp(int(v + b * 255), 0, 255); };
        return QColor(ch(col.red()), ch(col.green()), ch(col.blue()), col.alpha());
    };
    p.fillPath(circle, brightened(KivTheme::red));
    p.setPen(QPen(brightened(KivTheme::white(m_ring.value())), 1.2));
    // The inset is half the pen's width, so the ring stays inside the disc's edge.
    p.drawEllipse(disc.adjusted(0.6, 0.6, -0.6, -0.6));
    const double glyph = 0.42 * d;
    SFSymbol::draw(p, QStringLiteral("xmark"), QRectF(c.x() - glyph / 2, c.y() - glyph / 2, glyph, glyph), brightened(Qt::white),
                   QFont::Black);
}

// ---- Move area

KivDropMoveArea::KivDropMoveArea(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // With this policy Qt delivers right-button presses to mousePressEvent, where onRightClick is
    // called.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QRectF KivDropMoveArea::windowFrame() const
{
    if (auto* panel = qobject_cast<KivDropPanel*>(window()))
        return panel->frame();
    return Screens::shared().geometry().fromQt(QRectF(window()->geometry()));
}

void KivDropMoveArea::setWindowOrigin(QPointF origin)
{
    if (auto* panel = qobject_cast<KivDropPanel*>(window())) {
        panel->setOrigin(origin);
        return;
    }
    // The whole frame is converted, not just its origin, because turning a bottom-left origin into
    // Qt's top-left one needs the height.
    const QRectF frame(origin, windowFrame().size());
    window()->move(Screens::shared().geometry().toQt(frame).topLeft().toPoint());
}

void KivDropMoveArea::pressAt(QPointF screen)
{
    const QRectF f = windowFrame();
    m_downScreen = screen;
    m_startOrigin = f.topLeft();
    // The grab point is stored as a fraction of the window's size, so it holds when the window is
    // resized during the move: 50 points into a width of 200 is 0.25, which is 25 points once the
    // width is 100. The lower bound of 1 avoids dividing by zero.
    m_grab = QPointF((screen.x() - f.left()) / std::max(f.width(), 1.0), (screen.y() - f.top()) / std::max(f.height(), 1.0));
    m_moving = false;
}

void KivDropMoveArea::dragTo(QPointF p)
{
    if (!m_downScreen || !m_startOrigin)
        return;
    if (!m_moving) {
        // Travel under 3 points does not move the window, so a shaky click stays a click. Once
        // moving, this test is no longer made.
        if (QLineF(*m_downScreen, p).length() < 3)
            return;
        m_moving = true;
        onDragStart();
    }
    // Read after onDragStart, so a size changed by that callback is already taken into account.
    const QSizeF size = windowFrame().size();
    setWindowOrigin(QPointF(p.x() - size.width() * m_grab.x(), p.y() - size.height() * m_grab.y()));
}

void KivDropMoveArea::release()
{
    // The state is cleared before the callbacks, so isMoving() is false inside them. They run only
    // after a real move, onDragEnd before onMoved.
    const bool moved = m_moving;
    m_downScreen.reset();
    m_startOrigin.reset();
    m_moving = false;
    if (moved) {
        onDragEnd();
        onMoved();
    }
}

void KivDropMoveArea::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        onRightClick();
        return;
    }
    if (e->button() == Qt::LeftButton)
        pressAt(Screens::shared().geometry().fromQt(e->globalPosition()));
}

void KivDropMoveArea::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Without a press point dragTo returns at once, so holding the second click does not drag
        // the window.
        m_downScreen.reset();
        m_startOrigin.reset();
        onDoubleClick();
        return;
    }
    // Qt sends this event in place of the second press, so a quick second right click is still
    // reported.
    mousePressEvent(e);
}

void KivDropMoveArea::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        dragTo(Screens::shared().geometry().fromQt(e->globalPosition()));
}

void KivDropMoveArea::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        release();
}

void KivDropMoveArea::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

// ---- Pop-in

double KivDropPopIn::delay(int index) { return 0.08 + 0.045 * std::min(index, 12); }

void KivDropPopIn::setShown(bool shown, int index)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Hiding before the delay is over must cancel the pending entrance, or the element would
    // appear after it was hidden.
    m_delayed.cancel();
    m_progress.onChange = [this] {
        if (onChange)
            onChange();
    };
    // Index 2 waits 0.08 + 0.09 = 0.17 seconds; from index 12 on the wait stays at 0.62. Hiding
    // starts at once.
    if (shown)
        m_delayed = MainQueue::shared().after(delay(index), [this] { m_progress.animateTo(1, KivDropMotion::enter()); });
    else
        m_progress.animateTo(0, KivDropMotion::exit());
}

} // namespace quavelin
