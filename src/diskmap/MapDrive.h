#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace quavelin {

// One drive the storage tools can work on; drives are told apart by path.
struct MapDrive {
    enum class Kind { startup, internalDrive, external, network, cloud };
    QString path;
    QString name;
    Kind kind = Kind::startup;
    qint64 total = 0;
    qint64 free = 0;
    bool operator==(const MapDrive&) const = default;

    // The startup disk.
    static MapDrive defaultDrive();
};

// The application-wide drive selection: the drive every storage tool shows.
class KivSelectedDrive : public QObject {
    Q_OBJECT
public:
    static KivSelectedDrive& shared();

    QList<MapDrive> drives() const { return m_drives; }
    MapDrive drive() const { return m_drive; }
    void mirror(const MapDrive& drive, const QList<MapDrive>& drives);

signals:
    void changed();

private:
    KivSelectedDrive() : m_drive(MapDrive::defaultDrive()) {}
    MapDrive m_drive;
    QList<MapDrive> m_drives;
};

// The disk map's model; here only the drive choice. The drive list comes
// with the disk map's scanner.
class StorageMapModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* driveChangedNotification = "Quavelin.DriveChanged";
    static StorageMapModel& shared();

    MapDrive drive() const { return m_drive; }
    // Makes the drive the selected drive of every storage tool and says so in a toast.
    void choose(const MapDrive& drive, bool scanNow);

private:
    StorageMapModel() : m_drive(MapDrive::defaultDrive()) {}
    MapDrive m_drive;
};

} // namespace quavelin
