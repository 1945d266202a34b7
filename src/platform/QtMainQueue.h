/*
 * Main queue built on Qt's event loop: posted tasks are queued calls, delayed and repeating ones
 * are timers, and both share one series of handles.
 */
#pragma once

#include "platform/MainQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

class QTimer;

namespace quavelin {

class QtMainQueue final : public QObject, public MainQueue {
    Q_OBJECT
public:
    QtMainQueue();
    ~QtMainQueue() override;

    using MainQueue::after;
    using MainQueue::every;
    using MainQueue::post;

    Handle post(Task task) override;
    Handle after(double seconds, Task task) override;
    Handle every(double seconds, Task task, double tolerance = 0) override;
    void cancel(Handle handle) override;
    bool isPending(Handle handle) const override;
    double now() const override;

private:
    Handle startTimer(double seconds, Task task, bool repeating, double tolerance);
    Handle nextHandle();

    // Not recursive, so it must be released before a task runs or nextHandle() is called.
    mutable QMutex m_mutex;
    Handle m_next = 1;
    QSet<Handle> m_posted;
    // Single-shot timers leave when they fire; repeating ones stay until cancelled.
    QHash<Handle, QTimer*> m_timers;
    QElapsedTimer m_clock;
};

} // namespace quavelin
