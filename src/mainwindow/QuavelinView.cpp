/*
 * Runs the main window's navigation, its modal dialogs and the switch for all Tinkrels. Clicks on
 * the rail and page requests end in switchPage, openTinkrelSettings or a direct setTab; the first
 * two blank the page, wait for the fade and then change the page fields. Code that changes those
 * fields finishes with settled, which refreshes the controls and emits the new page identity.
 * Dialog state is spread over this view and several shared controllers, and layersChanged works
 * out the combined result whenever one of them reports a change.
 */
#include "mainwindow/QuavelinView.h"

#include "archive/KivArchiveCenter.h"
#include "brightness/KivXDRController.h"
#include "diskmap/StorageMapWindowController.h"
#include "mainwindow/TinkrelChoices.h"
#include "mixer/MixerModel.h"
#include "permissions/KivPermissions.h"
#include "permissions/KivPermissionsCard.h"
#include "platform/Environment.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "selection/KivSelectController.h"
#include "selection/KivSelectImportCoordinator.h"
#include "shelf/KivDropController.h"
#include "storage/StorageToolsModel.h"
#include "system/KeepAwakeController.h"
#include "system/SystemMonitor.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivSegmentedPill.h"
#include "ui/KivTheme.h"
#include "updates/QuavelinTelemetry.h"
#include "updates/QuavelinUpdateGate.h"
#include "updates/QuavelinUpdater.h"
#include "windows/KivWindowsController.h"

namespace quavelin {

namespace {

QString key(const char* k) { return QString::fromLatin1(k); }

// Gives the name a section is recorded under in telemetry: settings counts as "app", the others
// use their raw value.
QString featureOf(TrellanTab tab)
{
    return tab == TrellanTab::settings ? QStringLiteral("app") : rawValue(tab);
}

// Translates the words used in page requests. "clutter" means the cleaner page, and an unknown
// word gives nothing, which lets handlePageRequest go on to its later cases.
std::optional<AppsWorkspacePage> storagePageFor(const QString& word)
{
    if (word == QLatin1String("junk"))
        return AppsWorkspacePage::junk;
    if (word == QLatin1String("clutter"))
        return AppsWorkspacePage::cleaner;
    if (word == QLatin1String("uninstaller"))
        return AppsWorkspacePage::uninstaller;
    if (word == QLatin1String("deep"))
        return AppsWorkspacePage::deepStorage;
    return std::nullopt;
}

} // namespace

QuavelinView::QuavelinView(SystemMonitor& monitor, MixerModel& audio, KeepAwakeController& awake,
                           std::function<void()> onClose, std::function<void()> onQuit, QWidget* parent)
    : QWidget(parent), m_monitor(monitor), m_audio(audio), m_awake(awake), m_onClose(std::move(onClose)),
      m_onQuit(std::move(onQuit)), m_storage(std::make_unique<StorageToolsModel>())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    // Preview overrides; none is set in a normal run.
    if (auto raw = Environment::value("QUAVELIN_PREVIEW_TAB"))
        m_tab = trellanTabFromRaw(*raw).value_or(TrellanTab::system);
    m_tinkrelSettings = Environment::value("QUAVELIN_PREVIEW_TINKREL_SETTINGS");
    m_tinkrelSubpage = Environment::value("QUAVELIN_PREVIEW_TINKREL_SUBPAGE");
    m_capturingGuide = false; // the guided-screen snapshot is not taken on this desktop
    m_privacyPresented = Environment::equals("QUAVELIN_PREVIEW_PRIVACY", QStringLiteral("1"));

    m_tooltips = KivTooltips::install(this);
    std::vector<KivPillSegment> segments;
    // Both this array and icons are indexed by the number of the TrellanTab value. A new or moved
    // section needs its entry at the same position in both, or it shows another section's text or
    // reads past the end.
    const char* helps[] = {
        "See apps, menu bar tools, background services and live system activity.",
        "See your drives, clean up junk, uninstall apps and their leftovers, and empty the Trash.",
        "Set each app's volume and output, plus your Mac's output and microphone.",
        "See transfer rates, test speed, and manage network access.",
        "Open every Quavelin preference, including all Volume Mixer options.",
        "Open optional tools such as KivDrop and Prevent Sleep.",
    };
    const char* icons[] = {"cpu", "internaldrive.fill", "slider.horizontal.3", "globe", "gearshape.fill", "sparkles"};
    for (TrellanTab t : allTrellanTabs) {
        // The label is the raw value with its first letter in upper case, so "volume" would read
        // "Volume".
        const QString raw = rawValue(t);
        segments.push_back({raw, raw.left(1).toUpper() + raw.mid(1), QString::fromLatin1(icons[int(t)]), KivTheme::blue,
                            KivTheme::blueEdge, QString::fromUtf8(helps[int(t)])});
    }
    // A rail click asks for the hub page with no Prevent Sleep page. Clicking the section that is
    // already open therefore leads back from a storage page or a Tinkrel's settings to that
    // section's top page.
    m_rail = new KivSegmentedPillFace(
        segments, rawValue(m_tab), 45, KivTheme::withOpacity(KivTheme::blueEdge, 0.55), 2, {}, UISound::appClick,
        [this](const QString& id) {
            if (auto tab = trellanTabFromRaw(id))
                switchPage(*tab, AppsWorkspacePage::hub, false);
        },
        QStringLiteral("rail"), this);
    m_rail->changed = [this] { update(); };
    // The controls are laid out in canvas units, and the transform turns those into widget
    // coordinates at the current scale.
    m_controls = new KivDrawnControls(this, [this] { return controls(); },
                                      [this] { return QTransform::fromScale(canvasScale(), canvasScale()); });

    NotificationCenter& nc = NotificationCenter::defaultCenter();
    m_observers << nc.observe(key(goToNotification), this, [this](const Notification& n) { handlePageRequest(n.object); });
    // The same set-up call also runs 1.5 s after the first appearance. The stored flag it checks
    // makes sure that only one of the two calls has an effect.
    m_observers << nc.observe(key(permissionsFinishedNotification), this, [this](const Notification&) {
        turnTinkrelsOnOnceAfterSetup();
        MainQueue::shared().after(2.1, this, [] { QuavelinUpdater::shared().driver().syncPresentation(); });
    });
    // With the Tinkrels section already open the settings page fades in; from another section the
    // view jumps there directly, so it has to call settled itself.
    m_observers << nc.observe(key(openSettingsNotification), this, [this](const Notification&) {
        if (m_tab == TrellanTab::tinkrels) {
            openTinkrelSettings(QStringLiteral("drop"), std::nullopt);
        } else {
            setTab(TrellanTab::tinkrels);
            m_tinkrelSettings = QStringLiteral("drop");
            settled();
        }
    });
    m_observers << nc.observe(key(layerAuditShowTabNotification), this, [this](const Notification& n) {
        // A request without a string is dropped, and so is one that names no known section.
        if (n.object.typeId() != QMetaType::QString)
            return;
        if (auto tab = trellanTabFromRaw(n.object.toString())) {
            setTab(*tab);
            settled();
        }
    });
    connect(&KivArchiveCenter::shared(), &KivArchiveCenter::pageRequestChanged, this, [this] {
        if (m_tab != TrellanTab::tinkrels) {
            // The section has to change first, because openTinkrelSettings only changes the page
            // inside the Tinkrels section.
            setTab(TrellanTab::tinkrels);
            settled();
        }
        openTinkrelSettings(QStringLiteral("archive"), std::nullopt);
    });
    connect(&KivPermissions::shared(), &KivPermissions::statesChanged, this,
            [] { KivPermissionsGate::shared().reopenIfPermissionMissing(); });
    // The models have different types and are handled as plain QObject pointers, so the connection
    // is made by name. Each needs a changed() signal without arguments, and layersChanged must
    // stay a declared slot; a mismatch shows up only at run time.
    for (QObject* model : std::initializer_list<QObject*>{&KivPermissionsCard::shared(), &KivSelectImportCoordinator::shared(),
                                                          &QuavelinUpdateGate::shared(), m_storage.get()})
        connect(model, SIGNAL(changed()), this, SLOT(layersChanged()));
    connect(&kivDrop(), &KivDropController::changed, this, &QuavelinView::layersChanged);
    // The first section never passes through setTab, so its demands on the sampler and the mixer
    // are set here.
    applyWorkload();
}

QuavelinView::~QuavelinView()
{
    m_controls->detach();
    // The observers are known to the notification center by the tokens collected in the
    // constructor, and each is taken out by its token.
    for (quint64 t : std::as_const(m_observers))
        NotificationCenter::defaultCenter().remove(t);
}

KivDropController& QuavelinView::kivDrop() const { return KivDropController::shared(); }

// ---- Section and page

QString QuavelinView::pageIdentity() const
{
    // Five parts joined by colons: section, storage page, awake or main, settings page, subpage.
    // With the archive settings open, the last four read root:main:archive:top. Outside storage
    // the second part is fixed to root, so a storage page left in m_appsPage doesn't change the
    // identity.
    return QStringList{rawValue(m_tab), m_tab == TrellanTab::storage ? rawValue(m_appsPage) : QStringLiteral("root"),
                       m_showingAwakeTinkrel ? QStringLiteral("awake") : QStringLiteral("main"),
                       m_tinkrelSettings.value_or(QStringLiteral("none")), m_tinkrelSubpage.value_or(QStringLiteral("top"))}
        .join(QLatin1Char(':'));
}

bool QuavelinView::tinkrelsListPage() const
{
    return m_tab == TrellanTab::tinkrels && !m_tinkrelSettings && !m_showingAwakeTinkrel;
}

// Changes the section at once, without a fade. It leaves the storage page and the Tinkrel settings
// alone and doesn't announce the new page, so callers set those fields as needed and then call
// settled.
void QuavelinView::setTab(TrellanTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_rail->setSelectedID(rawValue(tab));
    tabChanged();
}

std::optional<QString> QuavelinView::activeTooltip() const
{
    if (const auto& tip = m_tooltips.store->active())
        return tip->text;
    return std::nullopt;
}

void QuavelinView::setActiveTooltip(std::optional<QString> tip)
{
    if (!tip) {
        m_tooltips.store->setActive(std::nullopt);
        return;
    }
    m_tooltips.store->setActive(KivTooltipStore::Tip{QUuid::createUuid(), *tip, {}, {}});
}

// Answers every change of a dialog, whoever sent it. It looks at the whole modal state again
// instead of at the sender, so several changes in a row or a repeated call do no harm.
void QuavelinView::layersChanged()
{
    // No tooltip is drawn while a dialog is up.
    const bool modal = showingModal();
    if (modal)
        m_tooltips.store->setActive(std::nullopt);
    m_tooltips.host->setVisible(!modal);
    m_controls->refresh();
    update();
}

// What follows every change of section, whatever changed it.
void QuavelinView::tabChanged()
{
    m_tooltips.store->setActive(std::nullopt);
    m_message.reset();
    m_showingAwakeTinkrel = false;
    // Recorded after m_tab has changed, so the event names the section being opened, not the one
    // left.
    QuavelinTelemetry::shared().record(QStringLiteral("feature_opened"), featureOf(m_tab), QStringLiteral("none"));
    applyWorkload();
}

// The sampler works for the system page and the mixer for the volume page.
void QuavelinView::applyWorkload()
{
    m_monitor.setPageDemands(m_tab == TrellanTab::system);
    m_monitor.applyDemand();
    m_audio.onVolumePage = m_tab == TrellanTab::volume;
}

// The last step of a page change. Call it after all page fields are set, because the signal
// carries an identity built from them.
void QuavelinView::settled()
{
    m_controls->refresh();
    update();
    emit pageChanged(pageIdentity());
}

// Fades the old page out and then changes section, storage page and Prevent Sleep page together. A
// request for what is already on screen returns before the fade.
void QuavelinView::switchPage(TrellanTab target, AppsWorkspacePage page, bool awake)
{
    if (target == m_tab) {
        if (target == TrellanTab::tinkrels) {
            // An open settings page counts as a different page, so asking for the Tinkrels section
            // again closes it.
            if (awake == m_showingAwakeTinkrel && !m_tinkrelSettings)
                return;
        } else if (target == TrellanTab::storage) {
            if (page == m_appsPage)
                return;
        } else {
            return;
        }
    }
    // The counter is shared with openTinkrelSettings, and the newest request wins. If a second one
    // arrives during the fade, the tokens are, say, 5 and 6: the first callback finds 6, returns,
    // and leaves the opacity at 0 for the second to bring back.
    const int token = ++m_tabSwitchGeneration;
    m_tabOpacity = 0;
    update();
    MainQueue::shared().after(fadeOut, this, [this, token, target, page, awake] {
        if (token != m_tabSwitchGeneration)
            return;
        // Sections other than storage always store the hub, so a storage page isn't remembered
        // after leaving this way.
        AppsWorkspacePage p = target == TrellanTab::storage ? page : AppsWorkspacePage::hub;
        // The choice of app is dropped only on arrival from another page. The test needs the old
        // m_appsPage, so it has to come before the assignment below.
        if (target == TrellanTab::storage && p == AppsWorkspacePage::uninstaller && m_appsPage != AppsWorkspacePage::uninstaller) {
            m_storage->selectedApp.reset();
            m_storage->uninstall.reset();
            m_storage->selectedUninstall.clear();
        }
        // The section change clears the Prevent Sleep flag first, so a
        // request for that page keeps it on screen.
        setTab(target);
        m_appsPage = p;
        m_showingAwakeTinkrel = awake;
        m_tinkrelSettings.reset();
        m_tinkrelSubpage.reset();
        m_tabOpacity = 1;
        settled();
    });
}

// Fades to a Tinkrel's settings page, or back to the list when settings is empty. It doesn't
// change the section, so the Tinkrels section should already be open.
void QuavelinView::openTinkrelSettings(std::optional<QString> settings, std::optional<QString> subpage)
{
    if (settings == m_tinkrelSettings && subpage == m_tinkrelSubpage)
        return;
    const int token = ++m_tabSwitchGeneration;
    m_tabOpacity = 0;
    update();
    MainQueue::shared().after(fadeOut, this, [this, token, settings, subpage] {
        if (token != m_tabSwitchGeneration)
            return;
        m_showingAwakeTinkrel = false;
        m_tinkrelSettings = settings;
        m_tinkrelSubpage = subpage;
        m_tabOpacity = 1;
        settled();
    });
}

// Turns a word into a page. Section names are tried first, then the special words; any word left
// over is taken as the name of a Tinkrel's settings page and isn't checked.
void QuavelinView::handlePageRequest(const QVariant& object)
{
    if (object.typeId() != QMetaType::QString)
        return;
    const QString page = object.toString();
    if (auto tab = trellanTabFromRaw(page)) {
        switchPage(*tab, AppsWorkspacePage::hub, false);
    } else if (page == QLatin1String("keepawake")) {
        switchPage(TrellanTab::tinkrels, AppsWorkspacePage::hub, true);
    } else if (auto storage = storagePageFor(page)) {
        // Cleared before the fade and even if the page is already open, so a request starts
        // without the group or focus of an earlier visit.
        m_storage->reviewGroup.reset();
        m_storage->focusKind.reset();
        switchPage(TrellanTab::storage, *storage, false);
    } else if (page == QLatin1String("advanced")) {
        // The Advanced View is a window of its own; the page stays.
        StorageMapWindowController::show();
    } else if (page == QLatin1String("select-import")) {
        // The steps wait for each other. From another section the settings open after 0.31 s and
        // the notification follows 0.38 s later, 0.69 s in all. Opening the settings before the
        // switch has finished would raise the shared counter and cancel the switch.
        auto showExtensions = [] { NotificationCenter::defaultCenter().post(key(showExtensionsNotification)); };
        if (m_tab == TrellanTab::tinkrels) {
            openTinkrelSettings(QStringLiteral("select"), std::nullopt);
            MainQueue::shared().after(0.38, this, showExtensions);
        } else {
            switchPage(TrellanTab::tinkrels, AppsWorkspacePage::hub, false);
            MainQueue::shared().after(0.31, this, [this, showExtensions] {
                openTinkrelSettings(QStringLiteral("select"), std::nullopt);
                MainQueue::shared().after(0.38, this, showExtensions);
            });
        }
    } else if (m_tab == TrellanTab::tinkrels) {
        openTinkrelSettings(page, std::nullopt);
    } else {
        setTab(TrellanTab::tinkrels);
        m_showingAwakeTinkrel = false;
        m_tinkrelSettings = page;
        settled();
    }
}

// ---- Modals

void QuavelinView::setShowingQuit(bool on)
{
    // These flags have no change signal of their own, so each setter calls layersChanged itself.
    // For the optional targets, an empty value closes the dialog.
    m_showingQuit = on;
    layersChanged();
}
void QuavelinView::setPrivacyPresented(bool on)
{
    m_privacyPresented = on;
    layersChanged();
}
void QuavelinView::setChangelogPresented(bool on)
{
    m_changelogPresented = on;
    layersChanged();
}
void QuavelinView::setResetAllPresented(bool on)
{
    m_resetAllPresented = on;
    layersChanged();
}
void QuavelinView::setForceTarget(std::optional<RunningProcess> p)
{
    m_forceTarget = std::move(p);
    layersChanged();
}
void QuavelinView::setRecoveryTarget(std::optional<RecoveryService> s)
{
    m_recoveryTarget = std::move(s);
    layersChanged();
}
void QuavelinView::setConfirmAction(std::optional<StorageAction> a)
{
    m_confirmAction = a;
    layersChanged();
}

bool QuavelinView::guidedScreen() const { return KivPermissionsGate::shared().isShowing(); }

// True as soon as one source has something to show. A new kind of dialog needs its condition here
// as well as in currentDialog, which returns early when this is false.
bool QuavelinView::showingModal() const
{
    const KivDropController& drop = kivDrop();
    return QuavelinUpdateGate::shared().phase() != QuavelinUpdateGate::Phase::none || KivPermissionsGate::shared().isShowing()
        || m_changelogPresented || KivPermissionsCard::shared().isOpen() || KivSelectImportCoordinator::shared().pending()
        || drop.colorPickerPresented() || drop.editingRecipe() || drop.confirmClearReceipts() || m_privacyPresented
        || m_showingQuit || m_forceTarget || m_recoveryTarget || m_confirmAction || m_resetAllPresented
        || m_storage->progress();
}

// Picks the one dialog to draw when several are due; the order of the tests is the priority. With
// a removal in progress and the privacy dialog also set, the answer is removalProgress.
std::optional<QuavelinView::Dialog> QuavelinView::currentDialog() const
{
    if (!showingModal() || m_capturingGuide)
        return std::nullopt;
    const KivDropController& drop = kivDrop();
    if (m_storage->progress())
        return Dialog::removalProgress;
    if (drop.colorPickerPresented())
        return Dialog::shelfColor;
    if (drop.editingRecipe())
        return Dialog::shelfRecipe;
    if (drop.confirmClearReceipts())
        return Dialog::clearReceipts;
    // The setup gate gives way to the changelog, but the update card is tested before the
    // changelog. With all three due, the update card is shown.
    if (KivPermissionsGate::shared().isShowing() && !m_changelogPresented)
        return Dialog::setupGate;
    if (QuavelinUpdateGate::shared().phase() != QuavelinUpdateGate::Phase::none)
        return Dialog::updateCard;
    if (m_changelogPresented)
        return Dialog::changelog;
    if (KivPermissionsCard::shared().isOpen())
        return Dialog::permissionsCard;
    if (KivSelectImportCoordinator::shared().pending())
        return Dialog::extensionInstall;
    if (m_privacyPresented)
        return Dialog::privacy;
    if (m_forceTarget)
        return Dialog::forceQuit;
    if (m_recoveryTarget)
        return Dialog::recovery;
    if (m_confirmAction)
        return Dialog::storageConfirm;
    if (m_resetAllPresented)
        return Dialog::resetAll;
    return std::nullopt;
}

// Closes the dialogs that can simply be dismissed. The setup gate, the update card, a pending
// extension and removal progress aren't touched, so showingModal can still be true afterwards.
void QuavelinView::closeModal()
{
    KivDropController& drop = kivDrop();
    m_privacyPresented = false;
    m_changelogPresented = false;
    if (KivPermissionsCard::shared().isOpen())
        KivPermissionsCard::shared().close();
    drop.setColorPickerPresented(false);
    drop.setEditingRecipe(std::nullopt);
    drop.setConfirmClearReceipts(false);
    m_showingQuit = false;
    m_forceTarget.reset();
    m_recoveryTarget.reset();
    m_confirmAction.reset();
    m_resetAllPresented = false;
    layersChanged();
}

// Progress is dismissed by itself; other dialogs that are open underneath stay for the next tap.
void QuavelinView::tapDimmer()
{
    if (m_storage->progress())
        m_storage->dismissProgress();
    else
        closeModal();
}

void QuavelinView::installPendingExtension()
{
    KivToastResult toast;
    toast.icon = QStringLiteral("puzzlepiece.extension.fill");
    toast.kind = KivToastKind::app;
    // The result is either the installed extension or an error text. The variable is still in
    // scope in the else branch, where the text becomes the toast's detail.
    if (auto installed = KivSelectImportCoordinator::shared().install()) {
        toast.success = true;
        toast.title = QStringLiteral("Extension added");
        toast.detail = QStringLiteral("Find it in Available extensions.");
    } else {
        toast.success = false;
        toast.title = QStringLiteral("Extension wasn't added");
        toast.detail = installed.error();
        toast.tint = KivTheme::gold;
    }
    KivDropActionToast::shared().show(toast);
}

// ---- Tools

void QuavelinView::turnTinkrelsOnOnceAfterSetup()
{
    // A preview run returns before the stored flag is read or written, so it doesn't use up the
    // one time this may run.
    if (Environment::isPreviewRun())
        return;
    UserDefaults& d = UserDefaults::standard();
    if (d.boolOr(key(turnedOnAfterSetupKey), false))
        return;
    // Returns without setting the flag, so a later call can still do the work once the gate has
    // gone.
    if (KivPermissionsGate::shared().isShowing())
        return;
    d.set(key(turnedOnAfterSetupKey), true);
    setAllTinkrels(true, true);
}

// Sets every Tinkrel covered by the common switch and shows one toast for the result. afterSetup
// only chooses the wording and has no effect when on is false.
void QuavelinView::setAllTinkrels(bool on, bool afterSetup)
{
    UserDefaults& d = UserDefaults::standard();
    // Prevent Sleep and KivXDR are one-sided: turning everything off stops them, but turning
    // everything on leaves them as they are, as the toast texts say.
    if (!on) {
        d.set(key(keepAwakeEnabledKey), false);
        m_awake.stop(false, std::nullopt);
    }
    d.set(key(KivDropController::enabledKey), on);
    kivDrop().setEnabled(on);
    d.set(key(archiveEnabledKey), on);
    KivWindowsController::shared().setEnabled(on);
    KivSelectController::shared().setEnabled(on);
    if (!on)
        KivXDRController::shared().setOn(false);
    // Called once all the switches above have their new values.
    TinkrelChoices::record();
    KivToastResult toast;
    toast.success = true;
    toast.icon = QStringLiteral("sparkles");
    toast.kind = KivToastKind::app;
    toast.duration = 3;
    if (on && afterSetup) {
        toast.title = QStringLiteral("You're all set");
        toast.detail = QStringLiteral("Every Tinkrel is on except KivXDR and Prevent Sleep. Turn those on yourself when you want them.");
    } else if (on) {
        toast.title = QStringLiteral("Tinkrels are on");
        toast.detail = QStringLiteral("Everything except KivXDR and Prevent Sleep is back on. Turn those on by themselves if you want them.");
    } else {
        toast.title = QStringLiteral("All Tinkrels are off");
        toast.detail = QStringLiteral("Their settings are saved. Use the same switch to bring them back.");
        toast.tint = KivTheme::gold;
    }
    KivDropActionToast::shared().show(toast);
}

// ---- Appearance

void QuavelinView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, so the flag keeps the start-up work
    // to the first one.
    if (!m_appeared) {
        m_appeared = true;
        firstAppearance();
    }
}

void QuavelinView::firstAppearance()
{
    MainQueue::shared().after(1.5, this, [this] { turnTinkrelsOnOnceAfterSetup(); });
    KivPermissions::shared().startWatching();
    TinkrelChoices::restore();
    runPreviewHooks();
}

// Applies the preview variables from top to bottom, so a later one wins: with both the tab and the
// settings variable set, the settings section opens. Fields are mostly written directly, and the
// single settled call at the end announces the outcome.
void QuavelinView::runPreviewHooks()
{
    using Environment::equals;
    const QString one = QStringLiteral("1");
    if (equals("QUAVELIN_PREVIEW_UPDATE_OFFER", one))
        QuavelinUpdateGate::shared().setPhase(QuavelinUpdateGate::Phase::offered, QStringLiteral("0.38.0"));
    if (equals("QUAVELIN_PREVIEW_UPDATE_PROGRESS", one))
        QuavelinUpdateGate::shared().setPhase(QuavelinUpdateGate::Phase::installing, QStringLiteral("0.38.0"));
    if (auto raw = Environment::value("QUAVELIN_PREVIEW_TAB"))
        if (auto tab = trellanTabFromRaw(*raw))
            setTab(*tab);
    if (equals("QUAVELIN_PREVIEW_SETTINGS", one))
        setTab(TrellanTab::settings);
    if (auto kind = Environment::value("QUAVELIN_PREVIEW_PERMISSIONS_CARD")) {
        // Converted now and captured by value, since the card opens only after this method has
        // returned.
        const auto focus = KivPermissions::kindFromRaw(*kind);
        MainQueue::shared().after(0.4, this, [focus] { KivPermissionsCard::shared().open(focus); });
    }
    if (equals("QUAVELIN_PREVIEW_PREVENT_SLEEP", one)) {
        setTab(TrellanTab::tinkrels);
        m_tinkrelSettings = QStringLiteral("awake");
    }
    if (equals("QUAVELIN_PREVIEW_KIVDROP_SETTINGS", one)) {
        setTab(TrellanTab::tinkrels);
        m_tinkrelSettings = QStringLiteral("drop");
    }
    if (equals("QUAVELIN_PREVIEW_PRIVACY", one))
        m_privacyPresented = true;
    if (equals("QUAVELIN_PREVIEW_RESET_CONFIRM", one)) {
        setTab(TrellanTab::settings);
        m_resetAllPresented = true;
    }
    if (equals("QUAVELIN_PREVIEW_QUIT", one))
        m_showingQuit = true;
    // By the time this runs the closing settled call is long past, so it uses the setter, which
    // refreshes the view itself.
    if (equals("QUAVELIN_PREVIEW_CHANGELOG", one))
        MainQueue::shared().after(2, this, [this] { setChangelogPresented(true); });
    if (equals("QUAVELIN_PREVIEW_REMOVAL", one))
        m_storage->previewRemovalDemo();
    if (auto v = Environment::value("QUAVELIN_PREVIEW_CONFIRM")) {
        // The storage action bar offers nothing until the storage pages exist.
        const bool trash = *v == QLatin1String("trash");
        MainQueue::shared().after(4, this, [this, trash] {
            setConfirmAction(trash ? std::optional(StorageAction::emptyTrash) : std::nullopt);
        });
    }
    if (auto v = Environment::value("QUAVELIN_PREVIEW_APPS_PAGE")) {
        // This variable says "cleaner" where page requests say "clutter", so that word is
        // translated first. Other words pass through unchanged, and an unknown one leaves the page
        // as it is.
        if (auto page = storagePageFor(*v == QLatin1String("cleaner") ? QStringLiteral("clutter") : *v)) {
            setTab(TrellanTab::storage);
            m_appsPage = *page;
        }
    }
    settled();
}

} // namespace quavelin
