/*
 * Describes the startup drive and holds the two shared objects that carry the selection. choose
 * updates the map model, copies the drive to KivSelectedDrive, and only then posts the
 * notification and shows the toast, so an observer that reads either object finds the new drive.
 */
#include "diskmap/MapDrive.h"

#include "platform/NotificationCenter.h"
#include "ui/KivDropActionToast.h"

#include <QStorageInfo>

namespace quavelin {

MapDrive MapDrive::defaultDrive()
{
    const QStorageInfo root(QStringLiteral("/"));
    MapDrive d;
    d.path = QStringLiteral("/");
    // QStorageInfo gives the root path as the display name of a volume without a label, so "/"
    // counts as unnamed.
    d.name = root.displayName().isEmpty() || root.displayName() == QLatin1String("/") ? QStringLiteral("Startup Disk") : root.displayName();
    d.kind = Kind::startup;
    // An invalid volume reports -1 bytes, which becomes 0.
    d.total = std::max<qint64>(0, root.bytesTotal());
    d.free = std::max<qint64>(0, root.bytesAvailable());
    return d;
}

KivSelectedDrive& KivSelectedDrive::shared()
{
    static KivSelectedDrive* instance = new KivSelectedDrive();
    return *instance;
}

void KivSelectedDrive::mirror(const MapDrive& drive, const QList<MapDrive>& drives)
{
    m_drive = drive;
    m_drives = drives;
    emit changed();
}

StorageMapModel& StorageMapModel::shared()
{
    static StorageMapModel* instance = new StorageMapModel();
    return *instance;
}

void StorageMapModel::choose(const MapDrive& drive, bool)
{
    // Only the path decides, so new sizes for the same drive change nothing here.
    if (drive.path == m_drive.path)
        return;
    m_drive = drive;
    KivSelectedDrive::shared().mirror(m_drive, KivSelectedDrive::shared().drives());
    NotificationCenter::defaultCenter().post(QString::fromLatin1(driveChangedNotification));
    KivToastResult toast;
    toast.title = drive.name + QStringLiteral(" is selected");
    toast.detail = QStringLiteral("Storage, the cleaners, the uninstaller and the Advanced View now show this drive.");
    toast.icon = QStringLiteral("externaldrive.fill");
    toast.kind = KivToastKind::drives;
    KivDropActionToast::shared().show(toast);
}

} // namespace quavelin
