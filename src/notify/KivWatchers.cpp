/*
 * Runs the storage watcher's timers on the main queue and keeps simple state flags for the other
 * two watchers. The storage watch begins with a one-shot delay, which then hands over to a
 * repeating timer.
 */
#include "notify/KivWatchers.h"

namespace quavelin {

KivNotificationWatch& KivNotificationWatch::shared()
{
    static KivNotificationWatch* instance = new KivNotificationWatch();
    return *instance;
}

void KivNotificationWatch::start() { m_started = true; }

KivStorageWatcher& KivStorageWatcher::shared()
{
    static KivStorageWatcher* instance = new KivStorageWatcher();
    return *instance;
}

void KivStorageWatcher::start()
{
    // Clearing both timers first makes a second start() begin the 120 s wait again instead of
    // leaving an extra timer running.
    stop();
    m_first = MainQueue::shared().after(120, this, [this] {
        m_first = 0;
        check();
        m_timer = MainQueue::shared().every(1800, this, [this] { check(); }, 60);
    });
}

void KivStorageWatcher::stop()
{
    MainQueue::shared().cancel(m_first);
    MainQueue::shared().cancel(m_timer);
    m_first = m_timer = 0;
}

KivHangWatcher& KivHangWatcher::shared()
{
    static KivHangWatcher* instance = new KivHangWatcher();
    return *instance;
}

void KivHangWatcher::start()
{
    m_started = true;
    setPaused(false);
}

void KivHangWatcher::setPaused(bool paused) { m_paused = paused; }

} // namespace quavelin
