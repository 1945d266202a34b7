/*
 * Samples repeatedly while the window is visible and its page demands data. The setters only store
 * flags, so applyDemand() has to follow them.
 */
#include "system/SystemMonitor.h"

namespace quavelin {

SystemMonitor::SystemMonitor() = default;

SystemMonitor::~SystemMonitor()
{
    if (m_timer)
        MainQueue::shared().cancel(m_timer);
}

void SystemMonitor::applyDemand()
{
    const bool demand = m_windowVisible && m_pageDemands;
    if (demand) {
        sample();
        if (!m_timer)
            m_timer = MainQueue::shared().every(2.0, this, [this] { sample(); }, 0.3);
    } else if (m_timer) {
        MainQueue::shared().cancel(m_timer);
        // Zero means no timer to isSampling() and the destructor.
        m_timer = 0;
    }
}

void SystemMonitor::sample()
{
    ++m_samples;
    emit sampled();
}

} // namespace quavelin
