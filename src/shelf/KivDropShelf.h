#pragma once

#include "platform/MainQueue.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropFileCheck.h"
#include "shelf/KivDropItem.h"
#include "shelf/KivDropJob.h"
#include "shelf/KivDropKind.h"
#include "shelf/KivDropShelfSnapshot.h"
#include "ui/KivTheme.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace quavelin {

class KivDropController;
class KivDropJobTask;
class KivDropPanel;
class KivDropShelfKeyMonitor;

enum class KivDropDockEdge { left, right };

// A key press as the shelf reads it: the Mac key code of the key, its
// characters ignoring modifiers, and whether Command (Control or Super here) is held.
struct KivDropKey {
    static constexpr int deleteKey = 51, forwardDelete = 117, escape = 53, space = 49;
    static constexpr int left = 123, right = 124, down = 125, up = 126;
    int code = -1;
    QString characters;
    bool command = false;
};

// One scroll event over the square: a trackpad's precise deltas with their
// phase, or a mouse wheel's notches.
struct KivDropScroll {
    enum class Phase { none, mayBegin, began, changed, ended, cancelled };
    bool precise = false;
    Phase phase = Phase::none;
    bool momentum = false;
    bool inverted = false; // natural scrolling
    double dx = 0;
    double dy = 0;
};

// One open shelf: its items, selection and message line, its floating
// window and its place on screen. Main thread only.
class KivDropShelf : public QObject {
    Q_OBJECT
public:
    static constexpr const char* locationKey = "quavelinKivDropLocation";
    static constexpr const char* screenKey = "quavelinKivDropScreen";
    static constexpr const char* shelvesSeenKey = "quavelinKivDropShelvesSeen";
    static constexpr const char* emptyTimeoutKey = "quavelinKivDropEmptyTimeout";
    static constexpr const char* hapticsKey = "quavelinKivDropHaptics";
    // The exit animation runs this long before the window goes.
    static constexpr double closeDelay = 0.36;
    static constexpr double flashSeconds = 3.5;

    KivDropShelf(KivDropController* controller, QList<KivDropItem> items, bool pinned);
    ~KivDropShelf() override;

    const QUuid id = QUuid::createUuid();

    // ---- State the views observe
    const QList<KivDropItem>& items() const { return m_items; }
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(QSet<QUuid> selection);
    std::optional<QString> message() const { return m_message; }
    std::optional<KivDropJob> job() const { return m_job; }
    void setJob(std::optional<KivDropJob> job);
    bool presented() const { return m_presented; }
    bool showingItems() const { return m_showingItems; }
    void setShowingItems(bool showing);
    bool pinned() const { return m_pinned; }
    double scale() const { return m_scale; }
    int stackShift() const { return m_stackShift; }
    void setStackShift(int shift) { m_stackShift = shift; }
    const QSet<QUuid>& duplicateItemIDs() const { return m_duplicates; }
    bool sideOnLeft() const { return m_sideOnLeft; }
    std::optional<QString> menuStartPage() const { return m_menuStartPage; }
    bool isDropTarget() const { return m_isDropTarget; }
    void setDropTarget(bool on);
    // What the drag over the square carries; kept after it leaves.
    const KivDropKinds& draggedKinds() const { return m_draggedKinds; }
    void setDraggedKinds(KivDropKinds kinds);
    std::optional<KivDropAction> hoveredTile() const { return m_hoveredTile; }
    void setHoveredTile(std::optional<KivDropAction> tile);
    bool cornerApproach() const { return m_cornerApproach; }
    void setCornerApproach(bool on);
    // A drag of this shelf's own items was taken by a corner action.
    bool ownDropHandled = false;
    std::optional<KivDropDockEdge> docked() const { return m_docked; }
    std::optional<QPointF> dockReturnOrigin() const { return m_dockReturnOrigin; }
    // A docked shelf and where it goes back to; set by docking.
    void setDocked(std::optional<KivDropDockEdge> edge, std::optional<QPointF> returnOrigin);
    bool isSliding() const { return m_isSliding; }
    bool draggingShelf() const { return m_draggingShelf; }
    void setDraggingShelf(bool on);
    double lastNear = 0;

    // ---- Preview stack and keyboard
    bool stackPressed() const { return m_stackPressed; }
    void setStackPressed(bool on);
    std::optional<QUuid> swipeCard() const { return m_swipeCard; }
    double swipeOffset() const { return m_swipeOffset; }
    std::optional<QUuid> flyingCard() const { return m_flyingCard; }
    double flyDirection() const { return m_flyDirection; }
    // The curve the latest change of the stack's state moves with.
    KivTheme::Curve stackCurve() const { return m_stackCurve; }
    std::optional<QUuid> keyboardFocus() const { return m_keyboardFocus; }
    std::optional<QUuid> autoSelected;
    std::optional<QUuid> watchedFolderID;
    bool usedByDrop = false;
    std::optional<bool> previewForceLeft;
    std::function<void(const QList<QUrl>&)> previewRevealHook;

    KivDropPanel* window() const;
    KivDropController* controller() const;

    // A side picker, a flyout or one of the shelf dialogs waits for the user.
    bool awaitingChoice() const;
    bool isMoreMenuOpen() const { return m_moreMenuOpen; }
    bool quickLookIsOurs() const;

    // ---- Life
    void present(std::optional<QPointF> near, std::optional<QPointF> origin);
    void close(bool animated, bool keepForUndo);

    // ---- Place
    void updatePlacement();
    void windowMoved();
    void bring(QPointF point);
    void rescueIfOffscreen();

    // ---- Items
    void add(const KivDropItem::Content& content);
    void flash(const QString& text, double seconds = flashSeconds);
    void remove(const QSet<QUuid>& ids, bool closeWhenEmpty);
    // Points the file item at its file's new place.
    void replaceFile(const QUuid& id, const QUrl& url);
    // Several at once, with one change and one save.
    void replaceFiles(const QHash<QUuid, QUrl>& moves);
    void clear();
    QList<KivDropItem> targetItems() const;
    QList<KivDropItem> stackOrder() const;
    void scanDuplicates();
    void toggleQuickLook();
    QList<QUrl> files() const;
    void revealAllInFinder(bool confirmed);
    void dropOnBar(const QList<KivDropItem::Content>& contents, const QString& page);
    void copyToPasteboard();
    void pasteFromPasteboard();
    void togglePinned();
    KivDropShelfSnapshot snapshot() const;
    void scheduleEmptyClose();
    void showMoreMenu();
    void hideMoreMenu();
    void setMenuStartPage(std::optional<QString> page);
    // Opens or closes the item list; nothing while the shelf is empty.
    void toggleItems();

    // ---- Keyboard and stack
    bool handleKey(const KivDropKey& key, bool inList);
    bool moveSelection(int keyCode);
    void stackScrolled(const KivDropScroll& scroll);
    void finishSwipe();
    void cycleStack(bool forward, double direction);

    // ---- Focus
    // While hovered the shelf takes the keyboard; afterwards it goes back to whoever had it.
    void hoverFocus(bool on);

    // ---- Delete, dock and the square
    void askDelete(const QList<KivDropItem>& items, bool includeShelf, std::optional<QPointF> anchor);
    bool deleteKeyDown(const KivDropKey& key, bool inList);
    bool deleteKeyUp();
    void dock();
    void undock(bool animated);
    QRectF squareFrame(const QRectF& windowFrame) const;

    // ---- Actions
    // Runs one action on contents (the selection, all items or a drop):
    // its job, launcher or hand-off, or a line on the shelf saying why not.
    void perform(KivDropAction action, const QList<KivDropItem::Content>& contents);
    // The archive dialog for the files among the contents.
    void showArchiveDialog(const QList<KivDropItem::Content>& contents, bool startLocked);
    // Set by tests that watch which action and contents reach the shelf
    // instead of running them.
    static inline std::function<void(KivDropShelf& shelf, KivDropAction action, const QList<KivDropItem::Content>& contents)> runActionJob;
    // Opens the archive dialog for files; set by the application, which knows the archive pages.
    static inline std::function<void(const QStringList& files, bool startLocked)> presentArchiveDialog;

    // ---- Drag cues and drag-out
    void dragEnteredShelf();
    void tileChanged();
    void dragOutEnded(bool success, bool carriedEverything);
    // When each item last left the shelf by a drag, on the main queue's clock.
    const QHash<QUuid, double>& draggedOutAt() const { return m_draggedOutAt; }

    // ---- Missing files
    void proximityTick();
    void checkFilesStillThere();
    void applyFileCheck(const QList<KivDropFileCheck::Result>& answer);
    const QHash<QUuid, KivDropBookmark>& bookmarks() const { return m_bookmarks; }
    bool checkingFiles() const { return m_checkingFiles; }
    // Where the check looks; the system's own unless a test sets it.
    static inline std::function<KivDropFileCheck::Surroundings()> fileCheckSurroundings;

    // ---- Jobs
    static constexpr const char* busyMessage = "One action at a time. This shelf is still working.";
    // Starts the shelf's one job; a shelf that is already working refuses.
    void runJob(KivDropJobRequest request);
    KivDropJobTask* jobTask() const;
    // What the progress toast's stop button and the shelf's Cancel do.
    void cancelJob();
    // Opens the More menu on the receipts page; empty when receipts are off.
    std::function<void()> receiptOpener();
    void moveToTrash(const QList<QUrl>& urls);

signals:
    void changed();
    void itemsChanged();
    void messageChanged();
    void duplicatesChanged();

private:
    friend class KivDropJobTask;
    void jobDidEnd(KivDropJobTask* task);
    void makeWindow(double scale);
    void setMessage(std::optional<QString> text);
    void setItems(QList<KivDropItem> items);
    void saveIfPinned();
    void emptyCloseFired();
    void setStack(std::optional<QUuid> swipeCard, double swipeOffset, std::optional<QUuid> flyingCard, const KivTheme::Curve& curve);
    void shiftStack(int by, const KivTheme::Curve& curve);

    QPointer<KivDropController> m_controller;
    QList<KivDropItem> m_items;
    QSet<QUuid> m_selection;
    std::optional<QString> m_message;
    std::optional<KivDropJob> m_job;
    QPointer<KivDropJobTask> m_jobTask;
    bool m_presented = false;
    bool m_showingItems = false;
    bool m_pinned = false;
    double m_scale = 1;
    int m_stackShift = 0;
    QSet<QUuid> m_duplicates;
    int m_duplicateScanGeneration = 0;
    bool m_sideOnLeft = false;
    std::optional<QString> m_menuStartPage;
    bool m_moreMenuOpen = false;
    bool m_isDropTarget = false;
    std::optional<KivDropDockEdge> m_docked;
    std::optional<QPointF> m_dockReturnOrigin;
    bool m_isSliding = false;
    bool m_draggingShelf = false;
    KivDropKinds m_draggedKinds;
    std::optional<KivDropAction> m_hoveredTile;
    bool m_cornerApproach = false;
    bool m_stackPressed = false;
    std::optional<QUuid> m_swipeCard;
    double m_swipeOffset = 0;
    std::optional<QUuid> m_flyingCard;
    double m_flyDirection = 1;
    double m_scrollTravel = 0;
    double m_lastWheelCycle = -1e9;
    KivTheme::Curve m_stackCurve;
    std::optional<QUuid> m_keyboardFocus;
    std::optional<quint64> m_focusReturn;
    bool m_tookKeyboard = false;
    QHash<QUuid, double> m_draggedOutAt;
    QHash<QUuid, KivDropBookmark> m_bookmarks;
    bool m_checkingFiles = false;
    int m_presenceTicks = 0;
    ScopedTask m_proximity;
    QPointer<KivDropShelfKeyMonitor> m_keyMonitor;
    ScopedTask m_stackStep;
    QPointer<KivDropPanel> m_window;
    ScopedTask m_messageClear;
    ScopedTask m_emptyClose;
    ScopedTask m_finish;
    bool m_closing = false;
};

} // namespace quavelin
