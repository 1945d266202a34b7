#pragma once

#include "platform/MainQueue.h"

#include <QList>
#include <QObject>
#include <QString>

namespace quavelin {

struct AudioDeviceInfo {
    quint32 id = 0;
    QString uid;
    QString name;
    QString transportType;
    bool operator==(const AudioDeviceInfo&) const = default;
};

// The volume mixer.
class MixerModel : public QObject {
    Q_OBJECT
public:
    MixerModel();
    ~MixerModel() override;

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    void refreshDevices();
    void refreshApps();
    void syncEngine();
    // The refresh timer runs while the volume page wants live readings.
    void startRefreshTimer();

    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool visible);
    bool onVolumePage = false;
    bool frozen = false;
    // Seconds between refreshes while the timer runs; 0 when it does not.
    double refreshInterval() const { return m_interval; }

    QList<AudioDeviceInfo> outputDevices() const { return m_outputs; }
    quint32 defaultOutputID() const { return m_defaultOutput; }
    void selectOutput(quint32 id);

signals:
    void devicesChanged();

private:
    void restartTimer();
    bool m_running = false;
    bool m_windowVisible = false;
    double m_interval = 0;
    MainQueue::Handle m_timer = 0;
    QList<AudioDeviceInfo> m_outputs;
    quint32 m_defaultOutput = 0;
};

} // namespace quavelin
