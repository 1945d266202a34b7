/*
 * Takes the shared queue from the current Platform, with QtMainQueue as the default, and lets
 * ScopedTask cancel through it.
 */
#include "platform/MainQueue.h"

#include "platform/Platform.h"
#include "platform/QtMainQueue.h"

namespace quavelin {

MainQueue& MainQueue::shared() { return Platform::current().service<MainQueue>(); }

std::unique_ptr<MainQueue> MainQueue::makeDefault() { return std::make_unique<QtMainQueue>(); }

void ScopedTask::cancel()
{
    if (m_handle)
        MainQueue::shared().cancel(m_handle);
    // After this a second cancel() does nothing.
    m_handle = 0;
}

bool ScopedTask::isPending() const { return m_handle && MainQueue::shared().isPending(m_handle); }

} // namespace quavelin
