#include "shelf/KivDropController.h"

#include "platform/QuavelinRuntime.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace quavelin {

KivDropController& KivDropController::shared()
{
    static KivDropController* instance = new KivDropController();
    return *instance;
}

bool KivDropController::enabled() const
{
    return UserDefaults::standard().boolOr(QString::fromLatin1(enabledKey), true) && !QuavelinRuntime::setupFrozen;
}

void KivDropController::setEnabled(bool on)
{
    UserDefaults::standard().set(QString::fromLatin1(enabledKey), on);
    if (!on) {
        const auto open = m_shelves;
        for (KivDropShelf* s : open)
            s->close(false, false);
    }
    refreshMonitoring();
    refreshShortcut();
}

void KivDropController::refreshMonitoring() { m_monitoring = enabled(); }

void KivDropController::refreshShortcut() { m_hotKeyRegistered = enabled(); }

void KivDropController::restorePinnedShelves()
{
    if (m_pinnedRestored || !enabled())
        return;
    m_pinnedRestored = true;
}

void KivDropController::restoreLastClosed()
{
    if (!m_lastClosed)
        return;
    KivDropShelfSnapshot snap = *m_lastClosed;
    m_lastClosed.reset();
    show(std::nullopt, snap.items, QPointF(snap.originX, snap.originY), snap.pinned);
}

KivDropShelf* KivDropController::show(std::optional<QPointF> near, QList<KivDropItem> items, std::optional<QPointF> origin,
                                      bool pinned)
{
    if (!enabled())
        return nullptr;
    auto* shelf = new KivDropShelf(this, std::move(items), pinned);
    m_shelves << shelf;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(shelvesChangedNotification));
    emit shelvesChanged();
    shelf->present(near, origin);
    return shelf;
}

KivDropShelf* KivDropController::showWithFiles(const QList<QUrl>& files)
{
    QList<KivDropItem> items;
    for (const QUrl& u : files)
        if (u.isLocalFile() && QFileInfo::exists(u.toLocalFile()))
            items << KivDropItem{QUuid::createUuid(), KivDropItem::File{u}, QDateTime::currentDateTimeUtc()};
    return show(std::nullopt, items, std::nullopt, false);
}

void KivDropController::shelfClosed(KivDropShelf* shelf, std::optional<KivDropShelfSnapshot> keep)
{
    if (!m_shelves.removeOne(shelf))
        return;
    if (keep)
        m_lastClosed = keep;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(shelvesChangedNotification));
    emit shelvesChanged();
    shelf->deleteLater();
}

} // namespace quavelin
