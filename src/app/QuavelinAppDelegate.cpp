/*
 * Coordinates the application's life: launch, background services, the main panel, the status item
 * and incoming files or requests. applicationDidFinishLaunching runs the numbered steps once and
 * hooks up the observers that later call back into showPanel, applyIconLocation,
 * syncBackgroundServices and announceMissingPermission. Showing and hiding the panel goes through
 * showPanel and hidePanel, which also update the taskbar entry and tell the models whether the
 * panel can be seen. m_panel is built on first need, so code that uses it must allow for null.
 * Work handed to the main queue runs in a later turn, after the current call has returned.
 */
#include "app/QuavelinAppDelegate.h"

#include "app/QuavelinPanel.h"
#include "app/QuavelinStatusMenu.h"
#include "archive/KivArchiveCenter.h"
#include "mainwindow/QuavelinView.h"
#include "mainwindow/TrellanTab.h"
#include "mixer/MixerModel.h"
#include "platform/AppPresence.h"
#include "platform/Environment.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/QuavelinRuntime.h"
#include "platform/Screens.h"
#include "platform/StatusItemHost.h"
#include "platform/UserDefaults.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "selection/KivSelectExtensionConverter.h"
#include "selection/KivSelectImportCoordinator.h"
#include "system/KeepAwakeController.h"
#include "system/SystemMonitor.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivTheme.h"
#include "ui/QuavelinBrand.h"
#include "ui/SFSymbol.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>
#include <QScreen>

#include <QFileInfo>

#include <cmath>
#include <thread>

namespace quavelin {

namespace {

// A guarded pointer, so it turns null by itself once the delegate is gone.
QPointer<QuavelinAppDelegate>& currentSlot()
{
    static QPointer<QuavelinAppDelegate> d;
    return d;
}

QString key(const char* k) { return QString::fromLatin1(k); }

} // namespace

// The order matters: the live services take references to the three models, and the status menu's
// tools take this delegate. Services passed in replace the live ones, and showStatusMenu is a hook
// that can be set to something else.
QuavelinAppDelegate::QuavelinAppDelegate(std::unique_ptr<QuavelinAppServices> services)
{
    m_monitor = std::make_unique<SystemMonitor>();
    m_audio = std::make_unique<MixerModel>();
    m_awake = std::make_unique<KeepAwakeController>();
    m_services = services ? std::move(services) : makeLiveAppServices(*m_monitor, *m_audio, *m_awake);
    m_statusMenu = std::make_unique<QuavelinStatusMenu>(makeLiveStatusMenuTools(*this));
    showStatusMenu = [this] { m_statusMenu->showQuickMenu(); };
}

QuavelinAppDelegate::~QuavelinAppDelegate()
{
    for (quint64 t : std::as_const(m_observers))
        NotificationCenter::defaultCenter().remove(t);
    // The panel's view was given references to the monitor, mixer and keep-awake controller.
    // Members are destroyed after this body, so the panel has to go first.
    delete m_panel;
    if (currentSlot() == this)
        currentSlot().clear();
}

QuavelinAppDelegate* QuavelinAppDelegate::current() { return currentSlot(); }

// A second call does nothing. The order of steps counts: the fallback values are registered before
// the placement keys are read, and the placement is applied before changes to it are watched.
void QuavelinAppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    UserDefaults& defaults = UserDefaults::standard();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    MainQueue& queue = MainQueue::shared();
    const bool preview = Environment::isPreviewRun();

    // 1
    if (m_services->layerAuditEnabled()) {
        QStringList tabs;
        for (TrellanTab t : allTrellanTabs)
            tabs << rawValue(t);
        // Posted, so the audit runs after the launch steps in this call are done.
        queue.post(this, [this, tabs] { m_services->runLayerAudit(tabs); });
    }
    // 2, 3
    m_services->applyLegacyIcon();
    currentSlot() = this;
    // 4, 5
    m_services->registerNotificationDefaults();
    m_services->recordLaunch();
    // 6
    defaults.registerDefaults({{key(soundsEnabledKey), true},
                               {key(soundVolumeKey), 0.07},
                               {key(showInDockKey), false},
                               {key(showInMenuBarKey), true}});
    // 7, 8
    if (!defaults.boolOr(key(listMigratedKey), false)) {
        // Written once; the flag keeps the next launch from overwriting what the user has chosen
        // since. The stay-open step below works the same way.
        defaults.set(key(gridKey), false);
        defaults.set(key(listMigratedKey), true);
    }
    if (!defaults.boolOr(key(stayOpenMigratedKey), false)) {
        defaults.set(key(autoCloseKey), false);
        defaults.set(key(stayOpenMigratedKey), true);
    }
    // 9, 10
    m_services->createSoundPlayer();
    QPointer<QuavelinAppDelegate> weak(this);
    // Asks for the panel at the time of use: null before it is built or after the delegate is
    // gone.
    m_services->anchorUpdater([weak]() -> QWidget* { return weak ? weak->m_panel.data() : nullptr; });
    // 11
    m_observers << center.observe(key(openUpdateNotification), this, [this](const Notification&) { showPanel(false); });
    m_observers << center.observe(key(openPageNotification), this, [this](const Notification& n) {
        // A page request whose payload isn't a string is ignored.
        if (n.object.typeId() == QMetaType::QString)
            open(n.object.toString());
    });
    // 12, 13
    m_services->installArchiveServices(!preview);
    m_services->installMainMenu();
    // 14
    m_lastPlacement = {defaults.boolForKey(key(showInDockKey)), defaults.boolForKey(key(showInMenuBarKey))};
    applyIconLocation(false);
    // 15
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& changedKey) {
        if (changedKey != QLatin1String(showInDockKey) && changedKey != QLatin1String(showInMenuBarKey))
            return;
        UserDefaults& d = UserDefaults::standard();
        // Comparing with the placement last applied drops reports that change nothing.
        // applyIconLocation may itself write the menu bar key and so lead back here; the repeated
        // call finds a valid pair, writes nothing more and ends the loop.
        const std::pair<bool, bool> stored{d.boolForKey(key(showInDockKey)), d.boolForKey(key(showInMenuBarKey))};
        if (stored != m_lastPlacement)
            applyIconLocation(std::nullopt);
    });
    // 16, 17
    m_services->removeOldShareCopies();
    m_observers << center.observe(key(shelvesChangedNotification), this,
                                  [this](const Notification&) { applyIconLocation(std::nullopt); });
    // 18, 19
    m_services->observePermissions(this, [this] { announceMissingPermission(); });
    // One check of its own after launch, without waiting for the observer above to report. If both
    // come, m_announcedAccess keeps the second one quiet.
    queue.after(2.5, this, [this] { announceMissingPermission(); });
    // 20
    syncBackgroundServices();
    // 21, 22
    m_services->startNotificationWatch();
    m_observers << center.observe(key(returnFromGuideNotification), this, [this](const Notification&) { showPanel(false); });
    m_observers << center.observe(key(openShelfSettingsNotification), this, [this](const Notification&) { showPanel(false); });
    // 23
    if (!preview) {
        // Preview runs skip this, so there the panel opens only on request. In a normal run a
        // full-screen application in front keeps it closed until the user asks for it.
        queue.after(0.35, this, [this] {
            if (!anotherAppIsFullScreen())
                showPanel(true);
        });
        // The loop idles until then: build the hidden panel's window meanwhile,
        // so that showing it only maps and paints.
        queue.post(this, [this] { prepareHiddenPanel(); });
    }
}

// Starts the background services when setup isn't showing and stops them when it is.
// m_servicesStarted makes repeated calls harmless: work is done only when the state flips. If
// setup is showing at launch, nothing has started and nothing is stopped; the services start once
// the gate reports that setup is over. The first call also installs the gate observer, which
// brings each later change back here.
void QuavelinAppDelegate::syncBackgroundServices()
{
    const bool showing = m_services->setupShowing();
    // Set before either branch, as both make the same shelf refresh calls without saying which way
    // the state went.
    QuavelinRuntime::setupFrozen = showing;
    if (!showing) {
        if (m_servicesStarted)
            return;
        m_servicesStarted = true;
        m_services->startMixer();
        m_services->shelfRefreshMonitoring();
        m_services->shelfRefreshShortcut();
        m_services->shelfRestorePinned();
        if (m_services->nearbyReceiving())
            m_services->startNearbyAdvertising();
        m_services->setWatchedFoldersPaused(false);
        m_services->startBrightness();
        m_services->startWindows();
        m_services->startSelection();
        m_services->startStorageWatcher();
        m_services->startHangWatcher();
    } else if (m_servicesStarted) {
        m_servicesStarted = false;
        m_services->shelfRefreshMonitoring();
        m_services->shelfRefreshShortcut();
        // With preview-only brightness neither the loop nor the levels are touched. Otherwise the
        // loop stops first, so it isn't running while the levels go back.
        if (!m_services->brightnessPreviewOnly()) {
            m_services->stopBrightnessLoop();
            m_services->restoreBrightness(false);
        }
        m_services->shutdownWindows();
        m_services->stopSelection();
        m_services->stopStorageWatcher();
        m_services->pauseHangWatcher();
        m_services->stopNearbyAdvertising();
        m_services->stopNearbyBrowsing();
        m_services->setWatchedFoldersPaused(true);
        m_services->stopMixer();
    }
    if (!m_setupObserved) {
        m_setupObserved = true;
        // The gate tells before it changes; by the next turn it holds the new state.
        m_services->observeSetupGate(this, [this] { MainQueue::shared().post(this, [this] { syncBackgroundServices(); }); });
    }
}

// Shows one toast per spell of missing permissions. m_announcedAccess is set with the toast and
// cleared when the list is empty again. If a second permission goes missing while the first is
// still off, no new toast appears; once all are back, the next loss is announced. Nothing is said
// before setup is complete or in preview runs.
void QuavelinAppDelegate::announceMissingPermission()
{
    if (!UserDefaults::standard().boolOr(key(setupCompleteKey), false))
        return;
    if (Environment::isPreviewRun())
        return;
    const QStringList missing = m_services->missingRecommendedNames();
    if (missing.isEmpty()) {
        m_announcedAccess = false;
        return;
    }
    if (m_announcedAccess)
        return;
    m_announcedAccess = true;
    QPointer<QuavelinAppDelegate> weak(this);
    KivToastResult toast;
    toast.success = true;
    toast.title = QStringLiteral("Quavelin needs permission again");
    toast.detail = QStringLiteral("macOS turned off ") + missing.first()
        + QStringLiteral(" for Quavelin. Setup will walk you through turning it back on.");
    toast.icon = QStringLiteral("hand.raised.fill");
    // The toast's undo slot serves as its action button here, labelled Turn On. The weak pointer
    // is needed because the toast is owned elsewhere and may outlive the delegate.
    toast.undo = [weak] {
        if (weak)
            weak->showPanel(false);
    };
    toast.undoTitle = QStringLiteral("Turn On");
    toast.undoIcon = QStringLiteral("checkmark.shield.fill");
    toast.undoHelp = QStringLiteral("Open Quavelin's permissions page.");
    toast.tint = KivTheme::orangeLight;
    toast.duration = 8;
    KivDropActionToast::shared().show(toast);
    m_services->reopenSetupIfPermissionMissing();
    showPanel(false);
}

// Opens the panel whatever the argument says; handleLaunchRequest uses it for an open request
// without files.
bool QuavelinAppDelegate::applicationShouldHandleReopen(bool)
{
    showPanel(false);
    return true;
}

// Runs whether or not the services are started. When quitting during setup, syncBackgroundServices
// may have stopped them already or not have started them, so these calls must bear being made
// again or for nothing.
void QuavelinAppDelegate::applicationWillTerminate()
{
    m_services->stopPreventSleep();
    if (!m_services->brightnessPreviewOnly()) {
        m_services->stopBrightnessLoop();
        m_services->restoreBrightness(false);
    }
    m_services->shutdownWindows();
    m_services->stopSelection();
    m_services->stopMixer();
}

// ---- Main panel

QuavelinPanel* QuavelinAppDelegate::makePanelIfNeeded()
{
    // prepareHiddenPanel and showPanel both come through here, so whichever runs first builds the
    // panel and connects its signals.
    if (m_panel)
        return m_panel;
    // Before the view is made, so the logo is in place when the view is built.
    loadPanelArt();
    QPointer<QuavelinAppDelegate> weak(this);
    auto* view = new QuavelinView(
        *m_monitor, *m_audio, *m_awake, [weak] { if (weak) weak->hidePanel(); },
        [] { QCoreApplication::quit(); });
    m_view = view;
    m_panel = new QuavelinPanel(view);
    AppPresence::shared().addAppWindow(m_panel);
    connect(m_panel, &QuavelinPanel::becameKey, this, [this] {
        if (!Environment::has("QUAVELIN_PREVIEW_SNAPSHOT"))
            m_services->playPanelOpenSound();
    });
    connect(m_panel, &QuavelinPanel::visibilityMayHaveChanged, this, [this] { syncVisibility(); });
    // The panel asks rather than hiding itself, so that hidePanel can also update the taskbar
    // entry and the models.
    connect(m_panel, &QuavelinPanel::hideRequested, this, [this] { hidePanel(); });
    // Restacking, activation and desktop switches can cover or uncover the panel.
    connect(&WindowServer::shared(), &WindowServer::windowsChanged, this, [this] { syncVisibility(); });
    return m_panel;
}

// Draws the logo into a shared slot if it is still empty. An SVG that can't be loaded leaves the
// slot empty.
void QuavelinAppDelegate::loadPanelArt()
{
    if (!quavelinBrandLogo()) {
        QSvgRenderer svg(QStringLiteral(":/quavelin/GlimmerfoldLogo.svg"));
        if (svg.isValid()) {
            QImage image(192, 192, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            svg.render(&p);
            // Ends painting first, so the stored image doesn't share its pixels with an active
            // painter.
            p.end();
            quavelinBrandLogo() = image;
        }
    }
    // Loads the large header type before the first paint needs it.
    QFontMetrics(QFont(QStringLiteral("Inter"), 24, QFont::Black)).height();
}

void QuavelinAppDelegate::prepareHiddenPanel()
{
    QuavelinPanel* p = makePanelIfNeeded();
    // Asking for the id makes Qt create the native window without showing it.
    p->winId();
    SFSymbol::fontFamily();
}

// A panel already on screen is brought forward where it stands; a hidden one is placed anew. It
// goes on the status item's screen if that is known and centring isn't asked for, or else on the
// main screen.
void QuavelinAppDelegate::showPanel(bool centerOnScreen)
{
    QuavelinPanel* p = makePanelIfNeeded();
    m_services->refreshMixer();
    // Posted, so visibility is checked after this call has changed the window, on both paths
    // below.
    MainQueue::shared().post(this, [this] { syncVisibility(); });
    if (p->isVisible()) {
        applyIconLocation(true);
        AppPresence::shared().activate(p);
        m_services->syncUpdatePresentation();
        return;
    }
    Screens& screens = Screens::shared();
    const std::optional<QRectF> button = StatusItemHost::shared().buttonScreenFrame();
    std::optional<ScreenInfo> screen;
    if (!centerOnScreen && button)
        screen = screens.screenContaining(button->center());
    if (!screen)
        screen = screens.mainScreen();
    // Without any screen this stays empty, and the placement has to manage without a visible
    // frame.
    const std::optional<QRectF> visible = screen ? std::optional(screen->visibleFrame) : std::nullopt;
    const QRectF frame = QuavelinPanelPlacement::frame(visible, button, centerOnScreen);
    // Placement works in the screens' own coordinates; Qt's are needed for the widget.
    const QRectF qt = screens.geometry().toQt(frame);
    p->setGeometry(qt.toRect());
    applyIconLocation(true);
    AppPresence::shared().activate(p);
    m_services->syncUpdatePresentation();
}

// The panel is hidden before the rest, so the visibility check and the icon placement already find
// it gone. Works without a panel too.
void QuavelinAppDelegate::hidePanel()
{
    if (m_panel)
        m_panel->hide();
    syncVisibility();
    applyIconLocation(false);
    m_services->syncUpdatePresentation();
}

// Whether the user can really see the panel. Qt calls a window visible even when others cover it,
// so the window server is asked as well; when it is unavailable or has no answer, the panel counts
// as visible.
bool QuavelinAppDelegate::panelIsVisible() const
{
    if (!m_panel || !m_panel->isVisible())
        return false;
    WindowServer& ws = WindowServer::shared();
    // Checked before winId, which would otherwise create the native window as a side effect of the
    // question.
    if (!ws.isAvailable() || !m_panel->testAttribute(Qt::WA_WState_Created))
        return true;
    return ws.isWindowVisible(m_panel->winId()).value_or(true);
}

// Passes the current visibility to the monitor, the mixer and the permission checks, then posts
// it. This happens on each call, even when nothing changed, so receivers must accept the same
// value twice. The monitor gets the new state before applyDemand acts on it.
void QuavelinAppDelegate::syncVisibility()
{
    const bool visible = panelIsVisible();
    m_lastVisibility = visible;
    m_monitor->setWindowVisible(visible);
    m_monitor->applyDemand();
    m_audio->setWindowVisible(visible);
    m_services->setPermissionBackgroundChecks(visible);
    NotificationCenter::defaultCenter().post(key(windowVisibilityNotification), visible);
}

// Looks for a window of the front application that is as large as some screen. Where this can't be
// told, the answer is false and the launch goes on to show the panel.
bool QuavelinAppDelegate::anotherAppIsFullScreen()
{
    Workspace& workspace = Workspace::shared();
    const auto front = workspace.frontmostApplication();
    if (!front || front->pid == workspace.currentProcessId())
        return false;
    WindowServer& ws = WindowServer::shared();
    if (!ws.isAvailable())
        return false;
    QList<QSizeF> sizes;
    for (const ScreenInfo& s : Screens::shared().screens())
        sizes << s.frame.size();
    for (const WindowInfo& w : ws.windows()) {
        if (w.pid != front->pid || w.layer != 0 || w.hidden || !w.onCurrentDesktop || !w.frame.isValid())
            continue;
        for (const QSizeF& s : sizes)
            if (std::fabs(w.frame.width() - s.width()) < 2 && std::fabs(w.frame.height() - s.height()) < 2)
                return true;
    }
    return false;
}

// ---- Status item, taskbar entry and page routing

void QuavelinAppDelegate::applyIconLocation(std::optional<bool> uiWillBeVisible)
{
    UserDefaults& d = UserDefaults::standard();
    const bool dock = d.boolForKey(key(showInDockKey));
    bool menu = d.boolForKey(key(showInMenuBarKey));
    if (!dock && !menu) {
        // Never without both a taskbar entry and a status item.
        d.set(key(showInMenuBarKey), true);
        menu = true;
    }
    bool regular;
    // The argument has three states. True means a window is about to show. An empty value, which
    // is what the second test looks for, means the panel's present state decides. False means the
    // panel is going away, so an open shelf, a toast or the dock setting must justify the taskbar
    // entry. After hidePanel with none of these, the application becomes an accessory.
    if (uiWillBeVisible == true)
        regular = true;
    else if (!uiWillBeVisible && m_panel && m_panel->isVisible())
        regular = true;
    else
        regular = m_services->anyShelfOpen() || m_services->toastOnScreen() || dock;

    AppPresence& presence = AppPresence::shared();
    if (regular) {
        presence.setActivationPolicy(ActivationPolicy::regular);
    } else {
        presence.setActivationPolicy(ActivationPolicy::prohibited);
        presence.setActivationPolicy(ActivationPolicy::accessory);
    }
    if (menu)
        setupStatusItemIfNeeded();
    else if (StatusItemHost::shared().exists())
        StatusItemHost::shared().remove();
    // Stores the pair after the correction above, so the defaults observer sees the corrected
    // value as already applied.
    m_lastPlacement = {dock, menu};
}

// The item can be removed and made again on the same host while the connection lasts. The unique
// connection keeps one click from arriving twice; Qt supports it for member functions, not for
// lambdas.
void QuavelinAppDelegate::setupStatusItemIfNeeded()
{
    StatusItemHost& host = StatusItemHost::shared();
    if (host.exists())
        return;
    host.create(SFSymbol::icon(QStringLiteral("gearshape.2.fill"), 22), QStringLiteral("Quavelin"));
    connect(&host, &StatusItemHost::clicked, this, &QuavelinAppDelegate::statusItemClicked, Qt::UniqueConnection);
}

// The right button opens the menu, if one is set; others toggle the panel. The test is Qt's own
// visibility, so a click hides a panel that is open but covered by other windows.
void QuavelinAppDelegate::statusItemClicked(bool rightButton)
{
    if (rightButton) {
        if (showStatusMenu)
            showStatusMenu();
        return;
    }
    if (!m_panel || !m_panel->isVisible())
        showPanel(false);
    else
        hidePanel();
}

// Empty until launch has registered the delegate, and after it is gone.
std::optional<QRectF> QuavelinAppDelegate::statusItemScreenFrame()
{
    if (!current())
        return std::nullopt;
    return StatusItemHost::shared().buttonScreenFrame();
}

void QuavelinAppDelegate::open(const QString& page)
{
    if (page == QLatin1String("advanced")) {
        m_services->openAdvancedView();
        return;
    }
    // Worked out before showPanel, which would make the panel visible. A panel that was hidden
    // gets a quarter second to come up before the page change is posted.
    const double delay = (m_panel && m_panel->isVisible()) ? 0.0 : 0.25;
    showPanel(false);
    MainQueue::shared().after(delay, [page] { NotificationCenter::defaultCenter().post(key(goToNotification), page); });
}

} // namespace quavelin

// ---- Opening URLs and documents

namespace quavelin {

void QuavelinAppDelegate::openURLs(const QList<QUrl>& urls)
{
    static const QStringList extensionTypes{QStringLiteral("kivselect"), QStringLiteral("clipwingextz"), QStringLiteral("clipwingext")};
    QStringList extensions;
    // Only the text after the last dot counts, in any case: My.Tool.KivSelect is accepted.
    for (const QUrl& u : urls)
        if (u.isLocalFile() && extensionTypes.contains(QFileInfo(u.toLocalFile()).suffix().toLower()))
            extensions << u.toLocalFile();
    if (!extensions.isEmpty()) {
        for (const QString& path : std::as_const(extensions))
            importExtension(path);
        return;
    }

    QList<QUrl> finderRequests;
    for (const QUrl& u : urls)
        if (u.scheme() == QLatin1String("quavelin-archive"))
            finderRequests << u;
    if (!finderRequests.isEmpty()) {
        // The request came from another program, which keeps the front; this
        // application never took it, so there is nothing to step back from.
        MainQueue::shared().after(0.1, this, [finderRequests] {
            for (const QUrl& u : finderRequests)
                KivArchiveCenter::shared().handleFinderRequest(u);
        });
        return;
    }

    // With archive handling turned off, the files aren't opened; the user is taken to its page
    // instead.
    if (!KivArchivePreference::boolValue(KivArchivePreference::enabledKey, true)) {
        KivArchiveCenter::shared().requestPage();
        showPanel(false);
        return;
    }
    KivArchiveCenter::shared().open(urls, true);
}

// Converts on a thread of its own so the interface stays responsive, then returns to the main
// queue for everything that touches the interface. If the delegate is gone by then, the result is
// dropped. The thread is detached, so nothing waits for it at exit.
void QuavelinAppDelegate::importExtension(const QString& path)
{
    QPointer<QuavelinAppDelegate> self(this);
    std::thread([self, path] {
        auto converted = KivSelectExtensionConverter::convert(path);
        MainQueue::shared().post([self, converted = std::move(converted)] {
            if (!self)
                return;
            if (!converted) {
                KivToastResult toast;
                toast.success = true;
                toast.title = QStringLiteral("Action wasn't added");
                toast.detail = converted.error().description;
                toast.icon = QStringLiteral("puzzlepiece.extension.fill");
                toast.tint = KivTheme::gold;
                toast.duration = 3;
                KivDropActionToast::shared().show(toast);
                return;
            }
            self->showPanel(false);
            NotificationCenter::defaultCenter().post(QString::fromLatin1(goToNotification), QStringLiteral("select-import"));
            const KivSelectExtension extension = *converted;
            // Handed over after the panel and its import page have been asked for, with time for
            // them to appear. The extension is copied because this block outlives the enclosing
            // one.
            MainQueue::shared().after(0.65, [extension] { KivSelectImportCoordinator::shared().setPending(extension); });
        });
    }).detach();
}

// Returns an empty string when the request was accepted and the reason when it was refused; the
// reason also goes into a toast. Open requests are passed on and return empty whatever becomes of
// them.
QString QuavelinAppDelegate::handleLaunchRequest(const QuavelinLaunchRequest& request)
{
    using Kind = QuavelinLaunchRequest::Kind;
    if (request.kind == Kind::open) {
        if (request.urls.isEmpty())
            applicationShouldHandleReopen(false);
        else
            openURLs(request.urls);
        return {};
    }
    KivArchiveServices services;
    std::optional<QString> refused;
    switch (request.kind) {
    case Kind::compress: refused = services.compressFiles(request.urls); break;
    case Kind::compressWithOptions: refused = services.compressWithOptions(request.urls); break;
    case Kind::extract: refused = services.extractFiles(request.urls); break;
    // Handled above; listed so that the switch covers each kind.
    case Kind::open: break;
    }
    if (!refused)
        return {};
    // There is no system alert for a refused request here: the toast says it.
    KivToastResult toast;
    toast.success = false;
    toast.title = QStringLiteral("KivArchive");
    toast.detail = *refused;
    toast.kind = KivToastKind::archive;
    toast.duration = 3;
    KivDropActionToast::shared().show(toast);
    return *refused;
}

} // namespace quavelin
