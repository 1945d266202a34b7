#pragma once

#include "shelf/KivDropItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quavelin {

// Everything needed to rebuild a shelf.
struct KivDropShelfSnapshot {
    QList<KivDropItem> items;
    double originX = 0; // window origin, bottom-left screen coordinates
    double originY = 0;
    bool pinned = false;

    bool operator==(const KivDropShelfSnapshot&) const = default;
};

// One recently closed shelf.
struct KivDropRecentShelf {
    QUuid id = QUuid::createUuid();
    QDateTime closedAt = QDateTime::currentDateTimeUtc();
    KivDropShelfSnapshot snapshot;

    bool operator==(const KivDropRecentShelf&) const = default;

    // The one item's title, else the item count and " items".
    QString title() const;
};

// The stored forms of the pinned and recent lists: compact UTF-8 JSON with
// upper-case UUIDs, contents keyed by case with the payload under "_0", and
// dates in seconds since 2001-01-01 00:00:00 UTC.
namespace KivDropStoredShelves {

inline constexpr qint64 recentMaxAgeSeconds = 604800;
inline constexpr int recentLimit = 12;

QByteArray encodePinned(const QList<KivDropShelfSnapshot>& shelves);
QByteArray encodeRecent(const QList<KivDropRecentShelf>& shelves);

// Damaged shelves and items are left out, one by one, and counted in
// `skipped`; a missing value is an empty list.
QList<KivDropShelfSnapshot> decodePinned(const std::optional<QByteArray>& data, int* skipped = nullptr);
// Also drops entries 7 days old or older, then keeps the first 12.
QList<KivDropRecentShelf> decodeRecent(const std::optional<QByteArray>& data, const QDateTime& now, int* skipped = nullptr);
// The whole list as stored, without the age and count rules.
QList<KivDropRecentShelf> decodeRecentEntries(const QByteArray& data, int* skipped = nullptr);

// Seconds since 2001-01-01 00:00:00 UTC, and back.
double referenceSeconds(const QDateTime& date);
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

} // namespace KivDropStoredShelves

} // namespace quavelin
