#pragma once

#include "platform/MainQueue.h"

#include <map>
#include <mutex>
#include <vector>

namespace quavelin {

// A main queue whose clock only moves when a test advances it. Posted tasks
// run at the current time, timers when the clock reaches them, in order of
// due time and then of scheduling. Work may be posted from any thread (as
// background work hands its results back); it runs when the test turns the
// clock on the test's thread.
class ManualMainQueue final : public MainQueue {
public:
    using MainQueue::after;
    using MainQueue::every;
    using MainQueue::post;

    Handle post(Task task) override;
    Handle after(double seconds, Task task) override;
    Handle every(double seconds, Task task, double tolerance = 0) override;
    void cancel(Handle handle) override;
    bool isPending(Handle handle) const override;
    double now() const override { return m_now; }

    // Runs everything due now, including what those tasks post for now.
    void runPending();
    // Moves the clock forward, running each task at its due time.
    void advance(double seconds);
    size_t pendingCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }
    // Due time of the earliest pending task, or a negative number.
    double nextDue() const;

private:
    struct Entry {
        double due;
        quint64 order;
        Handle handle;
        double interval; // > 0 for repeating
        Task task;
    };
    Handle schedule(double due, double interval, Task task);
    bool runOneDueBy(double limit);

    mutable std::recursive_mutex m_mutex;
    std::vector<Entry> m_tasks;
    double m_now = 0;
    quint64 m_order = 0;
    Handle m_next = 1;
};

} // namespace quavelin
