/*
 * Owns the open shelves, stores the pinned and recently closed ones, and opens a shelf when the
 * user shakes the pointer during a drag. Drag events feed three shake detectors while a timer
 * looks for proof that something is really being dragged; a shelf is summoned once both agree, at
 * most once per press. Ending the press resets that state and starts the checks that close a
 * summoned shelf left empty. Changes to the settings read here take effect on monitoring and the
 * hot key only when their refresh methods run.
 */
#include "shelf/KivDropController.h"

#include "platform/GlobalHotKeys.h"
#include "platform/DragWatcher.h"
#include "platform/NotificationCenter.h"
#include "platform/QuavelinRuntime.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "shelf/KivDropAccent.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropFileCheck.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropShakeLog.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivDropCloseToast.h"
#include "ui/KivTheme.h"
#include "updates/QuavelinTelemetry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quavelin {

namespace {

QString key(const char* k) { return QString::fromLatin1(k); }
UserDefaults& defaults() { return UserDefaults::standard(); }

// A URL that is not a local file counts as missing.
bool pathExists(const QUrl& url) { return url.isLocalFile() && QFileInfo::exists(url.toLocalFile()); }

// Sorted because a QSet has no fixed order; layers 25 and 3 give "3,25" each time.
QString joinedLayers(const QSet<int>& layers)
{
    QList<int> sorted(layers.begin(), layers.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int l : sorted)
        parts << QString::number(l);
    return parts.join(QLatin1Char(','));
}

} // namespace

KivDropController& KivDropController::shared()
{
    // Held by pointer, so no destructor runs for it during static destruction at exit.
    static KivDropController* instance = new KivDropController();
    return *instance;
}

KivDropController::KivDropController(QObject* parent) : QObject(parent)
{
    // 1-2
    m_dragBoardBaseline = DragWatcher::shared().dragChangeCount();
    // Counts entries that could not be decoded; they are logged and the remaining ones are still
    // used.
    int damagedRecent = 0;
    m_recent = KivDropStoredShelves::decodeRecent(defaults().dataValue(key(recentShelvesKey)), QDateTime::currentDateTimeUtc(), &damagedRecent);
    if (damagedRecent > 0)
        KivDropShakeLog::write(QStringLiteral("left out %1 damaged recent shelf entries").arg(damagedRecent));
    setLastClosedFromRecent();
    // 3
    if (defaults().boolValue(key(auraMigrationKey)) != true) {
        // The flag is stored together with the colour, so this reset happens once and an accent
        // chosen later survives the next start.
        defaults().set(key(accentKey), QStringLiteral("blue"));
        defaults().set(key(auraMigrationKey), true);
    }
    // 4
    refreshMonitoring();
    refreshShortcut();
    // 5: shelves left on a display that went away come back.
    connect(&Screens::shared(), &Screens::screensChanged, this, [this] {
        for (KivDropShelf* s : shelves())
            s->rescueIfOffscreen();
    });
    // 6
    QList<KivDropItem> keep;
    // Read from storage because the pinned shelves are not open yet. Recent shelves count too:
    // their cached files must outlive the clean-up, or restoring them would find nothing.
    for (const KivDropShelfSnapshot& s : KivDropStoredShelves::decodePinned(defaults().dataValue(key(pinnedShelvesKey))))
        keep += s.items;
    for (const KivDropRecentShelf& r : std::as_const(m_recent))
        keep += r.snapshot.items;
    KivDropCache::cleanUp(keep);
    // 7
    MainQueue::shared().after(pinnedRestoreDelay, this, [this] { restorePinnedShelves(); });
}

KivDropController::~KivDropController()
{
    // The member is emptied before the shelves are deleted, so code reached from their destructors
    // finds no half-deleted shelf in the list.
    const auto open = m_shelves;
    m_shelves.clear();
    qDeleteAll(open);
}

// Returns a copy, so a caller can loop over it while shelves open or close.
QList<KivDropShelf*> KivDropController::shelves() const { return m_shelves; }

bool KivDropController::enabled() const
{
    // A frozen setup overrides the stored preference. With no preference stored, the feature
    // counts as on.
    if (QuavelinRuntime::setupFrozen)
        return false;
    return defaults().boolValue(key(enabledKey)).value_or(true);
}

QColor KivDropController::shelfAccent() const
{
    return KivDropAccent::color(defaults().stringOr(key(accentKey), QStringLiteral("blue")),
                                defaults().stringOr(key(customAccentKey), QString()));
}

void KivDropController::setColorPickerPresented(bool on)
{
    m_colorPicker = on;
    emit changed();
}

void KivDropController::setEditingRecipe(std::optional<QVariantMap> recipe)
{
    m_editingRecipe = std::move(recipe);
    emit changed();
}

void KivDropController::setConfirmClearReceipts(bool on)
{
    m_confirmClearReceipts = on;
    emit changed();
}

// ---- Opening

KivDropShelf* KivDropController::openShelf(QList<KivDropItem> items, bool pinned, std::optional<QPointF> near,
                                           std::optional<QPointF> origin, std::optional<QUuid> watchedFolder)
{
    // Returns null while the feature is off, so callers must check the result before using it.
    if (!enabled())
        return nullptr;
    auto* shelf = new KivDropShelf(this, std::move(items), pinned);
    shelf->watchedFolderID = watchedFolder;
    // Listed before the notification goes out, so listeners already find the new shelf; its window
    // is presented only after that.
    m_shelves << shelf;
    NotificationCenter::defaultCenter().post(key(shelvesChangedNotification));
    emit shelvesChanged();
    shelf->present(near, origin);
    QuavelinTelemetry::shared().record(key(shelfCreatedEvent), QStringLiteral("kivdrop"), QStringLiteral("none"), std::nullopt, QString());
    return shelf;
}

QList<KivDropItem> KivDropController::stillPresent(const QList<KivDropItem>& items)
{
    QList<KivDropItem> out;
    for (const KivDropItem& i : items) {
        const auto url = i.fileURL();
        // Items without a file URL are kept, as there is no file to go missing.
        if (!url || pathExists(*url))
            out << i;
    }
    return out;
}

KivDropShelf* KivDropController::show(std::optional<QPointF> near, QList<KivDropItem> items, std::optional<QPointF> origin, bool pinned)
{
    return openShelf(std::move(items), pinned, near, origin);
}

KivDropShelf* KivDropController::showWithFiles(const QList<QUrl>& files)
{
    QList<KivDropItem> items;
    for (const QUrl& u : files)
        if (pathExists(u))
            items << KivDropItem::make(KivDropItem::File{kivDropStandardizedFileURL(u)});
    // When none of the files exists, no empty shelf is opened.
    if (items.isEmpty())
        return nullptr;
    return openShelf(std::move(items), false, std::nullopt, std::nullopt);
}

void KivDropController::showWatched(const QUuid& folderID, const QString& folderName, const QList<QUrl>& files)
{
    QList<KivDropItem> items;
    for (const QUrl& u : files)
        if (pathExists(u))
            items << KivDropItem::make(KivDropItem::File{kivDropStandardizedFileURL(u)});
    if (items.isEmpty() || !enabled())
        return;
    // Built before the items may be moved into a new shelf below.
    const QString note = KivDropFileCheck::newFilesNote(items, folderName);
    for (KivDropShelf* s : shelves()) {
        // A folder's files join the shelf already open for it. One without a window is passed
        // over, and if none fits a new shelf is opened.
        if (s->watchedFolderID != folderID || !s->window())
            continue;
        for (const KivDropItem& i : std::as_const(items))
            s->add(i.content);
        s->window()->orderFront();
        s->flash(note, 4);
        return;
    }
    if (KivDropShelf* s = openShelf(std::move(items), false, std::nullopt, std::nullopt, folderID))
        s->flash(note, 4);
}

void KivDropController::setLastClosedFromRecent()
{
    // The recent list is kept newest first, so its head is the shelf closed last.
    if (m_recent.isEmpty())
        m_lastClosed.reset();
    else
        m_lastClosed = m_recent.first().snapshot;
}

void KivDropController::restoreRecent(const QUuid& entry)
{
    const auto it = std::find_if(m_recent.begin(), m_recent.end(), [&](const KivDropRecentShelf& r) { return r.id == entry; });
    if (it == m_recent.end())
        return;
    // Copied because erasing invalidates the iterator. The entry is dropped and saved before the
    // files are checked, so one whose files have all gone disappears from the list without opening
    // a shelf.
    const KivDropShelfSnapshot snap = it->snapshot;
    m_recent.erase(it);
    setLastClosedFromRecent();
    saveRecent();
    emit recentShelvesChanged();
    KivDropCloseToast::shared().dismiss();
    const QList<KivDropItem> items = stillPresent(snap.items);
    if (items.isEmpty())
        return;
    openShelf(items, snap.pinned, std::nullopt, QPointF(snap.originX, snap.originY));
}

void KivDropController::restoreLastClosed()
{
    if (!m_recent.isEmpty())
        restoreRecent(m_recent.first().id);
}

void KivDropController::forgetRecent(const QUuid& entry)
{
    // Removing the head changes which shelf counts as closed last, so that value is derived again
    // before saving.
    m_recent.removeIf([&](const KivDropRecentShelf& r) { return r.id == entry; });
    setLastClosedFromRecent();
    saveRecent();
    emit recentShelvesChanged();
}

void KivDropController::saveRecent() { defaults().set(key(recentShelvesKey), KivDropStoredShelves::encodeRecent(m_recent)); }

void KivDropController::savePinned()
{
    // While the feature closes its shelves, the stored pinned list stays as it was.
    if (m_keepStoredPinned)
        return;
    QList<KivDropShelfSnapshot> list;
    for (KivDropShelf* s : shelves()) {
        if (!s->pinned())
            continue;
        // A docked shelf stores the place it returns to when undocked, if known, rather than its
        // docked position. Without that or a window, 0,0 is stored.
        QPointF origin(0, 0);
        if (s->docked() && s->dockReturnOrigin())
            origin = *s->dockReturnOrigin();
        else if (s->window())
            origin = s->window()->frame().topLeft();
        list << KivDropShelfSnapshot{s->items(), origin.x(), origin.y(), s->pinned()};
    }
    defaults().set(key(pinnedShelvesKey), KivDropStoredShelves::encodePinned(list));
}

void KivDropController::shelfDidClose(KivDropShelf* shelf, std::optional<KivDropShelfSnapshot> snapshot)
{
    // Must come before savePinned, which writes the shelves still listed; otherwise a closed
    // pinned shelf would be stored again and return at the next start.
    const bool removed = m_shelves.removeOne(shelf);
    if (shelf->pinned())
        savePinned();
    // Only a shelf closed with items becomes a recent entry. The newest goes in front, so trimming
    // to the limit drops the oldest.
    if (snapshot && !snapshot->items.isEmpty()) {
        m_lastClosed = snapshot;
        KivDropRecentShelf entry;
        entry.snapshot = *snapshot;
        m_recent.prepend(entry);
        if (m_recent.size() > KivDropStoredShelves::recentLimit)
            m_recent.resize(KivDropStoredShelves::recentLimit);
        saveRecent();
        emit recentShelvesChanged();
        announceClosed(*snapshot);
    }
    NotificationCenter::defaultCenter().post(key(shelvesChangedNotification));
    emit shelvesChanged();
    // Deletion is deferred because the shelf may still be running the call that led here. The
    // removed check keeps a shelf that is no longer listed from being scheduled again.
    if (removed)
        shelf->deleteLater();
}

void KivDropController::announceClosed(const KivDropShelfSnapshot& snapshot)
{
    QPointer<KivDropController> self(this);
    // The toast may outlive the controller, hence the guarded pointer. Its action restores
    // whichever shelf is newest when it is used, not necessarily the one announced.
    KivDropCloseToast::shared().show(KivDropClosedShelf{int(snapshot.items.size()), snapshot.originX, snapshot.originY}, [self] {
        if (self)
            self->restoreLastClosed();
    });
}

void KivDropController::setEnabled(bool on)
{
    defaults().set(key(enabledKey), on);
    if (recordToolChoices)
        recordToolChoices();
    if (!on) {
        // Pinned shelves are put away, not forgotten: they come back when
        // the feature is switched on again.
        savePinned();
        // Raised after the list is saved and before the first shelf closes. Without it, each
        // closing pinned shelf would save a shorter list until none was left.
        m_keepStoredPinned = true;
        const auto open = shelves();
        for (KivDropShelf* s : open)
            s->close(false, false);
        m_shelves.clear();
        m_keepStoredPinned = false;
        // Lets restorePinnedShelves run again when the feature is switched back on.
        m_restoredPinned = false;
    }
    refreshMonitoring();
    refreshShortcut();
    if (on && !QuavelinRuntime::setupFrozen)
        restorePinnedShelves();
}

void KivDropController::syncWithServices()
{
    // Applies the present settings and setup state again. Repeating it is harmless for pinned
    // shelves, since they are restored once until the feature is switched off.
    refreshMonitoring();
    refreshShortcut();
    if (!QuavelinRuntime::setupFrozen)
        restorePinnedShelves();
}

void KivDropController::restorePinnedShelves()
{
    if (m_restoredPinned || !enabled())
        return;
    // Set before any shelf opens, so a nested or later call does not open the same shelves twice.
    // While the feature is off the flag stays unset and a later call can still restore.
    m_restoredPinned = true;
    int damaged = 0;
    const auto pinned = KivDropStoredShelves::decodePinned(defaults().dataValue(key(pinnedShelvesKey)), &damaged);
    if (damaged > 0)
        KivDropShakeLog::write(QStringLiteral("left out %1 damaged pinned shelf entries").arg(damaged));
    // Unlike a recent shelf, a pinned one comes back even when all its files have gone, as an
    // empty shelf.
    for (const KivDropShelfSnapshot& s : pinned)
        openShelf(stillPresent(s.items), true, std::nullopt, QPointF(s.originX, s.originY));
}

// ---- Hot key

bool KivDropController::isUsableShortcut(qint64 keyCode, qint64 modifiers)
{
    // The key code must fit an unsigned 32-bit number. Zero is allowed, but at least one of the
    // four modifiers is required, so the fallback pair 0 and 0 for unset values is refused.
    if (modifiers < 0 || keyCode < 0 || keyCode > 4294967295LL)
        return false;
    return (modifiers & (commandFlag | optionFlag | controlFlag | shiftFlag)) != 0;
}

void KivDropController::refreshShortcut()
{
    GlobalHotKeys& hotKeys = GlobalHotKeys::shared();
    // Stays empty unless a usable shortcut is found below, so it never describes an old setting.
    m_hotKey.reset();
    if (enabled() && defaults().boolValue(key(shortcutEnabledKey)).value_or(false)) {
        const qint64 keyCode = defaults().integerOr(key(shortcutKeyKey), 0);
        const qint64 modifiers = defaults().integerOr(key(shortcutModifiersKey), 0);
        if (isUsableShortcut(keyCode, modifiers)) {
            m_hotKey = HotKeyRegistration{keyCode, modifiers, newShelfHotKeyID};
            QPointer<KivDropController> self(this);
            m_shortcutRegistered = hotKeys.registerSlot(GlobalHotKeys::Slot::kivDropNewShelf, keyCode, modifiers, [self] {
                if (self)
                    self->newShelfFromHotKey();
            });
        } else {
            // A shortcut that is switched on but unusable reports false, and the slot is released
            // so that an earlier key does not keep working.
            hotKeys.unregister(GlobalHotKeys::Slot::kivDropNewShelf);
            m_shortcutRegistered = false;
        }
    } else {
        hotKeys.unregister(GlobalHotKeys::Slot::kivDropNewShelf);
        // A shortcut that is switched off reports true: there is nothing that failed to register.
        m_shortcutRegistered = true;
    }
    emit changed();
}

void KivDropController::newShelfFromHotKey()
{
    if (enabled())
        openShelf({}, false, std::nullopt, std::nullopt);
}

// ---- Summon gestures

void KivDropController::refreshMonitoring()
{
    DragWatcher& watcher = DragWatcher::shared();
    // Old connections go first. This method runs on every settings change, and a second connection
    // would feed each drag event to the detectors twice.
    for (const auto& c : std::as_const(m_monitors))
        disconnect(c);
    m_monitors.clear();
    if (m_monitoring)
        watcher.setWatching(false);
    m_monitoring = false;
    // Clears a press still in progress, so its timers do not run on after monitoring stops. It
    // also takes the current pasteboard count as the baseline for the next press.
    pressEnded(QStringLiteral("mouse up"));
    // Only a stored false turns the shake off; an unset value counts as on.
    if (!enabled() || defaults().boolValue(key(shakeEnabledKey)) == false)
        return;
    m_monitors << connect(&watcher, &DragWatcher::leftMouseDragged, this,
                          [this](QPointF p, std::optional<double> t) { dragged(p, t); });
    m_monitors << connect(&watcher, &DragWatcher::leftMouseUp, this, [this] { pressEnded(QStringLiteral("mouse up")); });
    watcher.setWatching(true);
    m_monitoring = true;
}

void KivDropController::dragged(QPointF p, std::optional<double> time)
{
    // Two clocks are used: the detectors get the event's own time when it has one, while the
    // release check measures silence on the queue's clock.
    const double now = MainQueue::shared().now();
    const double t = time.value_or(now);
    // There is no mouse-down signal here; the first drag event after a release starts the press.
    if (!m_pressActive)
        beginPress(now);
    m_lastDragEvent = now;
    ++m_dragEvents;
    // Remembers that the button state could be read as down during this press, which pressEnded
    // needs to believe a release found by polling.
    if (DragWatcher::shared().isLeftButtonDown())
        m_pressSawButton = true;
    // Nothing more is recorded once a shelf was summoned, or while KivDropDragState names a source
    // for the drag.
    if (!enabled() || m_shakeBegan || KivDropDragState::source())
        return;
    const qint64 level = defaults().integerValue(key(shakeSensitivityKey)).value_or(0);
    m_shake.record(p, t, level);
    // The axes are swapped, so a detector for sideways turns counts up-down ones: the point 10,300
    // is recorded as 300,10.
    m_shakeVertical.record(QPointF(p.y(), p.x()), t, level);
    m_shakeCircle.record(p, t, level);
    readyCheck();
}

void KivDropController::beginPress(double now)
{
    m_pressActive = true;
    m_pressSawButton = false;
    m_pressStarted = now;
    m_dragEvents = 0;
    m_shake = {};
    m_shakeVertical = {};
    m_shakeCircle = {};
    m_shakeBegan = false;
    startWatchdog();
    // Ends the press when no mouse-up signal arrives. The button must read as up and events must
    // have stopped for over 0.12 s: with the last event at 10.00, the check at 10.10 waits and the
    // one at 10.15 ends it.
    m_pressWatcher = MainQueue::shared().every(0.05, this, [this] {
        if (!m_pressActive)
            return;
        if (!DragWatcher::shared().isLeftButtonDown() && !previewButtonHeld && MainQueue::shared().now() - m_lastDragEvent > 0.12)
            pressEnded(QStringLiteral("button up"));
    });
}

void KivDropController::startWatchdog()
{
    m_watchdog.cancel();
    DragWatcher& watcher = DragWatcher::shared();
    m_pressStartCount = watcher.dragChangeCount();
    m_pressBaselineCount = m_dragBoardBaseline;
    // The application name and the starting window layers serve the log line only; they do not
    // decide whether a drag is real.
    const auto front = Workspace::shared().frontmostApplication();
    m_pressSource = front && !front->name.isEmpty() ? front->name : QStringLiteral("?");
    m_layersAtStart = watcher.windowLayers();
    m_newLayers.clear();
    m_realDragBy.clear();
    // With a count of 41 at the last release and 42 now, the drag began before its first event
    // arrived here, so no further proof is needed.
    if (m_pressStartCount != m_dragBoardBaseline) {
        // The drag pasteboard changed since the last release.
        m_pasteboardUpdated = true;
        m_realDragBy = QStringLiteral("pasteboard (before)");
    } else {
        m_pasteboardUpdated = false;
    }
    const quint64 start = m_pressStartCount;
    // Looks for proof every 0.2 s and stops itself once it is found. If the pasteboard had already
    // changed above, the first tick just cancels the timer.
    m_watchdog = MainQueue::shared().every(0.2, this, [this, start] {
        realDragCheck(start);
        if (m_pasteboardUpdated)
            m_watchdog.cancel();
    });
}

void KivDropController::realDragCheck(quint64 startCount)
{
    if (m_pasteboardUpdated)
        return;
    DragWatcher& watcher = DragWatcher::shared();
    // Either of two signs proves a real drag: the pasteboard count moved, or a window appeared on
    // the dragging layer. The layers are examined only while the count is unchanged.
    if (watcher.dragChangeCount() == startCount) {
        const QSet<int> layers = watcher.windowLayers();
        for (int l : layers)
            if (!m_layersAtStart.contains(l))
                m_newLayers.insert(l);
        if (layers.contains(DragWatcher::draggingLayer)) {
            m_pasteboardUpdated = true;
            m_realDragBy = QStringLiteral("drag image");
        }
    } else {
        m_pasteboardUpdated = true;
        m_realDragBy = QStringLiteral("pasteboard");
    }
    // The shake may have been completed before the proof came, so the decision is taken again now.
    if (m_pasteboardUpdated)
        readyCheck();
}

bool KivDropController::anyDetectorComplete() const
{
    return m_shake.complete || m_shakeVertical.complete || m_shakeCircle.complete;
}

void KivDropController::readyCheck()
{
    // A finished shake without proof checks at once instead of waiting for the next tick. The two
    // methods cannot call each other endlessly: this branch needs the proof missing, and
    // realDragCheck calls back only after finding it.
    if (!m_pasteboardUpdated && !m_shakeBegan && anyDetectorComplete()) {
        realDragCheck(m_pressStartCount);
        return;
    }
    if (m_shakeBegan || !m_pasteboardUpdated || !anyDetectorComplete())
        return;
    // Set before summoning, so further events in this press cannot open a second shelf; ending the
    // press clears it.
    m_shakeBegan = true;
    // A hook takes the place of both the summoning and its log entry.
    if (previewSummonHook) {
        previewSummonHook();
        return;
    }
    summon();
    const double t0 = MainQueue::shared().now();
    const double intoDrag = t0 - m_pressStarted;
    // The time into the drag is fixed now, while visibility is read 0.4 s later. A press begun at
    // 10.00 and summoned at 11.25 logs 1.25 s.
    MainQueue::shared().after(0.4, this, [this, intoDrag] {
        const KivDropShelf* newest = m_shelves.isEmpty() ? nullptr : m_shelves.last();
        const bool visible = newest && newest->window() && newest->window()->isOnScreen();
        KivDropShakeLog::write(QStringLiteral("opened shelf %1s into the drag, visible=%2")
                                   .arg(intoDrag, 0, 'f', 2)
                                   .arg(visible ? QStringLiteral("yes") : QStringLiteral("NO")));
    });
}

void KivDropController::summon()
{
    const double delay = defaults().doubleOr(key(appearDelayKey), 0);
    m_pendingSummon.cancel();
    // Delays up to 0.01 s run at once and longer ones are capped, so a stored 3 waits 1.5 s. A
    // summon still pending was cancelled above, so two cannot overlap.
    if (delay > 0.01)
        m_pendingSummon = MainQueue::shared().after(std::min(delay, 1.5), this, [this] { summonWork(); });
    else
        summonWork();
}

void KivDropController::summonWork()
{
    // Read when the work runs, so after a delay the shelf goes to where the pointer is by then.
    const QPointF pointer = DragWatcher::shared().pointerLocation();
    if (defaults().stringValue(key(shakeOpensKey)) == QLatin1String("bring")) {
        // Shelves are appended as they open, so walking backwards finds the newest one with a
        // window. If there is none, a new shelf is opened as in the other mode.
        for (auto it = m_shelves.rbegin(); it != m_shelves.rend(); ++it) {
            if (!(*it)->window())
                continue;
            (*it)->bring(pointer);
            m_shakeShelf = *it;
            return;
        }
    }
    // Remembered so that pressEnded can have it closed if nothing was dropped on it.
    m_shakeShelf = enabled() ? openShelf({}, false, pointer, std::nullopt) : nullptr;
}

void KivDropController::pressEnded(const QString& reason)
{
    DragWatcher& watcher = DragWatcher::shared();
    // Also reached without a press, from a plain click or a refresh; then nothing is logged, but
    // the state is still reset.
    if (m_pressActive) {
        KivDropShakeLog::write(
            QStringLiteral("drag ended (%1): %2s, %3 events, side turns %4, up-down turns %5, circle turns %6, real drag %7, "
                           "shelf %8 | from %9, pasteboard %10->%11 (last release %12), new window layers %13")
                .arg(reason)
                .arg(MainQueue::shared().now() - m_pressStarted, 0, 'f', 2)
                .arg(m_dragEvents)
                .arg(m_shake.peakTurns)
                .arg(m_shakeVertical.peakTurns)
                .arg(m_shakeCircle.peakTurns)
                .arg(m_pasteboardUpdated ? QStringLiteral("yes via ") + m_realDragBy : QStringLiteral("no"))
                .arg(m_shakeBegan ? QStringLiteral("opened") : QStringLiteral("no"))
                .arg(m_pressSource)
                .arg(m_pressStartCount)
                .arg(watcher.dragChangeCount())
                .arg(m_pressBaselineCount)
                .arg(joinedLayers(m_newLayers)));
    }
    // The polling timer reports "button up", which counts as a release only if the button was seen
    // down in this press. Otherwise the baseline stays put, and a pasteboard change made by the
    // running drag still shows up as new when the next event starts another press.
    const bool released = reason == QLatin1String("mouse up") || m_pressSawButton;
    if (m_shakeShelf) {
        // The member is cleared before the delayed checks begin, so a later press cannot start
        // them again for the same shelf.
        QPointer<KivDropShelf> shelf = m_shakeShelf;
        m_shakeShelf.clear();
        dismissEmpty(shelf, 0);
    }
    m_pressActive = false;
    m_shake = {};
    m_shakeVertical = {};
    m_shakeCircle = {};
    m_shakeBegan = false;
    m_pasteboardUpdated = false;
    m_watchdog.cancel();
    m_pressWatcher.cancel();
    if (released)
        m_dragBoardBaseline = watcher.dragChangeCount();
    // The drag source is kept a little longer and cleared only if no button is down by then, so a
    // press that has followed quickly keeps it.
    MainQueue::shared().after(1.2, this, [] {
        if (!DragWatcher::shared().isAnyButtonDown())
            KivDropDragState::source().clear();
    });
}

void KivDropController::dismissEmpty(QPointer<KivDropShelf> shelf, int attempt)
{
    // The first check comes after 0.45 s and up to 60 more follow at 0.5 s steps, the last about
    // 30.45 s after release. A shelf still busy then stays open.
    MainQueue::shared().after(attempt == 0 ? 0.45 : 0.5, this, [this, shelf, attempt] {
        if (!shelf || !shelf->window())
            return;
        // A shelf that received something, was pinned or was used by a drop is kept for good, so
        // no further check is scheduled.
        if (!shelf->items().isEmpty() || shelf->pinned() || shelf->usedByDrop)
            return;
        // Loading, a running job, a hovering drop, docking or an open choice only postpones the
        // closing, since items may still arrive.
        if (KivDropReceiver::loading <= 0 && !shelf->job() && !shelf->isDropTarget() && !shelf->docked() && !shelf->awaitingChoice()) {
            KivDropShakeLog::write(QStringLiteral("closed the empty shaken-up shelf"));
            shelf->close(true, false);
            return;
        }
        if (attempt < 60)
            dismissEmpty(shelf, attempt + 1);
    });
}

} // namespace quavelin
