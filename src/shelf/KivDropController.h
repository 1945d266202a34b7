#pragma once

#include "platform/MainQueue.h"
#include "shelf/KivDropShakeDetector.h"
#include "shelf/KivDropShelf.h"
#include "shelf/KivDropShelfSnapshot.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace quavelin {

struct KivToastResult;

// The one owner of every open shelf: opens shelves on request, from the hot
// key and from a shake while dragging, keeps the recently closed and the
// pinned shelves, and applies the shelf feature's switch. Main thread only.
class KivDropController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinKivDropEnabled";
    static constexpr const char* shortcutEnabledKey = "quavelinKivDropShortcutEnabled";
    static constexpr const char* shortcutKeyKey = "quavelinKivDropShortcutKey";
    static constexpr const char* shortcutModifiersKey = "quavelinKivDropShortcutModifiers";
    static constexpr const char* auraMigrationKey = "quavelinKivDropAuraBlueV1";
    static constexpr const char* accentKey = "quavelinKivDropAccent";
    static constexpr const char* customAccentKey = "quavelinKivDropCustomAccent";
    static constexpr const char* pinnedShelvesKey = "quavelinKivDropPinnedShelves";
    static constexpr const char* recentShelvesKey = "quavelinKivDropRecentShelves";
    static constexpr const char* shakeEnabledKey = "quavelinKivDropShakeEnabled";
    static constexpr const char* shakeSensitivityKey = "quavelinKivDropShakeSensitivity";
    static constexpr const char* appearDelayKey = "quavelinKivDropAppearDelay";
    static constexpr const char* shakeOpensKey = "quavelinKivDropShakeOpens";
    static constexpr const char* shelvesChangedNotification = "Quavelin.KivDropShelvesChanged";
    static constexpr const char* shelfCreatedEvent = "shelf_created";
    // Hot-key slot kivDropNewShelf.
    static constexpr int newShelfHotKeyID = 3;
    static constexpr double pinnedRestoreDelay = 0.8;

    // AppKit modifier-flag bits, as stored shortcuts keep them.
    static constexpr qint64 shiftFlag = 1 << 17;
    static constexpr qint64 controlFlag = 1 << 18;
    static constexpr qint64 optionFlag = 1 << 19;
    static constexpr qint64 commandFlag = 1 << 20;

    static KivDropController& shared();
    // Runs the start-up: recent list, migration, monitors, hot key, cache
    // clean-up, and the pinned shelves 0.8 s later.
    explicit KivDropController(QObject* parent = nullptr);
    ~KivDropController() override;

    // ---- Published state
    QList<KivDropShelf*> shelves() const;
    std::optional<KivDropShelfSnapshot> lastClosed() const { return m_lastClosed; }
    QList<KivDropRecentShelf> recentShelves() const { return m_recent; }
    bool shortcutRegistered() const { return m_shortcutRegistered; }
    // Dialog state of the shelf settings page; the controller only keeps it.
    bool colorPickerPresented() const { return m_colorPicker; }
    void setColorPickerPresented(bool on);
    std::optional<QVariantMap> editingRecipe() const { return m_editingRecipe; }
    void setEditingRecipe(std::optional<QVariantMap> recipe);
    bool confirmClearReceipts() const { return m_confirmClearReceipts; }
    void setConfirmClearReceipts(bool on);

    // Off while the first-run setup is on screen, else "quavelinKivDropEnabled" (absent: on).
    bool enabled() const;
    QColor shelfAccent() const;

    // ---- Opening and closing
    KivDropShelf* show(std::optional<QPointF> near, QList<KivDropItem> items, std::optional<QPointF> origin, bool pinned);
    KivDropShelf* showWithFiles(const QList<QUrl>& files);
    void showWatched(const QUuid& folderID, const QString& folderName, const QList<QUrl>& files);
    void restoreRecent(const QUuid& entry);
    void restoreLastClosed();
    void forgetRecent(const QUuid& entry);
    void saveRecent();
    void savePinned();
    void shelfDidClose(KivDropShelf* shelf, std::optional<KivDropShelfSnapshot> snapshot);
    void setEnabled(bool on);
    void syncWithServices();
    void restorePinnedShelves();
    bool pinnedRestored() const { return m_restoredPinned; }

    // The "Shelf closed" toast for a snapshot, with Reopen.
    void announceClosed(const KivDropShelfSnapshot& snapshot);

    // ---- Hot key
    struct HotKeyRegistration {
        qint64 keyCode = 0;
        qint64 modifiers = 0;
        int id = newShelfHotKeyID;
        bool operator==(const HotKeyRegistration&) const = default;
    };
    void refreshShortcut();
    // What the shelf hot key is registered as; none when it is not.
    std::optional<HotKeyRegistration> hotKeyRegistration() const { return m_hotKey; }
    // What the hot key does: a new empty shelf.
    void newShelfFromHotKey();
    static bool isUsableShortcut(qint64 keyCode, qint64 modifiers);

    // ---- Summon gestures
    void refreshMonitoring();
    bool isMonitoring() const { return m_monitoring; }
    void dragged(QPointF location, std::optional<double> time);
    void pressEnded(const QString& reason);
    bool pressActive() const { return m_pressActive; }
    bool pasteboardUpdated() const { return m_pasteboardUpdated; }
    bool shakeBegan() const { return m_shakeBegan; }
    QString realDragBy() const { return m_realDragBy; }
    KivDropShelf* shakeShelf() const { return m_shakeShelf; }
    // Hooks of the built-in self-tests.
    bool previewButtonHeld = false;
    std::function<void()> previewSummonHook;

    // Saves the optional tools' choices; set by the application.
    static inline std::function<void()> recordToolChoices;

signals:
    void shelvesChanged();
    void recentShelvesChanged();
    void changed();

private:
    KivDropShelf* openShelf(QList<KivDropItem> items, bool pinned, std::optional<QPointF> near, std::optional<QPointF> origin,
                            std::optional<QUuid> watchedFolder = std::nullopt);
    static QList<KivDropItem> stillPresent(const QList<KivDropItem>& items);
    void setLastClosedFromRecent();
    void beginPress(double now);
    void startWatchdog();
    void realDragCheck(quint64 startCount);
    void readyCheck();
    bool anyDetectorComplete() const;
    void summon();
    void summonWork();
    void dismissEmpty(QPointer<KivDropShelf> shelf, int attempt);

    QList<KivDropShelf*> m_shelves;
    std::optional<KivDropShelfSnapshot> m_lastClosed;
    QList<KivDropRecentShelf> m_recent;
    bool m_colorPicker = false;
    std::optional<QVariantMap> m_editingRecipe;
    bool m_confirmClearReceipts = false;
    bool m_shortcutRegistered = true;
    std::optional<HotKeyRegistration> m_hotKey;
    bool m_restoredPinned = false;
    bool m_keepStoredPinned = false;
    bool m_monitoring = false;
    QList<QMetaObject::Connection> m_monitors;

    KivDropShakeDetector m_shake;
    KivDropShakeDetector m_shakeVertical;
    KivDropCircleDetector m_shakeCircle;
    quint64 m_dragBoardBaseline = 0;
    ScopedTask m_pendingSummon;
    ScopedTask m_watchdog;
    ScopedTask m_pressWatcher;
    bool m_pressActive = false;
    bool m_pressSawButton = false;
    double m_pressStarted = 0;
    double m_lastDragEvent = 0;
    int m_dragEvents = 0;
    quint64 m_pressStartCount = 0;
    quint64 m_pressBaselineCount = 0;
    QString m_pressSource;
    QSet<int> m_layersAtStart;
    QSet<int> m_newLayers;
    QString m_realDragBy;
    bool m_pasteboardUpdated = false;
    bool m_shakeBegan = false;
    QPointer<KivDropShelf> m_shakeShelf;
};

} // namespace quavelin
