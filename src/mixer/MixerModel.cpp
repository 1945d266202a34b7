/*
 * Keeps the chosen output and calls refreshApps() periodically through one MainQueue timer.
 * startRefreshTimer() creates that timer, setWindowVisible() changes its pace, and stop() or
 * destruction cancels it; start() only refreshes once.
 */
#include "mixer/MixerModel.h"

namespace quavelin {

MixerModel::MixerModel() = default;

MixerModel::~MixerModel()
{
    if (m_timer)
        MainQueue::shared().cancel(m_timer);
}

void MixerModel::start()
{
    if (m_running)
        return;
    m_running = true;
    refreshDevices();
    refreshApps();
}

void MixerModel::startRefreshTimer()
{
    restartTimer();
}

void MixerModel::stop()
{
    m_running = false;
    if (m_timer)
        MainQueue::shared().cancel(m_timer);
    m_timer = 0;
    m_interval = 0;
}

void MixerModel::refreshDevices() { emit devicesChanged(); }
void MixerModel::refreshApps() {}
void MixerModel::syncEngine() {}

void MixerModel::setWindowVisible(bool visible)
{
    m_windowVisible = visible;
    // Visibility alone never starts the timer; it only re-paces one that exists.
    if (m_timer)
        restartTimer();
}

void MixerModel::restartTimer()
{
    if (m_timer)
        MainQueue::shared().cancel(m_timer);
    // onVolumePage and frozen are plain fields, so a change to them counts only from the next
    // restart.
    m_interval = (m_windowVisible && onVolumePage && !frozen) ? 2.0 : 10.0;
    m_timer = MainQueue::shared().every(m_interval, this, [this] { refreshApps(); }, m_interval * 0.2);
}

void MixerModel::selectOutput(quint32 id)
{
    m_defaultOutput = id;
    refreshDevices();
    refreshApps();
    syncEngine();
}

} // namespace quavelin
