/*
 * Runs timers against a simulated clock. post(), after() and every() all store an entry through
 * schedule(), and runPending() and advance() take entries one at a time with runOneDueBy(), which
 * picks the earliest due and, among equals, the lowest order. The mutex is recursive because the
 * public calls hold it while schedule() locks it again.
 */
#include "platform/fakes/ManualMainQueue.h"

#include <algorithm>

namespace quavelin {

MainQueue::Handle ManualMainQueue::schedule(double due, double interval, Task task)
{
    std::lock_guard lock(m_mutex);
    const Handle h = m_next++;
    m_tasks.push_back(Entry{due, m_order++, h, interval, std::move(task)});
    return h;
}

MainQueue::Handle ManualMainQueue::post(Task task)
{
    std::lock_guard lock(m_mutex);
    return schedule(m_now, 0, std::move(task));
}

MainQueue::Handle ManualMainQueue::after(double seconds, Task task)
{
    std::lock_guard lock(m_mutex);
    return schedule(m_now + std::max(0.0, seconds), 0, std::move(task));
}

MainQueue::Handle ManualMainQueue::every(double seconds, Task task, double)
{
    std::lock_guard lock(m_mutex);
    // Stays above 0, since an interval of 0 marks a one-shot, and so that advance() can get past a
    // repeating task.
    const double interval = std::max(1e-6, seconds);
    return schedule(m_now + interval, interval, std::move(task));
}

void ManualMainQueue::cancel(Handle handle)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_tasks, [&](const Entry& e) { return e.handle == handle; });
}

bool ManualMainQueue::isPending(Handle handle) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_tasks.begin(), m_tasks.end(), [&](const Entry& e) { return e.handle == handle; });
}

double ManualMainQueue::nextDue() const
{
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty())
        return -1;
    return std::min_element(m_tasks.begin(), m_tasks.end(), [](const Entry& a, const Entry& b) {
               return a.due < b.due || (a.due == b.due && a.order < b.order);
           })->due;
}

bool ManualMainQueue::runOneDueBy(double limit)
{
    std::unique_lock lock(m_mutex);
    auto it = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Entry& a, const Entry& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    // The slack absorbs rounding: from a clock at 0, every(0.1) reaches 0.30000000000000004 on its
    // third turn and still runs in advance(0.3).
    if (it == m_tasks.end() || it->due > limit + 1e-9)
        return false;
    m_now = std::max(m_now, it->due);
    // Copied, then rescheduled or erased before it runs, so the task may cancel its own handle,
    // and a post that moves the vector cannot destroy it.
    Task task = it->task;
    if (it->interval > 0) {
        it->due += it->interval;
        it->order = m_order++;
    } else {
        m_tasks.erase(it);
    }
    // Unlocked: the task may post, and other threads may post meanwhile.
    lock.unlock();
    task();
    return true;
}

void ManualMainQueue::runPending()
{
    while (runOneDueBy(m_now)) {
    }
}

void ManualMainQueue::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    while (runOneDueBy(target)) {
    }
    // With after(2) pending at 0, advance(5) runs it at 2 and leaves the clock at 5.
    std::lock_guard lock(m_mutex);
    m_now = target;
}

} // namespace quavelin
