#pragma once

#include "platform/MainQueue.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropItem.h"
#include "shelf/KivDropJob.h"
#include "shelf/KivDropShelfSnapshot.h"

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

enum class KivDropDockEdge { left, right };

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
    void setDropTarget(bool on) { m_isDropTarget = on; }
    std::optional<KivDropDockEdge> docked() const { return m_docked; }
    std::optional<QPointF> dockReturnOrigin() const { return m_dockReturnOrigin; }
    // A docked shelf and where it goes back to; set by docking.
    void setDocked(std::optional<KivDropDockEdge> edge, std::optional<QPointF> returnOrigin);
    bool isSliding() const { return m_isSliding; }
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
    void setMenuStartPage(std::optional<QString> page);
    // Points the item at another file, keeping its id and time added.
    void replaceFile(const QUuid& id, const QUrl& url);

    // ---- Actions and jobs
    static constexpr const char* busyMessage = "One action at a time. This shelf is still working.";
    // Runs one action on contents (the selection, all items or a drop).
    void perform(KivDropAction action, const QList<KivDropItem::Content>& contents);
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
    QPointer<KivDropPanel> m_window;
    ScopedTask m_messageClear;
    ScopedTask m_emptyClose;
    ScopedTask m_finish;
    bool m_closing = false;
};

} // namespace quavelin
