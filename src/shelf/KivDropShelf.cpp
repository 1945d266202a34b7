/*
 * Holds one shelf's items and state and drives its window from first placing to closing. Adding,
 * removing, replacing and clearing items all end in `setItems`, which signals the change, and then
 * save the shelf if it is pinned. Presenting picks a screen, makes the window and starts a
 * repeating tick; closing cancels the timers and hands the controller an optional snapshot. While
 * the shelf is docked, the place to return to is kept apart from the window's frame, and code that
 * moves or saves the shelf has to respect that.
 */
#include "shelf/KivDropShelf.h"

#include "platform/DragWatcher.h"
#include "platform/FileManager.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/WindowServer.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropConfirmDialog.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropDispatch.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropMotion.h"
#include "shelf/KivDropPreviewTest.h"
#include "shelf/KivDropFinder.h"
#include "shelf/KivDropJobTask.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropPlacement.h"
#include "shelf/KivDropProvenance.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropTrash.h"
#include "shelf/KivDropShakeLog.h"
#include "shelf/KivDropShelfKeyMonitor.h"
#include "shelf/views/KivDropShelfView.h"
#include "ui/KivDropActionToast.h"
#include "workflows/KivDropReceiptStore.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quavelin {

namespace P = KivDropPlacement;

namespace {

QString key(const char* k) { return QString::fromLatin1(k); }

std::optional<ScreenInfo> screenForNewShelf(const QList<ScreenInfo>& screens, QPointF pointer)
{
    return P::screenForNewShelf(screens, pointer, UserDefaults::standard().stringOr(key(KivDropShelf::screenKey), QString()));
}

} // namespace

KivDropShelf::KivDropShelf(KivDropController* controller, QList<KivDropItem> items, bool pinned)
    : m_controller(controller), m_items(std::move(items)), m_pinned(pinned)
{
    // The constructor fills `m_items` directly, without `add`, so the first duplicate scan has to
    // be asked for here.
    MainQueue::shared().post(this, [this] { scanDuplicates(); });
}

// Deleting null does nothing, so this also covers a shelf that never got a window or whose window
// `close` has already let go.
KivDropShelf::~KivDropShelf() { delete m_window.data(); }

KivDropPanel* KivDropShelf::window() const { return m_window; }
KivDropController* KivDropShelf::controller() const { return m_controller; }

void KivDropShelf::setSelection(QSet<QUuid> selection)
{
    m_selection = std::move(selection);
    emit changed();
}

void KivDropShelf::setJob(std::optional<KivDropJob> job)
{
    m_job = std::move(job);
    emit changed();
}

void KivDropShelf::setShowingItems(bool showing)
{
    // Only a real change opens or closes the list.
    if (showing == m_showingItems)
        return;
    m_showingItems = showing;
    emit changed();
}

void KivDropShelf::setDocked(std::optional<KivDropDockEdge> edge, std::optional<QPointF> returnOrigin)
{
    m_docked = edge;
    m_dockReturnOrigin = returnOrigin;
    emit changed();
}

// The dialog is shared by the shelves, so a question asked for another shelf counts here too and
// holds off the empty close.
bool KivDropShelf::awaitingChoice() const
{
    const auto* dialog = KivDropConfirmDialog::shared().panel();
    return dialog && dialog->isVisible();
}

bool KivDropShelf::quickLookIsOurs() const { return m_window && m_window->quickLookShown(); }

// ---- Window and presenting

void KivDropShelf::makeWindow(double scale)
{
    // A shelf keeps its first window, and with it the scale it was made for; later calls change
    // neither.
    if (m_window)
        return;
    m_scale = scale;
    auto* panel = new KivDropPanel(this);
    const QSizeF size = P::windowSize(scale);
    auto* view = new KivDropShelfView(this, panel);
    view->setGeometry(0, 0, int(size.width()), int(size.height()));
    m_window = panel;
    panel->setFrame(QRectF(QPointF(0, 0), size));
    m_keyMonitor = new KivDropShelfKeyMonitor(this);
    // Connected after the first `setFrame`, so the provisional frame at 0,0 does not choose a side
    // for the buttons. Moves while docked or sliding are left out because the window is not at its
    // resting place then.
    connect(panel, &KivDropPanel::moved, this, [this] {
        if (!m_docked && !m_isSliding)
            updatePlacement();
    });
}

// The place comes from the first of these that applies: `origin` if a screen holds it, the point
// `near`, the configured location, and last the pointer. The window must exist before any of this,
// since its frame gives the size to place.
void KivDropShelf::present(std::optional<QPointF> near, std::optional<QPointF> origin)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QList<ScreenInfo> screens = Screens::shared().screens();
    const QString locationSetting = defaults.stringOr(key(locationKey), QStringLiteral("topRight"));
    const P::Location location = P::locationFrom(locationSetting);
    const QPointF pointer = DragWatcher::shared().pointerLocation();

    // 1-3: the screens that decide the place and the scale.
    const std::optional<ScreenInfo> originScreen = origin ? P::screenHolding(*origin, screens) : std::nullopt;
    std::optional<ScreenInfo> defaultScreen;
    if (location == P::Location::cursor)
        defaultScreen = P::screenContaining(pointer, screens);
    if (!defaultScreen)
        defaultScreen = screenForNewShelf(screens, pointer);
    // The scale follows the screen of `near`, then that of `origin`, then the default screen, and
    // has its own value for when there is no screen at all.
    std::optional<ScreenInfo> scaleScreen = near ? P::screenContaining(*near, screens) : std::nullopt;
    if (!scaleScreen)
        scaleScreen = originScreen;
    if (!scaleScreen)
        scaleScreen = defaultScreen;
    const double scale = scaleScreen ? P::displayScale(*scaleScreen) : P::noScreenScale;

    // 4-5
    makeWindow(scale);
    defaults.set(key(shelvesSeenKey), defaults.integerOr(key(shelvesSeenKey), 0) + 1);

    // 6-7: place it.
    const QSizeF size = m_window->frame().size();
    auto pointerPlacement = [&](QPointF p) {
        // The fixed 1200 by 800 area is used only when neither the point nor the scale has a
        // screen.
        QRectF v(0, 0, 1200, 800);
        if (auto s = P::screenContaining(p, screens))
            v = s->visibleFrame;
        else if (scaleScreen)
            v = scaleScreen->visibleFrame;
        m_window->setOrigin(P::pointerOrigin(p, v, size, m_scale));
    };
    if (origin && originScreen) {
        // The window is clamped to the first screen whose visible area it touches, else to the
        // main screen. Its own rectangle is the last resort, so `v` always has a value.
        QRectF v = QRectF(*origin, size);
        const QRectF windowRect(*origin, size);
        bool found = false;
        for (const ScreenInfo& s : screens)
            if (s.visibleFrame.intersects(windowRect)) {
                v = s.visibleFrame;
                found = true;
                break;
            }
        if (!found)
            if (auto m = Screens::shared().mainScreen())
                v = m->visibleFrame;
        m_window->setOrigin(P::clampedOrigin(*origin, size, v));
    } else if (near) {
        pointerPlacement(*near);
    } else if (scaleScreen && location != P::Location::cursor) {
        const QRectF v = scaleScreen->visibleFrame;
        QList<QRectF> obstacles;
        if (m_controller)
            for (KivDropShelf* other : m_controller->shelves()) {
                // Hidden and docked shelves take up no room here. The others count by their square
                // rather than the whole window, with 12 added on each side: a square 100 wide
                // blocks a strip of 124.
                if (other == this || !other->window() || !other->window()->isOnScreen() || other->docked())
                    continue;
                obstacles << P::squareFrame(other->window()->frame(), other->scale()).adjusted(-12, -12, 12, 12);
            }
        m_window->setOrigin(P::avoidOverlap(P::defaultOrigin(v, location, m_scale), v, m_scale, obstacles));
    } else {
        pointerPlacement(pointer);
    }

    // 8-10: side buttons, then on screen without taking the keyboard.
    updatePlacement();
    m_window->orderFront();
    QPointer<KivDropShelf> self(this);
    // `m_presented` turns true through the queue, after the window has been ordered front. The
    // shelf may be gone by then, hence the QPointer.
    MainQueue::shared().post([self] {
        if (!self)
            return;
        self->m_presented = true;
        emit self->changed();
    });
    // 11
    if (m_pinned && m_controller)
        m_controller->savePinned();
    m_proximity = MainQueue::shared().every(0.1, this, [this] { proximityTick(); }, 0.02);
}

void KivDropShelf::close(bool animated, bool keepForUndo)
{
    // Closing happens once. An animated close leaves the shelf alive for a while, and a second
    // call in that time must not start another teardown or report to the controller twice.
    if (m_closing)
        return;
    m_closing = true;
    m_emptyClose.cancel();
    // The job ends through its own stop path; its title stays as it was.
    if (m_jobTask)
        m_jobTask->cancel();
    m_proximity.cancel();
    m_stackStep.cancel();
    delete m_keyMonitor.data();
    // 3: the snapshot before anything is torn down.
    std::optional<KivDropShelfSnapshot> kept;
    if (keepForUndo)
        kept = snapshot();
    // 5
    setShowingItems(false);
    m_moreMenuOpen = false;
    // 6: a docked shelf goes back to where it came from first.
    if (m_docked && m_window && m_dockReturnOrigin) {
        m_window->orderOut();
        m_window->setOrigin(*m_dockReturnOrigin);
    }
    // `kept` is captured by value because the animated path runs this after `close` has returned.
    // `deleteLater` lets the panel finish an event it may still be handling, and the controller is
    // told last, so no step here follows that call.
    auto finish = [this, kept] {
        if (m_window) {
            m_window->orderOut();
            m_window->deleteLater();
            m_window.clear();
        }
        if (m_controller)
            m_controller->shelfDidClose(this, kept);
    };
    if (animated) {
        m_presented = false;
        emit changed();
        m_finish = MainQueue::shared().after(closeDelay, this, finish);
    } else {
        finish();
    }
}

// ---- Place

void KivDropShelf::updatePlacement()
{
    if (!m_window)
        return;
    const QList<ScreenInfo> screens = Screens::shared().screens();
    const QRectF square = P::squareFrame(m_window->frame(), m_scale);
    // The centre of the square decides which screen counts, so a window lying across two screens
    // belongs to the one with the middle of its square. The window's corner and the main screen
    // are fallbacks.
    std::optional<ScreenInfo> screen = P::screenContaining(square.center(), screens);
    if (!screen)
        screen = P::screenHolding(m_window->frame().topLeft(), screens);
    if (!screen)
        screen = Screens::shared().mainScreen();
    if (!screen)
        return;
    const bool left = P::sideOnLeft(square, screen->visibleFrame, m_scale, m_sideOnLeft, previewForceLeft);
    // Signals only when the side flips, as this runs again and again while the window moves.
    if (left != m_sideOnLeft) {
        m_sideOnLeft = left;
        emit changed();
    }
}

void KivDropShelf::windowMoved()
{
    // A docked frame lies partly off the screen, so it must neither choose the side nor be saved
    // as the shelf's place.
    if (m_docked || m_isSliding)
        return;
    updatePlacement();
    saveIfPinned();
}

void KivDropShelf::bring(QPointF point)
{
    if (!m_window)
        return;
    const QList<ScreenInfo> screens = Screens::shared().screens();
    // The screen under the point comes first, then the one holding the window, then the main
    // screen; the window's own frame is used if there is none.
    QRectF v = m_window->frame();
    if (auto s = P::screenContaining(point, screens))
        v = s->visibleFrame;
    else if (auto w = P::screenHolding(m_window->frame().topLeft(), screens))
        v = w->visibleFrame;
    else if (auto m = Screens::shared().mainScreen())
        v = m->visibleFrame;
    const QPointF origin = P::bringOrigin(point, v, m_scale);
    if (m_docked) {
        // Undocking slides it back to where it is wanted now.
        m_dockReturnOrigin = origin;
        // Has to be cleared before `windowMoved`, which returns at once while the shelf is docked
        // and would then skip both the side and the save.
        m_docked.reset();
        m_window->setOrigin(origin);
        windowMoved();
        return;
    }
    setShowingItems(false);
    m_moreMenuOpen = false;
    m_window->setOrigin(origin);
    windowMoved();
}

void KivDropShelf::rescueIfOffscreen()
{
    // A docked square is off the screen on purpose, so the shelf is first put back to its return
    // place and only that place is tested below.
    if (m_docked && m_dockReturnOrigin && m_window) {
        m_docked.reset();
        m_window->setOrigin(*m_dockReturnOrigin);
    }
    if (!m_window)
        return;
    const QList<ScreenInfo> screens = Screens::shared().screens();
    // A visible centre is enough; a shelf that merely hangs over an edge stays where it is.
    if (P::screenContaining(P::squareFrame(m_window->frame(), m_scale).center(), screens))
        return;
    const auto screen = screenForNewShelf(screens, DragWatcher::shared().pointerLocation());
    if (!screen)
        return;
    // The cursor setting names no fixed spot on a screen, so a rescued shelf goes to the top right
    // instead.
    P::Location location = P::locationFrom(UserDefaults::standard().stringOr(key(locationKey), QString()));
    if (location == P::Location::cursor)
        location = P::Location::topRight;
    m_window->setOrigin(P::defaultOrigin(screen->visibleFrame, location, m_scale));
    windowMoved();
}

// ---- Items

void KivDropShelf::setItems(QList<KivDropItem> items)
{
    m_items = std::move(items);
    emit itemsChanged();
    emit changed();
}

void KivDropShelf::saveIfPinned()
{
    if (m_pinned && m_controller)
        m_controller->savePinned();
}

void KivDropShelf::add(const KivDropItem::Content& content)
{
    QList<KivDropItem> items = m_items;
    if (const auto* f = std::get_if<KivDropItem::File>(&content)) {
        // A file URL that is not local is dropped without a message, unlike a local file that no
        // longer exists.
        if (!f->url.isLocalFile())
            return;
        const QString path = kivDropFilePath(f->url);
        const QFileInfo info(path);
        if (!info.exists()) {
            flash(QStringLiteral("That file is no longer available."));
            return;
        }
        // Folders are stored with a trailing slash.
        const QUrl url = kivDropStandardizedFileURL(f->url);
        // Compared in the standardized form, the one stored on the shelf, so a folder given
        // without its trailing slash still matches the item already there.
        for (const KivDropItem& i : std::as_const(m_items))
            if (i.fileURL() == url)
                return;
        // At shift 0 `stackOrder` gives the items as stored, with the new file last.
        m_stackShift = 0;
        items << KivDropItem::make(KivDropItem::File{url});
    } else if (const auto* l = std::get_if<KivDropItem::Link>(&content)) {
        for (const KivDropItem& i : std::as_const(m_items))
            if (i.content == content)
                return;
        items << KivDropItem::make(*l);
    } else {
        // Blank text is refused, but other text is stored untrimmed. Unlike files and links, the
        // same text can be on the shelf more than once.
        const QString& text = std::get<KivDropItem::Text>(content).text;
        if (text.trimmed().isEmpty())
            return;
        items << KivDropItem::make(content);
    }
    setItems(std::move(items));
    KivDropHaptics::cue(HapticPattern::alignment);
    scanDuplicates();
    saveIfPinned();
}

void KivDropShelf::setMessage(std::optional<QString> text)
{
    m_message = std::move(text);
    emit messageChanged();
    emit changed();
}

void KivDropShelf::flash(const QString& text, double seconds)
{
    // Without this, the timer of an earlier message would clear the new one too soon. A 7 second
    // message followed after 5 seconds by one of 3.5 would take the second away after only 2.
    m_messageClear.cancel();
    setMessage(text);
    m_messageClear = MainQueue::shared().after(seconds, this, [this] { setMessage(std::nullopt); });
}

void KivDropShelf::remove(const QSet<QUuid>& ids, bool closeWhenEmpty)
{
    m_stackShift = 0;
    QList<KivDropItem> kept;
    for (const KivDropItem& i : std::as_const(m_items))
        if (!ids.contains(i.id))
            kept << i;
    // Removed ids leave the selection as well, so it does not go on naming items that are gone.
    m_selection.subtract(ids);
    setItems(std::move(kept));
    scanDuplicates();
    // Tests the list as it now is, so a call that removes nothing from an empty shelf starts the
    // close timer too.
    if (m_items.isEmpty()) {
        setShowingItems(false);
        if (closeWhenEmpty)
            scheduleEmptyClose();
    }
    saveIfPinned();
}

void KivDropShelf::replaceFile(const QUuid& id, const QUrl& url) { replaceFiles({{id, url}}); }

// Takes a whole batch so that many moved files cause one change signal and one save. Ids that are
// not on the shelf or do not belong to a file are skipped, and if none match, nothing is signalled
// or saved.
void KivDropShelf::replaceFiles(const QHash<QUuid, QUrl>& moves)
{
    if (moves.isEmpty())
        return;
    QList<KivDropItem> items = m_items;
    bool changed = false;
    for (KivDropItem& i : items) {
        const auto it = moves.constFind(i.id);
        if (it == moves.constEnd() || !i.isFile())
            continue;
        // Folders are kept with a trailing slash, as `add` keeps them.
        i.content = KivDropItem::File{kivDropStandardizedFileURL(*it)};
        changed = true;
    }
    if (!changed)
        return;
    setItems(std::move(items));
    saveIfPinned();
}

void KivDropShelf::clear()
{
    m_stackShift = 0;
    // Reset before `setItems`, so whoever reacts to its signals already finds the selection,
    // duplicates and message empty.
    m_selection.clear();
    m_duplicates.clear();
    m_message.reset();
    setItems({});
    setShowingItems(false);
    saveIfPinned();
    scheduleEmptyClose();
}

// Gives the selected items in shelf order, or the whole shelf when none is selected. The result is
// therefore empty only for an empty shelf, and a selection of ids no longer present also means
// everything.
QList<KivDropItem> KivDropShelf::targetItems() const
{
    QList<KivDropItem> selected;
    for (const KivDropItem& i : m_items)
        if (m_selection.contains(i.id))
            selected << i;
    return selected.isEmpty() ? m_items : selected;
}

QList<KivDropItem> KivDropShelf::stackOrder() const
{
    const qsizetype n = m_items.size();
    if (n < 2)
        return m_items;
    // `%` keeps the sign in C++, so n is added to bring a negative shift into 0 to n - 1. With
    // items A, B, C a shift of 1 gives C, A, B, and a shift of -1 gives k = 2 and B, C, A.
    const qsizetype k = ((m_stackShift % n) + n) % n;
    return m_items.mid(n - k) + m_items.mid(0, n - k);
}

void KivDropShelf::scanDuplicates()
{
    // Each scan takes a new number. A result whose number is no longer the latest describes an
    // older list and is thrown away, whatever order the scans finish in.
    const int generation = ++m_duplicateScanGeneration;
    // The worker thread gets its own copy, because `m_items` may change while it runs.
    const QList<KivDropItem> copy = m_items;
    auto* watcher = new QFutureWatcher<QSet<QUuid>>(this);
    connect(watcher, &QFutureWatcher<QSet<QUuid>>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_duplicateScanGeneration)
            return;
        m_duplicates = watcher->result();
        emit duplicatesChanged();
        emit changed();
    });
    // The future is set after the connection, so a scan that finishes at once is still noticed.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [copy] { return KivDropProvenance::duplicates(copy); }));
}

QList<QUrl> KivDropShelf::files() const
{
    QList<QUrl> out;
    for (const KivDropItem& i : m_items)
        if (auto u = i.fileURL())
            out << *u;
    return out;
}

void KivDropShelf::toggleQuickLook()
{
    if (files().isEmpty() || !m_window) {
        flash(QStringLiteral("Quick Look shows files on this shelf."));
        return;
    }
    QList<QUrl> urls;
    for (const KivDropItem& i : targetItems())
        if (auto u = i.fileURL())
            urls << *u;
    // A selection of links and texts alone has no files to show, so all the shelf's files are
    // shown instead.
    if (urls.isEmpty())
        urls = files();
    m_window->quickLookURLs = urls;
    m_window->toggleQuickLook();
}

void KivDropShelf::revealAllInFinder(bool confirmed)
{
    const QList<QUrl> urls = files();
    if (urls.isEmpty()) {
        flash(QStringLiteral("Show in Finder works with files."));
        return;
    }
    // Up to five files open at once; from six on the dialog asks first, and its action calls this
    // method again with `confirmed` set.
    if (urls.size() < 6 || confirmed) {
        if (previewRevealHook)
            previewRevealHook(urls);
        else
            KivDropFinder::reveal(urls, true);
        return;
    }
    KivDropConfirmDialog::Request r;
    r.near = this;
    r.icon = QStringLiteral("folder.fill");
    r.title = QStringLiteral("Open %1 Finder windows?").arg(urls.size());
    r.message = QStringLiteral("Each file opens in its own Finder window, already selected.");
    r.confirmTitle = QStringLiteral("Open Finder Windows");
    r.confirmIcon = QStringLiteral("folder.fill");
    r.confirmHelp = QStringLiteral("Open each file in its own Finder window.");
    r.cancelTitle = QStringLiteral("Cancel");
    r.cancelHelp = QStringLiteral("Don't open any Finder windows.");
    QPointer<KivDropShelf> self(this);
    r.action = [self] {
        if (self)
            self->revealAllInFinder(true);
    };
    KivDropConfirmDialog::shared().show(std::move(r));
}

void KivDropShelf::dropOnBar(const QList<KivDropItem::Content>& contents, const QString& page)
{
    if (contents.isEmpty()) {
        flash(QStringLiteral("That couldn't be added."));
        return;
    }
    usedByDrop = true;
    // Read before the adding starts, as the list is no longer empty afterwards. On a shelf that
    // was empty no selection is needed: `targetItems` then means all of it.
    const bool wasEmpty = m_items.isEmpty();
    for (const KivDropItem::Content& c : contents)
        add(c);
    QSet<QString> droppedPaths;
    for (const KivDropItem::Content& c : contents)
        if (const auto* f = std::get_if<KivDropItem::File>(&c))
            droppedPaths.insert(kivDropFilePath(f->url));
    // Matches the shelf against what was dropped, not against what was added. `add` skips files
    // and links already present, and those should be selected for the chosen action as well.
    QSet<QUuid> matched;
    for (const KivDropItem& i : std::as_const(m_items)) {
        if (auto u = i.fileURL()) {
            if (droppedPaths.contains(kivDropFilePath(*u)))
                matched.insert(i.id);
        } else if (contents.contains(i.content)) {
            matched.insert(i.id);
        }
    }
    if (!wasEmpty && !matched.isEmpty())
        setSelection(matched);
    // Set before the menu opens, so the signal from `showMoreMenu` finds the page in place.
    m_menuStartPage = page;
    showMoreMenu();
}

void KivDropShelf::showMoreMenu()
{
    m_moreMenuOpen = true;
    emit changed();
}

void KivDropShelf::setMenuStartPage(std::optional<QString> page)
{
    m_menuStartPage = std::move(page);
    emit changed();
}

// ---- Actions and jobs

void KivDropShelf::moveToTrash(const QList<QUrl>& urls) { KivDropTrash::moveToTrash(*this, urls); }

KivDropJobTask* KivDropShelf::jobTask() const { return m_jobTask; }

void KivDropShelf::runJob(KivDropJobRequest request)
{
    // One job at a time: a second request is refused with a message, not queued.
    if (m_job) {
        flash(QString::fromUtf8(busyMessage));
        return;
    }
    const qsizetype n = request.inputs.size();
    // Only two or more inputs get a fraction, starting at 0; with a single one the progress has no
    // value.
    const std::optional<double> fraction = n >= 2 ? std::optional(0.0) : std::nullopt;
    setJob(KivDropJob{request.title, fraction});
    QPointer<KivDropShelf> self(this);
    KivDropActionToast::shared().showProgress(
        request.title, request.subject(), fraction, window(),
        [self] {
            if (self)
                self->cancelJob();
        },
        QString::fromUtf8(KivDropJobTask::cancelHelp), false);
    // The request is moved away here, so the title and subject for the toast have to be read
    // above.
    auto* task = new KivDropJobTask(this, std::move(request));
    // Stored before `start`, so that a task ending inside that call is still recognised by
    // `jobDidEnd`.
    m_jobTask = task;
    task->start();
}

void KivDropShelf::cancelJob()
{
    if (!m_jobTask)
        return;
    m_jobTask->cancel();
    // If cancelling has already ended the job, `jobDidEnd` has cleared `m_job`. Setting it again
    // would leave the shelf busy with a job that no longer exists, and `runJob` would refuse the
    // next ones.
    if (m_job)
        setJob(KivDropJob{QStringLiteral("Stopping…"), m_job->progress});
}

void KivDropShelf::jobDidEnd(KivDropJobTask* task)
{
    if (m_jobTask == task)
        m_jobTask.clear();
    setJob(std::nullopt);
}

std::function<void()> KivDropShelf::receiptOpener()
{
    // The setting is optional, and a missing value does not equal false, so receipts count as on
    // until they are switched off. An empty function tells the caller there is nothing to open.
    if (UserDefaults::standard().boolValue(QString::fromLatin1(KivDropReceiptStore::enabledKey)) == false)
        return {};
    QPointer<KivDropShelf> self(this);
    return [self] {
        if (!self)
            return;
        self->setMenuStartPage(QStringLiteral("receipts"));
        if (!self->isMoreMenuOpen())
            self->showMoreMenu();
    };
}

void KivDropShelf::copyToPasteboard()
{
    const QList<KivDropItem> targets = targetItems();
    // Nothing to copy leaves what the user copied before where it is.
    if (targets.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QList<QUrl> urls;
    QStringList texts;
    for (const KivDropItem& i : targets) {
        if (i.isText())
            texts << std::get<KivDropItem::Text>(i.content).text;
        else
            urls << i.pasteboardValue().toUrl();
    }
    // A mixed selection fills both forms, URLs and text, with texts joined by newlines; the
    // receiving program takes the one it can use. The clipboard becomes the owner of the data.
    auto* data = new QMimeData;
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!texts.isEmpty())
        data->setText(texts.join(QLatin1Char('\n')));
    clipboard->setMimeData(data);
    flash(targets.size() == 1 ? QStringLiteral("Copied.") : QStringLiteral("Copied %1 items.").arg(targets.size()));
}

void KivDropShelf::pasteFromPasteboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // URLs come before image and text because one copy can offer several forms at once, and only
    // the first that works is added.
    if (data && data->hasUrls() && !data->urls().isEmpty()) {
        for (const QUrl& u : data->urls()) {
            if (u.isLocalFile())
                add(KivDropItem::File{u});
            else
                add(KivDropItem::Link{u});
        }
        return;
    }
    if (data && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // An empty image or a failed save does not end the paste; any text that came along is
        // tried next.
        if (!image.isNull()) {
            const QUrl target = KivDropCache::newURL(QStringLiteral("Image.png"));
            if (image.save(target.toLocalFile(), "PNG")) {
                add(KivDropItem::File{target});
                return;
            }
        }
    }
    if (data && data->hasText()) {
        add(KivDropItem::Text{data->text()});
        return;
    }
    flash(QStringLiteral("Nothing to paste."));
}

void KivDropShelf::togglePinned()
{
    m_pinned = !m_pinned;
    emit changed();
    // Called directly because `saveIfPinned` would do nothing after unpinning, and that change has
    // to be saved too.
    if (m_controller)
        m_controller->savePinned();
    flash(m_pinned ? QStringLiteral("Pinned. This shelf stays, even after a restart.") : QStringLiteral("Unpinned."));
}

KivDropShelfSnapshot KivDropShelf::snapshot() const
{
    QPointF origin(0, 0);
    // A docked shelf reports the place it would return to, not its position at the edge. Without a
    // window the origin stays 0,0.
    if (m_docked && m_dockReturnOrigin)
        origin = *m_dockReturnOrigin;
    else if (m_window)
        origin = m_window->frame().topLeft();
    return {m_items, origin.x(), origin.y(), m_pinned};
}

void KivDropShelf::scheduleEmptyClose()
{
    // Cancelling first keeps a single timer pending and restarts the full wait. A timeout of 0 or
    // less turns the automatic close off, and a pinned shelf gets no timer.
    m_emptyClose.cancel();
    const double timeout = UserDefaults::standard().doubleOr(key(emptyTimeoutKey), 15);
    if (timeout <= 0 || m_pinned)
        return;
    m_emptyClose = MainQueue::shared().after(timeout, this, [this] { emptyCloseFired(); });
}

void KivDropShelf::emptyCloseFired()
{
    // `add` does not stop the timer, so a shelf that has been filled or pinned in the meantime is
    // spared here.
    if (!m_window || !m_items.isEmpty() || m_pinned)
        return;
    // While a drop, a job, a load or an open question is under way, the close waits another full
    // timeout instead of being dropped.
    if (m_isDropTarget || m_job || KivDropReceiver::loading > 0 || awaitingChoice()) {
        scheduleEmptyClose();
        return;
    }
    // No snapshot is kept, as an empty shelf has nothing to bring back.
    close(true, false);
}

} // namespace quavelin

namespace quavelin {

// ---- Drop state

void KivDropShelf::setDropTarget(bool on)
{
    if (on == m_isDropTarget)
        return;
    m_isDropTarget = on;
    emit changed();
}

void KivDropShelf::setDraggedKinds(KivDropKinds kinds)
{
    m_draggedKinds = std::move(kinds);
    emit changed();
}

void KivDropShelf::setHoveredTile(std::optional<KivDropAction> tile)
{
    if (tile == m_hoveredTile)
        return;
    m_hoveredTile = tile;
    emit changed();
}

void KivDropShelf::setCornerApproach(bool on)
{
    if (on == m_cornerApproach)
        return;
    m_cornerApproach = on;
    emit changed();
}

void KivDropShelf::setDraggingShelf(bool on)
{
    if (on == m_draggingShelf)
        return;
    m_draggingShelf = on;
    emit changed();
}

void KivDropShelf::setStackPressed(bool on)
{
    if (on == m_stackPressed)
        return;
    m_stackPressed = on;
    emit changed();
}

void KivDropShelf::hideMoreMenu()
{
    if (!m_moreMenuOpen)
        return;
    m_moreMenuOpen = false;
    emit changed();
}

void KivDropShelf::toggleItems()
{
    if (m_items.isEmpty())
        return;
    hideMoreMenu();
    setShowingItems(!m_showingItems);
}

// ---- Actions

void KivDropShelf::perform(KivDropAction action, const QList<KivDropItem::Content>& contents)
{
    // Adding goes to the dispatcher even when the hook is set; the hook takes the other actions.
    if (runActionJob && action != KivDropAction::add) {
        runActionJob(*this, action, contents);
        return;
    }
    KivDropDispatch::perform(*this, action, contents);
}

void KivDropShelf::showArchiveDialog(const QList<KivDropItem::Content>& contents, bool startLocked)
{
    QStringList files;
    for (const QUrl& u : kivDropFileURLs(contents))
        files << kivDropFilePath(u);
    if (files.isEmpty()) {
        flash(QStringLiteral("Archives work with files."));
        return;
    }
    if (presentArchiveDialog)
        presentArchiveDialog(files, startLocked);
}

// ---- Drag cues and drag-out

void KivDropShelf::dragEnteredShelf() { KivDropHaptics::cue(HapticPattern::levelChange); }

void KivDropShelf::tileChanged() { KivDropHaptics::cue(HapticPattern::alignment); }

void KivDropShelf::dragOutEnded(bool success, bool carriedEverything)
{
    // The flag covers a single drag. It is cleared here, or the next drag to another program would
    // be ignored as well.
    if (ownDropHandled) {
        ownDropHandled = false;
        return;
    }
    if (!success)
        return;
    const double now = MainQueue::shared().now();
    for (const KivDropItem& i : std::as_const(KivDropDragState::items()))
        m_draggedOutAt.insert(i.id, now);
    // A target that moved the files took them off the shelf.
    QSet<QUuid> gone;
    // A file missing from its path counts as moved by the target, so its item goes; links and
    // texts have no path to test and stay.
    for (const KivDropItem& i : std::as_const(m_items))
        if (const auto u = i.fileURL(); u && !QFileInfo::exists(u->toLocalFile()))
            gone.insert(i.id);
    // The empty close is not scheduled here, since the automatic close below makes its own
    // decision.
    if (!gone.isEmpty())
        remove(gone, false);
    // Off unless the setting is there and true. It then closes an unpinned shelf that is empty, or
    // one whose whole content was dragged out even though the files still exist.
    if (UserDefaults::standard().boolValue(QStringLiteral("quavelinKivDropAutoClose")).value_or(false) && !m_pinned
        && (m_items.isEmpty() || carriedEverything))
        close(true, false);
}

// ---- Focus

void KivDropShelf::hoverFocus(bool on)
{
    if (!m_window || KivDropPreviewTest::running())
        return;
    if (on) {
        // Taking the keyboard in the middle of a drag makes the source give the drag up.
        if (m_tookKeyboard || m_isDropTarget || DragWatcher::shared().isAnyButtonDown())
            return;
        const auto active = WindowServer::shared().activeWindow();
        // If this window was already active there is nobody to give the keyboard back to, so no
        // return window is kept.
        m_focusReturn = active && *active != quint64(m_window->winId()) ? active : std::nullopt;
        m_tookKeyboard = true;
        m_window->makeKey();
        return;
    }
    // Only a keyboard taken by hovering is given back; focus gained in another way stays when the
    // pointer leaves.
    if (!m_tookKeyboard)
        return;
    m_tookKeyboard = false;
    m_window->resignKey();
    if (m_focusReturn)
        WindowServer::shared().activate(*m_focusReturn);
    m_focusReturn.reset();
}

// ---- Delete, dock and the square

void KivDropShelf::askDelete(const QList<KivDropItem>& items, bool, std::optional<QPointF>)
{
    QSet<QUuid> ids;
    QList<KivDropItem> fileItems;
    for (const KivDropItem& i : items) {
        ids.insert(i.id);
        if (i.isFile())
            fileItems << i;
    }
    if (ids.isEmpty())
        return;
    // Links and texts can go without a question, because no file on disk is touched.
    if (fileItems.isEmpty()) {
        remove(ids, true);
        return;
    }
    KivDropConfirmDialog::Request r;
    r.near = this;
    r.icon = QStringLiteral("trash.fill");
    r.title = fileItems.size() == 1 ? QStringLiteral("Move \u201C%1\u201D to the Trash?").arg(fileItems.first().title())
                                    : QStringLiteral("Move %1 files to the Trash?").arg(fileItems.size());
    r.message = QStringLiteral("You can put them back from the Trash.");
    r.confirmTitle = QStringLiteral("Move to Trash");
    r.confirmIcon = QStringLiteral("trash.fill");
    r.confirmHelp = QStringLiteral("Move the files to the Trash and take them off the shelf.");
    r.destructive = true;
    r.cancelHelp = QStringLiteral("Keep the files and the items.");
    QPointer<KivDropShelf> self(this);
    // The ids and files are copied into the action, so the answer applies to the items the
    // question was about even if the selection has changed by then.
    r.action = [self, ids, fileItems] {
        if (!self)
            return;
        // Links and texts just leave the shelf; files go through Move to Trash,
        // whose toast can put them back. Files that stay are reported there.
        QSet<QUuid> others = ids;
        QList<QUrl> files;
        for (const KivDropItem& i : fileItems) {
            others.remove(i.id);
            files << *i.fileURL();
        }
        self->remove(others, true);
        self->moveToTrash(files);
    };
    KivDropConfirmDialog::shared().show(std::move(r));
}

bool KivDropShelf::deleteKeyDown(const KivDropKey& key, bool)
{
    if (key.code != KivDropKey::deleteKey && key.code != KivDropKey::forwardDelete)
        return false;
    // With no selection this is the whole shelf, so the key then asks about every item. On an
    // empty shelf the key is reported as not handled.
    const QList<KivDropItem> targets = targetItems();
    if (targets.isEmpty())
        return false;
    askDelete(targets, true, std::nullopt);
    return true;
}

bool KivDropShelf::deleteKeyUp() { return false; }

QRectF KivDropShelf::squareFrame(const QRectF& windowFrame) const { return P::squareFrame(windowFrame, m_scale); }

void KivDropShelf::dock()
{
    if (!m_window || m_docked)
        return;
    const QRectF frame = m_window->frame();
    const QRectF square = squareFrame(frame);
    const QList<ScreenInfo> screens = Screens::shared().screens();
    std::optional<ScreenInfo> screen = P::screenContaining(square.center(), screens);
    if (!screen)
        screen = Screens::shared().mainScreen();
    if (!screen)
        return;
    const QRectF v = screen->visibleFrame;
    const bool left = square.center().x() < v.center().x();
    // A strip of the square stays at the edge to bring it back by.
    const double strip = 28 * m_scale;
    // At scale 1, with a square 200 wide on an area from 0 to 1440, docking left puts the square
    // at -172 and docking right at 1412, so 28 points stay visible either way.
    const double squareX = left ? v.left() - square.width() + strip : v.right() - strip;
    // The square lies inside a larger window, so the window moves by the same distance as the
    // square. With the window at 300, the square at 350 and a goal of -172, the window goes to
    // -222. The height stays.
    const QPointF origin(frame.x() + (squareX - square.x()), frame.y());
    setShowingItems(false);
    hideMoreMenu();
    // The docked state comes before the move, because the window's `moved` handler would otherwise
    // choose a side for the buttons from the position at the edge.
    setDocked(left ? KivDropDockEdge::left : KivDropDockEdge::right, frame.topLeft());
    m_window->setOrigin(origin);
    saveIfPinned();
}

void KivDropShelf::undock(bool)
{
    if (!m_docked)
        return;
    // Copied first, as the next line clears the stored place. The docked state must in turn be
    // gone before `windowMoved`, or that would return without updating the side or saving.
    const std::optional<QPointF> back = m_dockReturnOrigin;
    setDocked(std::nullopt, std::nullopt);
    if (m_window && back)
        m_window->setOrigin(*back);
    windowMoved();
}

} // namespace quavelin
