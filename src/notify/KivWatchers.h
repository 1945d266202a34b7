#pragma once

#include "platform/MainQueue.h"

#include <QObject>

namespace quavelin {

// Watches whether the application may post system notifications.
class KivNotificationWatch : public QObject {
    Q_OBJECT
public:
    static KivNotificationWatch& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    KivNotificationWatch() = default;
    bool m_started = false;
};

// Low-storage watch: the first check after 120 s, then every 1,800 s.
class KivStorageWatcher : public QObject {
    Q_OBJECT
public:
    static KivStorageWatcher& shared();
    void start();
    void stop();
    bool isRunning() const { return m_first != 0 || m_timer != 0; }

private:
    KivStorageWatcher() = default;
    void check() {}
    MainQueue::Handle m_first = 0;
    MainQueue::Handle m_timer = 0;
};

// Watches for applications that stop responding.
class KivHangWatcher : public QObject {
    Q_OBJECT
public:
    static KivHangWatcher& shared();
    void start();
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool isStarted() const { return m_started; }

private:
    KivHangWatcher() = default;
    bool m_paused = true;
    bool m_started = false;
};

} // namespace quavelin
