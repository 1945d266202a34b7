#pragma once

#include "platform/MainQueue.h"

#include <QObject>

namespace quavelin {

// The system sampler. It samples only while the visible page asks for data.
class SystemMonitor : public QObject {
    Q_OBJECT
public:
    SystemMonitor();
    ~SystemMonitor() override;

    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool visible) { m_windowVisible = visible; }
    // Whether the page on screen shows the sampler's readings.
    void setPageDemands(bool demands) { m_pageDemands = demands; }
    // Refreshes once and keeps a 2 s timer while the visible page demands data.
    void applyDemand();
    bool isSampling() const { return m_timer != 0; }
    int sampleCount() const { return m_samples; }

signals:
    void sampled();

private:
    void sample();
    bool m_windowVisible = false;
    bool m_pageDemands = false;
    MainQueue::Handle m_timer = 0;
    int m_samples = 0;
};

} // namespace quavelin
