/*
 * Holds the storage pages' shared state and signals progress changes, while a notification
 * observer, registered for the object's whole life, turns window visibility into the paused flag.
 */
#include "storage/StorageToolsModel.h"

#include "platform/NotificationCenter.h"

namespace quavelin {

StorageToolsModel::StorageToolsModel()
{
    m_observer = NotificationCenter::defaultCenter().observe(QString::fromLatin1(visibilityNotification), this,
                                                             [this](const Notification& n) {
                                                                 // A payload of another type leaves the flag alone,
                                                                 // so scans stay paused from construction until a
                                                                 // true arrives.
                                                                 if (n.object.typeId() == QMetaType::Bool)
                                                                     m_paused = !n.object.toBool();
                                                             });
}

StorageToolsModel::~StorageToolsModel() { NotificationCenter::defaultCenter().remove(m_observer); }

void StorageToolsModel::setProgress(std::optional<RemovalProgress> progress)
{
    m_progress = std::move(progress);
    emit changed();
}

void StorageToolsModel::previewRemovalDemo() { setProgress(RemovalProgress{QStringLiteral("Cleaning up"), 12, 5, false}); }

} // namespace quavelin
