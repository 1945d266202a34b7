/*
 * Connects the application delegate to the real subsystems behind the abstract QuavelinAppServices
 * interface. The delegate gets one object from makeLiveAppServices, which first sets the
 * process-wide hooks that shelves use to reach the tool choices and the archive feature. Most
 * calls then go straight to a shared singleton, while the mixer and keep-awake calls use objects
 * the caller passed in. Few methods keep state or check order, so the start and stop sequence is
 * the caller's job. Permission names shown to the user are also put together here.
 */
#include "app/QuavelinAppServices.h"

#include "app/KivDropArchiveBridge.h"
#include "app/KivLegacyIcon.h"
#include "app/QuavelinAppDelegate.h"
#include "archive/KivArchiveCenter.h"
#include "archive/views/KivDropArchiveDialog.h"
#include "brightness/KivXDRController.h"
#include "diskmap/StorageMapWindowController.h"
#include "guide/KivDeviceAccessWording.h"
#include "mainwindow/TinkrelChoices.h"
#include "mixer/MixerModel.h"
#include "nearby/KivDropNearby.h"
#include "notify/KivNotifyPreference.h"
#include "notify/KivWatchers.h"
#include "permissions/KivPermissions.h"
#include "platform/MainQueue.h"
#include "platform/QuavelinRuntime.h"
#include "selection/KivSelectController.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropShelf.h"
#include "system/KeepAwakeController.h"
#include "ui/KivDropCloseToast.h"
#include "ui/UISoundFeedback.h"
#include "updates/QuavelinTelemetry.h"
#include "updates/QuavelinUpdater.h"
#include "windows/KivWindowsController.h"
#include "workflows/KivDropShareCleanup.h"
#include "workflows/KivDropWorkflowPreference.h"

#include <QThreadPool>

namespace quavelin {

namespace {

// Gives the wording for one kind. Only accessibility depends on the system: major version 26 gives
// "Accessibility", while 27 and later give "Device Control and Data Access".
QString permissionName(KivPermissions::Kind kind)
{
    using K = KivPermissions::Kind;
    switch (kind) {
    case K::automation:
        return QStringLiteral("Controlling Finder");
    case K::accessibility:
        return KivDeviceAccessWording::systemMajorVersion() < 27 ? QStringLiteral("Accessibility")
                                                                 : QStringLiteral("Device Control and Data Access");
    case K::fullDisk:
        return QStringLiteral("Full Disk Access");
    case K::screenCapture:
        return QStringLiteral("Screen & System Audio Recording");
    case K::finderMenu:
        return QStringLiteral("KivArchive in Finder's menu");
    case K::network:
        return QStringLiteral("Local network");
    case K::audio:
        return QStringLiteral("System audio");
    }
    // Reached only for a value without a case above, which yields an empty name. Leaving out a
    // default label lets a compiler with switch warnings on report a kind that was added without
    // wording.
    return {};
}

// The order in which the missing-permission notice names kinds: the order of
// its wording table, automation first and audio last.
constexpr std::array<KivPermissions::Kind, 7> announceOrder = {
    KivPermissions::Kind::automation,    KivPermissions::Kind::accessibility, KivPermissions::Kind::fullDisk,
    KivPermissions::Kind::screenCapture, KivPermissions::Kind::finderMenu,    KivPermissions::Kind::network,
    KivPermissions::Kind::audio};

class LiveAppServices final : public QuavelinAppServices {
public:
    // Stores references and takes no ownership, so all three objects must outlive this one. The
    // delegate meets this by declaring its m_services after them, since members are destroyed in
    // reverse order of declaration.
    LiveAppServices(SystemMonitor& m, MixerModel& a, KeepAwakeController& k) : monitor(m), audio(a), awake(k) {}

    bool layerAuditEnabled() override { return false; }
    void runLayerAudit(const QStringList&) override {}
    void applyLegacyIcon() override { KivLegacyIcon::applyIfNeeded(); }
    void registerNotificationDefaults() override { KivNotifyPreference::registerDefaults(); }
    void recordLaunch() override { QuavelinTelemetry::shared().recordLaunch(); }
    // The voices load on the next turn of the loop, while launch waits to open
    // the panel; a cue played before then loads them on the spot.
    void createSoundPlayer() override
    {
        MainQueue::shared().post([] { UISoundFeedback::shared(); });
    }
    // Hands over a function instead of a widget, so the window is looked up when it is needed and
    // does not have to exist yet when this is called.
    void anchorUpdater(std::function<QWidget*()> anchor) override { QuavelinUpdater::shared().driver().anchorWindow = std::move(anchor); }
    // Linux has no Services menu to refresh: the requests arrive as launches of the program.
    void installArchiveServices(bool) override
    {
        archiveServices.install();
        KivArchiveCenter::provisionFinderToken();
        KivArchiveCenter::shared().surroundings().showMainPanel = [] {
            // The delegate is looked up on each call, not captured, so a request that comes when
            // there is none does nothing instead of using a dangling pointer.
            if (auto* delegate = QuavelinAppDelegate::current())
                delegate->showPanel(false);
        };
    }
    // There is no application-wide menu bar on this desktop; the main panel has no menu.
    void installMainMenu() override {}
    void removeOldShareCopies() override
    {
        // The task captures nothing from this object, so it can still run after the services are
        // gone.
        QThreadPool::globalInstance()->start([] { KivDropShareCleanup::removeOldCopies(); }, QThread::LowPriority);
    }
    void startNotificationWatch() override { KivNotificationWatch::shared().start(); }
    void syncUpdatePresentation() override { QuavelinUpdater::shared().driver().syncPresentation(); }
    void playPanelOpenSound() override { UISoundFeedback::shared().play(UISound::appOpen); }
    void refreshMixer() override
    {
        // Both lists are read again before the engine is synced, so the sync works from current
        // devices and applications, not from the previous reading.
        audio.refreshDevices();
        audio.refreshApps();
        audio.syncEngine();
    }

    bool setupShowing() override { return KivPermissionsGate::shared().isShowing(); }
    void observeSetupGate(QObject* context, std::function<void()> willChange) override
    {
        // Passing context as the receiver makes Qt drop the connection when that object is
        // destroyed. Each call adds another connection, so calling this twice would run the
        // callback twice per change.
        QObject::connect(&KivPermissionsGate::shared(), &KivPermissionsGate::willChange, context, std::move(willChange));
    }
    void observePermissions(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(&KivPermissions::shared(), &KivPermissions::statesChanged, context, std::move(changed));
    }
    QStringList missingRecommendedNames() override
    {
        const QList<KivPermissions::Kind> missing = KivPermissions::shared().missingRecommended();
        QStringList names;
        // Walks the fixed order and not the missing list, so the result does not depend on how
        // that list is sorted: audio and automation missing gives "Controlling Finder", then
        // "System audio". A kind absent from announceOrder is never named, and nothing missing
        // gives an empty list.
        for (KivPermissions::Kind k : announceOrder)
            if (missing.contains(k))
                names << permissionName(k);
        return names;
    }
    void reopenSetupIfPermissionMissing() override { KivPermissionsGate::shared().reopenIfPermissionMissing(); }
    void setPermissionBackgroundChecks(bool on) override { KivPermissions::shared().setBackgroundChecks(on); }

    void startMixer() override { audio.start(); }
    void shelfRefreshMonitoring() override { KivDropController::shared().refreshMonitoring(); }
    void shelfRefreshShortcut() override { KivDropController::shared().refreshShortcut(); }
    // With monitoring and the hot key refreshed just before, this completes the controller's sync.
    void shelfRestorePinned() override
    {
        // The flag is read on each call; while it is set, pinned shelves stay unrestored and the
        // call does nothing else.
        if (!QuavelinRuntime::setupFrozen)
            KivDropController::shared().restorePinnedShelves();
    }
    bool nearbyReceiving() override { return KivDropWorkflowPreference::isReceiving(); }
    // Starts without checking the receiving preference; a caller that wants to honour it has to
    // ask nearbyReceiving() first.
    void startNearbyAdvertising() override { KivDropNearby::shared().advertiser().start(); }
    // Watched folders arrive with the shelf extras.
    void setWatchedFoldersPaused(bool) override {}
    void startBrightness() override { KivXDRController::shared().start(); }
    void startWindows() override { KivWindowsController::shared().start(); }
    void startSelection() override { KivSelectController::shared().start(); }
    void startStorageWatcher() override { KivStorageWatcher::shared().start(); }
    void startHangWatcher() override { KivHangWatcher::shared().start(); }

    bool brightnessPreviewOnly() override { return KivXDRController::shared().previewOnly; }
    void stopBrightnessLoop() override { KivXDRController::shared().stopLoop(); }
    void restoreBrightness(bool keepFlag) override { KivXDRController::shared().restore(keepFlag); }
    void shutdownWindows() override { KivWindowsController::shared().shutdown(); }
    void stopSelection() override { KivSelectController::shared().stop(); }
    void stopStorageWatcher() override { KivStorageWatcher::shared().stop(); }
    void pauseHangWatcher() override { KivHangWatcher::shared().setPaused(true); }
    void stopNearbyAdvertising() override { KivDropNearby::shared().advertiser().stop(); }
    // Separate from the advertiser: no method of this class starts the browser, so stopping
    // advertising alone would leave a running browse untouched.
    void stopNearbyBrowsing() override { KivDropNearby::shared().browser().stop(); }
    void stopMixer() override { audio.stop(); }
    void stopPreventSleep() override { awake.stop(false, std::nullopt); }

    bool anyShelfOpen() override { return !KivDropController::shared().shelves().isEmpty(); }
    bool toastOnScreen() override { return KivDropCloseToast::shared().isShowingToast(); }

    void openAdvancedView() override { StorageMapWindowController::show(); }

    SystemMonitor& monitor;
    MixerModel& audio;
    KeepAwakeController& awake;
    // Held by value, unlike the shared subsystems, so what installArchiveServices() installs from
    // lives exactly as long as this object.
    KivArchiveServices archiveServices;
};

} // namespace

// The hooks are static, so they apply to the whole process and a second call replaces the first
// two. They are set before the object is returned, hence before a caller can restore shelves
// through it. Code that supplies its own QuavelinAppServices gets none of them from here.
std::unique_ptr<QuavelinAppServices> makeLiveAppServices(SystemMonitor& monitor, MixerModel& audio, KeepAwakeController& awake)
{
    // The shelf's switch saves the tool choices, which live with the main window.
    KivDropController::recordToolChoices = [] { TinkrelChoices::record(); };
    // A shelf opens the archive dialog, which lives with the archive pages.
    KivDropShelf::presentArchiveDialog = [](const QStringList& files, bool startLocked) {
        KivDropArchiveDialog::shared().presentArchiveDialog(files, startLocked);
    };
    // Shelves unpack and pack through the archive feature.
    KivDropArchiveBridge::install();
    // The caller owns the result through the base type, which is sound because QuavelinAppServices
    // has a virtual destructor.
    return std::make_unique<LiveAppServices>(monitor, audio, awake);
}

} // namespace quavelin
