/*
 * Two event filters, each a child of the widget it watches, turn Qt events into callbacks and let
 * every event pass on. The tracker reports moves only between an entry and an exit, scaled to the
 * widget's size. The hover source installs its own filter and a tracker side by side, and asks
 * KivEnvironment at each event which of the two may call the action, so one crossing is not
 * reported by both.
 */
#include "ui/KivHoverTracker.h"

#include "ui/KivEnvironment.h"

#include <QEnterEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

namespace quavelin {

KivHoverTracker::KivHoverTracker(QWidget* target, HoverHandler onHover, MoveHandler onMove)
    : QObject(target), m_target(target), m_onHover(std::move(onHover)), m_onMove(std::move(onMove))
{
    // Hover moves reach every ancestor that asks for them, so the pointer is
    // followed over the widget's children as well.
    target->setAttribute(Qt::WA_Hover);
    target->installEventFilter(this);
}

KivHoverTracker* KivHoverTracker::attach(QWidget* target, HoverHandler onHover, MoveHandler onMove)
{
    return new KivHoverTracker(target, std::move(onHover), std::move(onMove));
}

void KivHoverTracker::setHandlers(HoverHandler onHover, MoveHandler onMove)
{
    m_onHover = std::move(onHover);
    m_onMove = std::move(onMove);
}

QWidget* KivHoverTracker::target() const { return m_target; }

bool KivHoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        // Updated before the handler runs, so a handler that asks isInside() gets the new state.
        m_inside = true;
        if (m_onHover)
            m_onHover(true);
        report(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::HoverMove:
        // The global position is mapped back to the target, as report expects target coordinates.
        if (m_inside && m_target)
            report(m_target->mapFromGlobal(static_cast<QHoverEvent*>(event)->globalPosition()));
        break;
    // Without mouse tracking these arrive only while a button is held, which keeps the position
    // current during a drag.
    case QEvent::MouseMove:
        if (m_inside)
            report(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::Leave:
        m_inside = false;
        if (m_onHover)
            m_onHover(false);
        break;
    case QEvent::Hide:
        // A widget taken off the screen while hovered still ends its hover.
        if (m_inside) {
            m_inside = false;
            if (m_onHover)
                m_onHover(false);
        }
        break;
    default:
        break;
    }
    return false;
}

void KivHoverTracker::report(QPointF local)
{
    if (!m_onMove || !m_target)
        return;
    const double w = m_target->width(), h = m_target->height();
    // An empty widget has no fractions, and this keeps the division below from dividing by zero.
    // On a 200 by 40 widget, (50, 10) becomes (0.25, 0.25), and a drag to x = 210 gives 1.05.
    if (w <= 0 || h <= 0)
        return;
    m_onMove(QPointF(local.x() / w, local.y() / h));
}

KivHoverSource::KivHoverSource(QWidget* target, std::function<void(bool)> action)
    : QObject(target), m_target(target), m_action(std::move(action))
{
    target->installEventFilter(this);
    // Acts only in always-hover mode; eventFilter below tests the opposite condition.
    KivHoverTracker::attach(target, [this](bool inside) {
        if (m_target && KivEnvironment::alwaysHover(m_target) && m_action)
            m_action(inside);
    });
}

KivHoverSource* KivHoverSource::attach(QWidget* target, std::function<void(bool)> action)
{
    return new KivHoverSource(target, std::move(action));
}

bool KivHoverSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target || !m_action)
        return false;
    if (event->type() != QEvent::Enter && event->type() != QEvent::Leave)
        return false;
    if (!KivEnvironment::alwaysHover(m_target))
        m_action(event->type() == QEvent::Enter);
    return false;
}

} // namespace quavelin
