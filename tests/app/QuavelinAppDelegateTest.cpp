/*
 * Drives a real QuavelinAppDelegate through launch, the setup gate, lost permissions, icon
 * placement, page requests and quitting, with fakes in place of the platform. The fixture installs
 * the fakes, hands the delegate a RecordingServices and keeps raw pointers to them, so a test can
 * change what the delegate sees and then read the log, the activation policy or the panel. Time
 * moves when a test calls advance or runPending on the manual queue, so delayed steps are tested
 * by stopping just before and just after their moment.
 */
#include "app/QuavelinAppDelegate.h"
#include "mixer/MixerModel.h"
#include "platform/NotificationCenter.h"
#include "platform/QuavelinRuntime.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeAppPresence.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeStatusItemHost.h"
#include "platform/fakes/FakeWindowServer.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "system/SystemMonitor.h"
#include "ui/KivDropActionToast.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quavelin;

namespace {

// Records what the delegate asks of the other subsystems, in order.
class RecordingServices final : public QuavelinAppServices {
public:
    // One entry per noted call, in call order. Tests clear it after launch so that a later
    // comparison covers just the step under test.
    QStringList log;
    bool setupIsShowing = false;
    bool receiving = true;
    bool previewOnly = false;
    bool shelfOpen = false;
    bool toast = false;
    QStringList missing;
    // The delegate's callback, kept so that a test can fire it by hand. It is empty until the
    // delegate subscribes during launch, so launch has to come first.
    std::function<void()> gateWillChange;
    std::function<void()> permissionsChanged;
    int gateSubscriptions = 0;
    // Empty until installArchiveServices runs, so comparing it with false also proves that the
    // call was made.
    std::optional<bool> refreshedServicesMenu;

    void note(const char* s) { log << QString::fromLatin1(s); }

    // With the audit off, a call to runLayerAudit would add an entry and break the exact launch
    // order.
    bool layerAuditEnabled() override { return false; }
    void runLayerAudit(const QStringList&) override { note("layerAudit"); }
    void applyLegacyIcon() override { note("legacyIcon"); }
    void registerNotificationDefaults() override { note("notificationDefaults"); }
    void recordLaunch() override { note("recordLaunch"); }
    void createSoundPlayer() override { note("soundPlayer"); }
    void anchorUpdater(std::function<QWidget*()>) override { note("anchorUpdater"); }
    void installArchiveServices(bool refresh) override
    {
        refreshedServicesMenu = refresh;
        note("archiveServices");
    }
    void installMainMenu() override { note("mainMenu"); }
    void removeOldShareCopies() override { note("shareCleanup"); }
    void startNotificationWatch() override { note("notificationWatch"); }
    // These three leave no entry, so calls to them cannot upset the tests that compare the whole
    // log.
    void syncUpdatePresentation() override {}
    void playPanelOpenSound() override {}
    void refreshMixer() override {}
    bool setupShowing() override { return setupIsShowing; }
    // Counted but not logged, unlike observePermissions, so the launch order says nothing about
    // when the delegate subscribes to the gate.
    void observeSetupGate(QObject*, std::function<void()> f) override
    {
        ++gateSubscriptions;
        gateWillChange = std::move(f);
    }
    void observePermissions(QObject*, std::function<void()> f) override
    {
        permissionsChanged = std::move(f);
        note("observePermissions");
    }
    QStringList missingRecommendedNames() override { return missing; }
    void reopenSetupIfPermissionMissing() override { note("reopenSetup"); }
    void setPermissionBackgroundChecks(bool) override {}
    void startMixer() override { note("startMixer"); }
    void shelfRefreshMonitoring() override { note("shelfMonitoring"); }
    void shelfRefreshShortcut() override { note("shelfShortcut"); }
    void shelfRestorePinned() override { note("shelfRestorePinned"); }
    bool nearbyReceiving() override { return receiving; }
    void startNearbyAdvertising() override { note("startAdvertising"); }
    // The flag picks the entry's name, which lets one method show up as two different steps in the
    // start and stop orders.
    void setWatchedFoldersPaused(bool p) override { log << (p ? QStringLiteral("pauseWatched") : QStringLiteral("resumeWatched")); }
    void startBrightness() override { note("startBrightness"); }
    void startWindows() override { note("startWindows"); }
    void startSelection() override { note("startSelection"); }
    void startStorageWatcher() override { note("startStorageWatcher"); }
    void startHangWatcher() override { note("startHangWatcher"); }
    bool brightnessPreviewOnly() override { return previewOnly; }
    void stopBrightnessLoop() override { note("stopBrightnessLoop"); }
    // The keep flag is part of the entry: a plain restoreBrightness in an expected list also
    // asserts that keep was false.
    void restoreBrightness(bool keep) override { log << (keep ? QStringLiteral("restoreBrightness(keep)") : QStringLiteral("restoreBrightness")); }
    void shutdownWindows() override { note("shutdownWindows"); }
    void stopSelection() override { note("stopSelection"); }
    void stopStorageWatcher() override { note("stopStorageWatcher"); }
    void pauseHangWatcher() override { note("pauseHangWatcher"); }
    void stopNearbyAdvertising() override { note("stopAdvertising"); }
    void stopNearbyBrowsing() override { note("stopBrowsing"); }
    void stopMixer() override { note("stopMixer"); }
    void stopPreventSleep() override { note("stopPreventSleep"); }
    bool anyShelfOpen() override { return shelfOpen; }
    bool toastOnScreen() override { return toast; }
    void openAdvancedView() override { note("advancedView"); }
};

// The full order with the default answers. startAdvertising is in it because receiving starts as
// true; a test that turns receiving off cannot compare against this list.
const QStringList startOrder = {"startMixer", "shelfMonitoring", "shelfShortcut", "shelfRestorePinned", "startAdvertising", "resumeWatched",
                                "startBrightness", "startWindows", "startSelection", "startStorageWatcher", "startHangWatcher"};
// The two shelf refresh calls open this list and also appear in the start order: the delegate
// makes the same calls in both directions. The brightness entries depend on previewOnly being
// false.
const QStringList stopOrder = {"shelfMonitoring", "shelfShortcut", "stopBrightnessLoop", "restoreBrightness", "shutdownWindows", "stopSelection",
                               "stopStorageWatcher", "pauseHangWatcher", "stopAdvertising", "stopBrowsing", "pauseWatched", "stopMixer"};

// Builds a fresh delegate per test but does not launch it, so a test can set defaults, windows or
// service answers first and have launch see them.
class QuavelinAppDelegateTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The variable belongs to the process, so a value set outside or by another test would
        // turn a normal launch into a preview run.
        unsetenv("QUAVELIN_PREVIEW_TEST");
        Platform& p = Platform::current();
        // Nothing queued here runs by itself, which is what makes the delays below exact and the
        // tests fast.
        queue = &p.installNew<MainQueue, ManualMainQueue>();
        p.install<UserDefaults>(UserDefaults::inMemory(QStringLiteral("com.glimmerfold.quavelin")));
        // The screen is 900 high and its visible frame 875, which leaves a 25 point bar at the
        // top, as the frames count y from the bottom.
        screens = &p.installNew<Screens, FakeScreens>(
            QList<ScreenInfo>{FakeScreens::make(QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875))});
        tray = &p.installNew<StatusItemHost, FakeStatusItemHost>();
        presence = &p.installNew<AppPresence, FakeAppPresence>();
        workspace = &p.installNew<Workspace, FakeWorkspace>();
        windows = &p.installNew<WindowServer, FakeWindowServer>();
        auto s = std::make_unique<RecordingServices>();
        // The pointer is taken before the move below gives ownership to the delegate. It stays
        // valid for as long as the delegate lives.
        services = s.get();
        delegate = std::make_unique<QuavelinAppDelegate>(std::move(s));
        // Static state that the setup gate test changes, so it is put back before and after each
        // test.
        QuavelinRuntime::setupFrozen = false;
    }
    void TearDown() override
    {
        // The delegate goes before the base fixture is torn down. Its services go with it, so the
        // services pointer must not be used after this line.
        delegate.reset();
        unsetenv("QUAVELIN_PREVIEW_TEST");
        QuavelinRuntime::setupFrozen = false;
        TestHome::TearDown();
    }
    // The panel is created on demand, so a null panel counts as not visible.
    bool panelVisible() const { return delegate->panel() && delegate->panel()->isVisible(); }

    ManualMainQueue* queue = nullptr;
    FakeScreens* screens = nullptr;
    FakeStatusItemHost* tray = nullptr;
    FakeAppPresence* presence = nullptr;
    FakeWorkspace* workspace = nullptr;
    FakeWindowServer* windows = nullptr;
    RecordingServices* services = nullptr;
    std::unique_ptr<QuavelinAppDelegate> delegate;
};

} // namespace

TEST_F(QuavelinAppDelegateTest, launchRunsItsStepsInOrderThenOpensThePanel)
{
    delegate->applicationDidFinishLaunching();
    const QStringList before = {"legacyIcon", "notificationDefaults", "recordLaunch", "soundPlayer", "anchorUpdater", "archiveServices",
                                "mainMenu", "shareCleanup", "observePermissions"};
    // Compares the whole log, so an extra, missing or moved step fails. The services start after
    // the permission subscription and before the notification watch.
    EXPECT_EQ(services->log, before + startOrder + QStringList{"notificationWatch"});
    EXPECT_EQ(services->refreshedServicesMenu, true);
    EXPECT_EQ(QuavelinAppDelegate::current(), delegate.get());

    UserDefaults& d = UserDefaults::standard();
    EXPECT_EQ(d.boolValue("quavelinUISoundsEnabled"), true);
    EXPECT_EQ(d.doubleValue("quavelinUISoundVolume"), 0.07);
    EXPECT_EQ(d.boolValue("quavelinKivDropGrid"), false);
    EXPECT_EQ(d.boolValue("quavelinKivDropAutoClose"), false);
    EXPECT_TRUE(tray->exists());
    EXPECT_EQ(presence->policy, ActivationPolicy::accessory);

    // The panel opens by a delayed step: still closed at 0.34 seconds, open at 0.36. Until then
    // the app stays an accessory, without a taskbar entry.
    queue->advance(0.34);
    EXPECT_FALSE(panelVisible());
    queue->advance(0.02);
    ASSERT_TRUE(panelVisible());
    // Window geometry counts y from the top, placement from the bottom: the panel sits at 9 and is
    // 857 high, so its top is at 866, and 900 - 866 gives 34.
    EXPECT_EQ(presence->policy, ActivationPolicy::regular);
    // Centred on the 1440 x 875 visible frame, scaled by its height.
    EXPECT_EQ(delegate->panel()->geometry(), QRect(445, 34, 550, 857));
}

TEST_F(QuavelinAppDelegateTest, launchMigrationsOfShelfSettingsRunOnce)
{
    UserDefaults& d = UserDefaults::standard();
    // With this marker already set, launch must leave the user's grid choice alone; in the launch
    // test, which starts without it, the grid setting ends up false. The stay-open marker is still
    // missing here, so launch adds it.
    d.set(QStringLiteral("quavelinKivDropListDefaultMigrated"), true);
    d.set(QStringLiteral("quavelinKivDropGrid"), true);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(d.boolValue("quavelinKivDropGrid"), true);
    EXPECT_EQ(d.boolValue("quavelinKivDropStayOpenMigrated"), true);
}

TEST_F(QuavelinAppDelegateTest, previewRunOpensNothingByItself)
{
    setenv("QUAVELIN_PREVIEW_TEST", "1", 1);
    // Completed setup plus a missing permission would normally bring up both the panel and the
    // announcement. That makes their absence below the effect of the preview variable.
    UserDefaults::standard().set(QStringLiteral("quavelinSetupComplete"), true);
    services->missing = {QStringLiteral("Accessibility")};
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(services->refreshedServicesMenu, false);
    // Five seconds is well past the delays of the panel and of the permission check, which the
    // other tests place near 0.35 and 2.5 seconds.
    queue->advance(5);
    EXPECT_FALSE(panelVisible());
    EXPECT_FALSE(services->log.contains("reopenSetup"));
}

TEST_F(QuavelinAppDelegateTest, anotherAppInFullScreenKeepsThePanelClosed)
{
    // The window below carries the same pid, 77. Without that match it would not count as the
    // frontmost app's window.
    workspace->frontmost = RunningApplication{77, QStringLiteral("Player"), {}, {}};
    WindowInfo w;
    w.id = 5;
    w.pid = 77;
    w.frame = QRectF(0, 0, 1439, 899); // 1 point short counts as full screen
    windows->list = {w};
    delegate->applicationDidFinishLaunching();
    queue->advance(1);
    EXPECT_FALSE(panelVisible());
    EXPECT_TRUE(tray->exists());
}

// Calls the static check directly, without a launch, since it reads just the frontmost app and the
// window list from the fakes.
TEST_F(QuavelinAppDelegateTest, fullScreenTestLooksOnlyAtTheFrontmostAppsOrdinaryWindows)
{
    struct Case {
        const char* name;
        std::optional<qint64> frontPid;
        qint64 windowPid;
        QSizeF size;
        int layer;
        bool expected;
    };
    // Width and height must each reach the screen size less one point: 1439 x 899 passes, while
    // 1438 x 900 fails on its width although its height is full.
    const Case cases[] = {
        {"no frontmost app", std::nullopt, 77, {1440, 900}, 0, false},
        {"frontmost is this app", 4242, 4242, {1440, 900}, 0, false},
        {"exact screen size", 77, 77, {1440, 900}, 0, true},
        {"one point smaller", 77, 77, {1439, 899}, 0, true},
        {"two points smaller", 77, 77, {1438, 900}, 0, false},
        {"another app's window", 77, 78, {1440, 900}, 0, false},
        {"a floating layer", 77, 77, {1440, 900}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->frontmost = c.frontPid ? std::optional(RunningApplication{*c.frontPid, {}, {}, {}}) : std::nullopt;
        WindowInfo w;
        w.pid = c.windowPid;
        w.frame = QRectF(QPointF(0, 0), c.size);
        w.layer = c.layer;
        windows->list = {w};
        EXPECT_EQ(QuavelinAppDelegate::anotherAppIsFullScreen(), c.expected);
    }
}

TEST_F(QuavelinAppDelegateTest, setupGateStopsAndRestartsTheServicesInOrder)
{
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(delegate->servicesStarted());
    services->log.clear();

    // The gate tells before it changes; the delegate looks one turn later.
    services->gateWillChange();
    // The flag flips after the callback, as with the real gate. A delegate that read it inside the
    // callback would still see false and stop nothing, hence the empty log until the queue runs.
    services->setupIsShowing = true;
    EXPECT_TRUE(services->log.isEmpty());
    queue->runPending();
    EXPECT_EQ(services->log, stopOrder);
    EXPECT_TRUE(QuavelinRuntime::setupFrozen);
    EXPECT_FALSE(delegate->servicesStarted());

    services->log.clear();
    // The same callback serves both directions; the delegate learns from setupShowing on the next
    // turn whether to stop or to start.
    services->gateWillChange();
    services->setupIsShowing = false;
    queue->runPending();
    EXPECT_EQ(services->log, startOrder);
    EXPECT_FALSE(QuavelinRuntime::setupFrozen);

    services->log.clear();
    // The flag stays false and the services are running, so this third signal finds nothing to
    // change.
    services->gateWillChange();
    queue->runPending();
    EXPECT_TRUE(services->log.isEmpty()); // already running: nothing, not even a new subscription
    EXPECT_EQ(services->gateSubscriptions, 1);
}

TEST_F(QuavelinAppDelegateTest, servicesHonourReceivingAndPreviewOnlyBrightness)
{
    services->receiving = false;
    services->previewOnly = true;
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(services->log.contains("startAdvertising"));
    services->log.clear();
    // Here the flag is set before the signal. The order makes no difference to the result, because
    // the delegate reads the flag on the next queue turn.
    services->setupIsShowing = true;
    services->gateWillChange();
    queue->runPending();
    // A preview-only brightness has no loop to stop and no level to put back, so the stop sequence
    // leaves out both steps.
    EXPECT_FALSE(services->log.contains("stopBrightnessLoop"));
    EXPECT_FALSE(services->log.contains("restoreBrightness"));
}

TEST_F(QuavelinAppDelegateTest, quitStopsInOrderEvenWithServicesStopped)
{
    // Setup is already showing at launch, so the services never start in this test.
    services->setupIsShowing = true;
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->servicesStarted());
    services->log.clear();
    delegate->applicationWillTerminate();
    // Quitting does not depend on servicesStarted: these steps run anyway. The list is shorter
    // than the stop order, without the shelf, watcher and nearby steps, and it begins with
    // stopPreventSleep.
    EXPECT_EQ(services->log, (QStringList{"stopPreventSleep", "stopBrightnessLoop", "restoreBrightness", "shutdownWindows", "stopSelection", "stopMixer"}));
}

TEST_F(QuavelinAppDelegateTest, missingPermissionIsAnnouncedOnceUntilAllAreBack)
{
    UserDefaults::standard().set(QStringLiteral("quavelinSetupComplete"), true);
    services->missing = {QStringLiteral("Controlling Finder"), QStringLiteral("Accessibility")};
    delegate->applicationDidFinishLaunching();
    // The check runs between 2.4 and 2.6 seconds after launch, well after the panel has opened.
    queue->advance(2.4);
    EXPECT_FALSE(delegate->announcedAccess());
    queue->advance(0.2);
    ASSERT_TRUE(delegate->announcedAccess());
    auto shown = KivDropActionToast::shared().lastShown();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("Quavelin needs permission again"));
    // Two permissions are missing, but the text names just the first of the list, so the order of
    // missingRecommendedNames decides what the user reads.
    EXPECT_EQ(shown->detail, QStringLiteral("macOS turned off Controlling Finder for Quavelin. Setup will walk you through turning it back on."));
    EXPECT_TRUE(services->log.contains("reopenSetup"));
    EXPECT_TRUE(panelVisible());

    services->log.clear();
    // The callback acts at once, without a queue turn. The announced flag is still set, so the
    // same loss does not reopen setup.
    services->permissionsChanged();
    EXPECT_FALSE(services->log.contains("reopenSetup")); // still the same announcement

    // An empty list clears the announced flag. That rearms the announcement, so the next missing
    // name is told again.
    services->missing.clear();
    services->permissionsChanged();
    EXPECT_FALSE(delegate->announcedAccess());
    services->missing = {QStringLiteral("Full Disk Access")};
    services->permissionsChanged();
    EXPECT_TRUE(services->log.contains("reopenSetup"));
    EXPECT_TRUE(KivDropActionToast::shared().lastShown()->detail.contains("Full Disk Access"));
}

TEST_F(QuavelinAppDelegateTest, noAnnouncementBeforeSetupIsComplete)
{
    // quavelinSetupComplete is left unset here, which alone keeps the missing permission quiet
    // past the 2.5 second mark.
    services->missing = {QStringLiteral("Accessibility")};
    delegate->applicationDidFinishLaunching();
    queue->advance(3);
    EXPECT_FALSE(delegate->announcedAccess());
}

TEST_F(QuavelinAppDelegateTest, taskbarEntryAndStatusItemFollowTheRule)
{
    struct Case {
        const char* name;
        bool dock, menu;
        // A value tells the delegate that the panel is about to show or hide. Without one it
        // decides by itself, and a visible panel, an open shelf or a toast is each enough for a
        // regular app.
        std::optional<bool> arg;
        bool panelShown, shelf, toast;
        ActivationPolicy policy;
        bool statusItem;
    };
    const Case cases[] = {
        {"panel about to show", false, true, true, false, false, false, ActivationPolicy::regular, true},
        {"panel hidden, nothing open", false, true, false, false, false, false, ActivationPolicy::accessory, true},
        {"decide: panel visible", false, true, std::nullopt, true, false, false, ActivationPolicy::regular, true},
        {"decide: a shelf is open", false, true, std::nullopt, false, true, false, ActivationPolicy::regular, true},
        {"decide: a toast is on screen", false, true, std::nullopt, false, false, true, ActivationPolicy::regular, true},
        {"dock switched on", true, false, false, false, false, false, ActivationPolicy::regular, false},
        {"both off forces the status item", false, false, false, false, false, false, ActivationPolicy::accessory, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults& d = UserDefaults::standard();
        d.set(QStringLiteral("showInDock"), c.dock);
        d.set(QStringLiteral("showInMenuBar"), c.menu);
        services->shelfOpen = c.shelf;
        services->toast = c.toast;
        // Creates the panel on the first case and sets its visibility directly, so showPanel and
        // hidePanel cannot change the policy before the call under test.
        delegate->makePanelIfNeeded()->setVisible(c.panelShown);
        delegate->applyIconLocation(c.arg);
        EXPECT_EQ(presence->policy, c.policy);
        EXPECT_EQ(tray->exists(), c.statusItem);
        // At least one way to reach the app must remain. When both settings are off,
        // applyIconLocation turns the menu bar one back on and stores it.
        EXPECT_TRUE(d.boolForKey("showInDock") || d.boolForKey("showInMenuBar"));
        // An accessory policy is reached by way of prohibited, so the last two entries of the
        // history must be prohibited and then accessory.
        if (c.policy == ActivationPolicy::accessory) {
            ASSERT_GE(presence->history.size(), 2);
            EXPECT_EQ(presence->history[presence->history.size() - 2], ActivationPolicy::prohibited);
        }
    }
}

TEST_F(QuavelinAppDelegateTest, settingsChangesReapplyOnlyForTheTwoKeys)
{
    delegate->applicationDidFinishLaunching();
    // The history grows with each policy that is applied, so its length shows whether a settings
    // change led to a new pass.
    const auto applied = presence->history.size();
    UserDefaults::standard().set(QStringLiteral("somethingElse"), 1);
    EXPECT_EQ(presence->history.size(), applied);
    // showInDock is not on either, so this write leaves both off and the delegate corrects it
    // before set returns.
    UserDefaults::standard().set(QStringLiteral("showInMenuBar"), false);
    EXPECT_GT(presence->history.size(), applied);
    EXPECT_EQ(UserDefaults::standard().boolValue("showInMenuBar"), true); // turned back on at once
    EXPECT_TRUE(tray->exists());
}

TEST_F(QuavelinAppDelegateTest, statusItemLeftClickTogglesAndRightClickOpensTheMenu)
{
    delegate->applicationDidFinishLaunching();
    int menus = 0;
    // Replaces the real menu with a counter, so that a right click opens nothing that would wait
    // for input.
    delegate->showStatusMenu = [&] { ++menus; };
    tray->click(false);
    EXPECT_TRUE(panelVisible());
    tray->click(true);
    EXPECT_TRUE(panelVisible());
    EXPECT_EQ(menus, 1);
    tray->click(false);
    EXPECT_FALSE(panelVisible());
    EXPECT_EQ(presence->policy, ActivationPolicy::accessory);
}

TEST_F(QuavelinAppDelegateTest, panelOpensUnderTheStatusItem)
{
    // The y of 876 counts from the bottom and lies above the visible frame, which ends at 875, so
    // this item counts as being in the bar.
    tray->frame = QRectF(1000, 876, 22, 22); // in the bar above the visible frame
    delegate->applicationDidFinishLaunching();
    delegate->showPanel(false);
    // 550 x 857, centred on the icon, 8 below the top of the visible frame
    // (which is 25 below the top of the screen).
    EXPECT_EQ(delegate->panel()->geometry(), QRect(1011 - 275, 33, 550, 857));
    // Moves the panel off its computed place. A second showPanel that placed it again would undo
    // this.
    delegate->panel()->move(10, 10);
    delegate->showPanel(false); // already visible: stays where it is
    EXPECT_EQ(delegate->panel()->pos(), QPoint(10, 10));
}

TEST_F(QuavelinAppDelegateTest, pageRequestsWaitForAHiddenPanel)
{
    delegate->applicationDidFinishLaunching();
    QStringList pages;
    NotificationCenter::defaultCenter().observe(QStringLiteral("Quavelin.GoTo"), nullptr,
                                                [&](const Notification& n) { pages << n.object.toString(); });
    // This name goes to the services and not to a page, so the panel stays closed. The launch
    // delay has not passed either, as the queue was not advanced.
    delegate->open(QStringLiteral("advanced"));
    EXPECT_TRUE(services->log.contains("advancedView"));
    EXPECT_FALSE(panelVisible());

    // The panel opens at once, but the page request follows about a quarter of a second later:
    // absent at 0.24 seconds, posted by 0.26.
    delegate->open(QStringLiteral("storage"));
    EXPECT_TRUE(panelVisible());
    queue->advance(0.24);
    EXPECT_TRUE(pages.isEmpty());
    queue->advance(0.02);
    EXPECT_EQ(pages, QStringList{"storage"});
    queue->advance(0.12); // the page fade
    EXPECT_EQ(delegate->view()->pageIdentity(), QStringLiteral("storage:hub:main:none:top"));

    // The panel is visible now, so the request goes out on the next turn without the delay. The
    // name maps to a section inside another page, as the identity below shows.
    delegate->open(QStringLiteral("keepawake"));
    queue->runPending();
    EXPECT_EQ(pages.last(), QStringLiteral("keepawake"));
    queue->advance(0.12);
    EXPECT_EQ(delegate->view()->pageIdentity(), QStringLiteral("tinkrels:root:awake:none:top"));

    // A posted notification takes the same path as a direct call to open.
    NotificationCenter::defaultCenter().post(QStringLiteral("quavelinOpenPage"), QStringLiteral("network"));
    queue->runPending();
    EXPECT_EQ(pages.last(), QStringLiteral("network"));
}

TEST_F(QuavelinAppDelegateTest, visibilityFollowsWhetherThePanelIsCovered)
{
    QList<QVariant> told;
    NotificationCenter::defaultCenter().observe(QStringLiteral("quavelinWindowVisibility"), nullptr,
                                                [&](const Notification& n) { told << n.object; });
    delegate->applicationDidFinishLaunching();
    delegate->showPanel(true);
    queue->runPending();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), QVariant(true));
    EXPECT_TRUE(delegate->monitor().windowVisible());

    WindowInfo panel;
    panel.id = delegate->panel()->winId();
    panel.frame = QRectF(445, 9, 550, 857);
    WindowInfo cover;
    cover.id = 99;
    cover.frame = QRectF(0, 0, 1440, 900);
    // Later entries lie above earlier ones in this list. The cover comes second and spans the
    // whole screen, so nothing of the panel shows.
    windows->list = {panel, cover};
    windows->changed();
    EXPECT_EQ(told.last(), QVariant(false));
    EXPECT_FALSE(delegate->audio().windowVisible());

    // The panel spans x from 445 to 995 and the cover ends at 700, which leaves 295 of its 550
    // points in view. That is enough to count as visible.
    cover.frame = QRectF(0, 0, 700, 900); // half uncovered
    windows->list = {panel, cover};
    windows->changed();
    EXPECT_EQ(told.last(), QVariant(true));
}

TEST_F(QuavelinAppDelegateTest, reopenAndGuideReturnShowThePanel)
{
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(panelVisible());
    delegate->hidePanel();
    // The panel is hidden first, so its return can come just from this notification, which is
    // handled without a queue turn.
    NotificationCenter::defaultCenter().post(QStringLiteral("Quavelin.ReturnFromAccessGuide"));
    EXPECT_TRUE(panelVisible());
}
