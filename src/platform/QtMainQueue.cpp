/*
 * Runs tasks through the Qt event loop, at once, after a delay or repeatedly. Each request gets a
 * handle from one counter; m_posted holds the handles of posted tasks that have not yet run, and
 * m_timers maps the others to their QTimer. Removing a handle from its table is what claims the
 * task, and tasks run with m_mutex released so that they can call back into the queue.
 */
#include "platform/QtMainQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace quavelin {

QtMainQueue::QtMainQueue() { m_clock.start(); }

QtMainQueue::~QtMainQueue()
{
    for (QTimer* t : std::as_const(m_timers))
        delete t;
}

MainQueue::Handle QtMainQueue::nextHandle()
{
    QMutexLocker lock(&m_mutex);
    return m_next++;
}

MainQueue::Handle QtMainQueue::post(Task task)
{
    const Handle h = nextHandle();
    {
        QMutexLocker lock(&m_mutex);
        // Entered before the call is queued; otherwise a fast event loop could run it first, miss
        // the handle and take the task for cancelled.
        m_posted.insert(h);
    }
    QObject* target = QCoreApplication::instance() ? static_cast<QObject*>(QCoreApplication::instance()) : this;
    QMetaObject::invokeMethod(
        target,
        [this, h, task = std::move(task)] {
            {
                QMutexLocker lock(&m_mutex);
                if (!m_posted.remove(h))
                    return; // cancelled
            }
            task();
        },
        Qt::QueuedConnection);
    return h;
}

MainQueue::Handle QtMainQueue::startTimer(double seconds, Task task, bool repeating, double tolerance)
{
    const Handle h = nextHandle();
    auto start = [this, h, seconds, repeating, tolerance, task = std::move(task)]() mutable {
        auto* timer = new QTimer();
        timer->setSingleShot(!repeating);
        // Negative delays count as zero, and the rest is rounded to whole milliseconds: 0.25 gives
        // 250.
        const int ms = int(std::lround(std::max(0.0, seconds) * 1000.0));
        timer->setInterval(ms);
        // Coarse timers let the system group wake-ups when lateness is allowed.
        timer->setTimerType(tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, h, repeating, task] {
            if (!repeating) {
                QTimer* t = nullptr;
                {
                    QMutexLocker lock(&m_mutex);
                    // Taken out before the task runs, so isPending() is already false inside it.
                    t = m_timers.take(h);
                }
                if (t)
                    t->deleteLater();
                else
                    return;
            }
            task();
        });
        {
            QMutexLocker lock(&m_mutex);
            m_timers.insert(h, timer);
        }
        timer->start();
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, std::move(start), Qt::QueuedConnection);
    else
        start();
    return h;
}

MainQueue::Handle QtMainQueue::after(double seconds, Task task) { return startTimer(seconds, std::move(task), false, 0); }

MainQueue::Handle QtMainQueue::every(double seconds, Task task, double tolerance)
{
    return startTimer(seconds, std::move(task), true, tolerance);
}

void QtMainQueue::cancel(Handle handle)
{
    QTimer* t = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // Handles are unique across both tables, so trying each is enough; an unknown or finished
        // handle changes nothing.
        m_posted.remove(handle);
        t = m_timers.take(handle);
    }
    if (t) {
        t->stop();
        t->deleteLater();
    }
}

bool QtMainQueue::isPending(Handle handle) const
{
    QMutexLocker lock(&m_mutex);
    return m_posted.contains(handle) || m_timers.contains(handle);
}

double QtMainQueue::now() const { return double(m_clock.nsecsElapsed()) / 1e9; }

} // namespace quavelin
