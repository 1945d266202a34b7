#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quavelin {

// The main thread's queue of work: run soon, run later, run repeatedly.
// The Qt implementation runs on the event loop; tests install the manual
// queue and advance its clock by hand.
class MainQueue {
public:
    using Task = std::function<void()>;
    using Handle = quint64; // 0 is never a live handle

    virtual ~MainQueue() = default;

    static MainQueue& shared();
    static std::unique_ptr<MainQueue> makeDefault();

    // Runs on the next turn of the main loop. Safe from any thread.
    virtual Handle post(Task task) = 0;
    // Runs once, `seconds` from now.
    virtual Handle after(double seconds, Task task) = 0;
    // Runs every `seconds` until cancelled; the tolerance lets the timer be late by that much.
    virtual Handle every(double seconds, Task task, double tolerance = 0) = 0;
    virtual void cancel(Handle handle) = 0;
    virtual bool isPending(Handle handle) const = 0;
    // Seconds on a monotonic clock.
    virtual double now() const = 0;

    // The task is skipped when `context` has been destroyed by then (held weakly).
    Handle post(QObject* context, Task task) { return post(guard(context, std::move(task))); }
    Handle after(double seconds, QObject* context, Task task) { return after(seconds, guard(context, std::move(task))); }
    Handle every(double seconds, QObject* context, Task task, double tolerance = 0)
    {
        return every(seconds, guard(context, std::move(task)), tolerance);
    }

private:
    static Task guard(QObject* context, Task task)
    {
        return [ctx = QPointer<QObject>(context), t = std::move(task)] {
            if (ctx)
                t();
        };
    }
};

// A handle that cancels its task when it goes away or is reassigned.
class ScopedTask {
public:
    ScopedTask() = default;
    ScopedTask(const ScopedTask&) = delete;
    ScopedTask& operator=(const ScopedTask&) = delete;
    ~ScopedTask() { cancel(); }
    ScopedTask& operator=(MainQueue::Handle h)
    {
        cancel();
        m_handle = h;
        return *this;
    }
    void cancel();
    bool isPending() const;
    MainQueue::Handle handle() const { return m_handle; }

private:
    MainQueue::Handle m_handle = 0;
};

} // namespace quavelin
