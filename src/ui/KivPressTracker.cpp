/*
 * Reports left-button presses inside watched widgets through one event filter on the whole
 * application. Each watch adds an entry to a shared list; the filter matches every mouse event
 * against that list, gathers the calls to make and runs them last. It returns false throughout, so
 * the events go on to their receivers.
 */
#include "ui/KivPressTracker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <tuple>

namespace quavelin {

KivPressTracker::KivPressTracker() { qApp->installEventFilter(this); }

KivPressTracker& KivPressTracker::shared()
{
    // Created by the first watch and never deleted; the QApplication must exist by then.
    static auto* tracker = new KivPressTracker();
    return *tracker;
}

void KivPressTracker::watch(QWidget* root, std::function<void(bool)> pressed)
{
    auto& entries = shared().m_entries;
    // Entries of destroyed roots are dropped only here; until then the filter skips them.
    std::erase_if(entries, [](const Entry& e) { return !e.root; });
    entries.push_back({root, std::move(pressed), false});
}

bool KivPressTracker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonDblClick)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A copy: a callback may start another watch.
    std::vector<std::tuple<QPointer<QWidget>, bool, std::function<void(bool)>>> calls;
    for (Entry& e : m_entries) {
        if (!e.root)
            continue;
        const bool inside = e.root == widget || e.root->isAncestorOf(widget);
        // Qt sends the second press of a double click as MouseButtonDblClick, so two quick clicks
        // give true, false, true, false.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && mouse->button() == Qt::LeftButton && inside) {
            if (!e.down) {
                e.down = true;
                calls.emplace_back(e.root, true, e.pressed);
            }
        } else if (type == QEvent::MouseMove && e.down && inside) {
            calls.emplace_back(e.root, true, e.pressed);
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && e.down) {
            e.down = false;
            calls.emplace_back(e.root, false, e.pressed);
        }
    }
    // The root is checked again because an earlier callback may have destroyed it.
    for (const auto& [root, down, pressed] : calls)
        if (root && pressed)
            pressed(down);
    return false;
}

} // namespace quavelin
