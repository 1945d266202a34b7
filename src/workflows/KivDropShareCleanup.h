#pragma once

#include <QDateTime>
#include <QString>

namespace quavelin {

struct KivDropShareCleanup {
    static constexpr const char* prefix = "KivDrop-Share-";
    static constexpr qint64 maxAgeSeconds = 86400;
    // Deletes the share copies in the temporary folder older than a day.
    // Blocking file work: run it off the main thread. Errors are ignored.
    static void removeOldCopies(const QDateTime& now = QDateTime::currentDateTimeUtc());
};

} // namespace quavelin
