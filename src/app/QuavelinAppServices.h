#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace quavelin {

class SystemMonitor;
class MixerModel;
class KeepAwakeController;

// Everything the application delegate asks of the other subsystems while it
// launches, starts and stops the background services and quits.
class QuavelinAppServices {
public:
    virtual ~QuavelinAppServices() = default;

    // Launch
    virtual bool layerAuditEnabled() = 0;
    virtual void runLayerAudit(const QStringList& tabs) = 0;
    virtual void applyLegacyIcon() = 0;
    virtual void registerNotificationDefaults() = 0;
    virtual void recordLaunch() = 0;
    virtual void createSoundPlayer() = 0;
    virtual void anchorUpdater(std::function<QWidget*()> anchor) = 0;
    virtual void installArchiveServices(bool refreshServicesMenu) = 0;
    virtual void installMainMenu() = 0;
    // Runs off the main thread; launch does not wait for it.
    virtual void removeOldShareCopies() = 0;
    virtual void startNotificationWatch() = 0;
    virtual void syncUpdatePresentation() = 0;
    virtual void playPanelOpenSound() = 0;
    // The mixer re-reads its devices and applications and pushes its targets.
    virtual void refreshMixer() = 0;

    // Permissions and the setup gate
    virtual bool setupShowing() = 0;
    // Calls back before each change of the gate; made once.
    virtual void observeSetupGate(QObject* context, std::function<void()> willChange) = 0;
    // Calls back after each later change of the permission states.
    virtual void observePermissions(QObject* context, std::function<void()> changed) = 0;
    // Names of the missing recommended permissions, in kind order.
    virtual QStringList missingRecommendedNames() = 0;
    virtual void reopenSetupIfPermissionMissing() = 0;
    virtual void setPermissionBackgroundChecks(bool on) = 0;

    // Background services, in the order they start
    virtual void startMixer() = 0;
    virtual void shelfRefreshMonitoring() = 0;
    virtual void shelfRefreshShortcut() = 0;
    virtual void shelfRestorePinned() = 0;
    virtual bool nearbyReceiving() = 0;
    virtual void startNearbyAdvertising() = 0;
    virtual void setWatchedFoldersPaused(bool paused) = 0;
    virtual void startBrightness() = 0;
    virtual void startWindows() = 0;
    virtual void startSelection() = 0;
    virtual void startStorageWatcher() = 0;
    virtual void startHangWatcher() = 0;

    // Stopping
    virtual bool brightnessPreviewOnly() = 0;
    virtual void stopBrightnessLoop() = 0;
    virtual void restoreBrightness(bool keepFlag) = 0;
    virtual void shutdownWindows() = 0;
    virtual void stopSelection() = 0;
    virtual void stopStorageWatcher() = 0;
    virtual void pauseHangWatcher() = 0;
    virtual void stopNearbyAdvertising() = 0;
    virtual void stopNearbyBrowsing() = 0;
    virtual void stopMixer() = 0;
    virtual void stopPreventSleep() = 0;

    // The Dock-icon rule
    virtual bool anyShelfOpen() = 0;
    virtual bool toastOnScreen() = 0;

    // Page routing
    virtual void openAdvancedView() = 0;
};

// The real subsystems.
std::unique_ptr<QuavelinAppServices> makeLiveAppServices(SystemMonitor& monitor, MixerModel& audio, KeepAwakeController& awake);

} // namespace quavelin
