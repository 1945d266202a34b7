#pragma once

#include "shelf/KivDropShelf.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

namespace quavelin {

// The owner of all shelves.
class KivDropController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinKivDropEnabled";
    static constexpr const char* pinnedShelvesKey = "quavelinKivDropPinnedShelves";
    static constexpr const char* shelvesChangedNotification = "Quavelin.KivDropShelvesChanged";

    static KivDropController& shared();

    QList<KivDropShelf*> shelves() const { return m_shelves; }
    std::optional<KivDropShelfSnapshot> lastClosed() const { return m_lastClosed; }

    // The feature is switched on (a missing or non-Bool value counts as on) and setup is not frozen.
    bool enabled() const;
    void setEnabled(bool on);
    void refreshMonitoring();
    void refreshShortcut();
    void restorePinnedShelves();
    void restoreLastClosed();
    KivDropShelf* show(std::optional<QPointF> near, QList<KivDropItem> items, std::optional<QPointF> origin, bool pinned);
    KivDropShelf* showWithFiles(const QList<QUrl>& files);

    bool isMonitoring() const { return m_monitoring; }
    bool hotKeyRegistered() const { return m_hotKeyRegistered; }
    bool pinnedRestored() const { return m_pinnedRestored; }

    // Called by a shelf as it closes.
    void shelfClosed(KivDropShelf* shelf, std::optional<KivDropShelfSnapshot> keep);

signals:
    void shelvesChanged();

private:
    KivDropController() = default;
    QList<KivDropShelf*> m_shelves;
    std::optional<KivDropShelfSnapshot> m_lastClosed;
    bool m_monitoring = false;
    bool m_hotKeyRegistered = false;
    bool m_pinnedRestored = false;
};

} // namespace quavelin
