/*
 * Sweeps the temporary folder for entries whose names start with the share prefix and removes
 * those past the age limit, judged by their modification time.
 */
#include "workflows/KivDropShareCleanup.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace quavelin {

void KivDropShareCleanup::removeOldCopies(const QDateTime& now)
{
    QDir tmp(Paths::temporary());
    const auto entries = tmp.entryInfoList({QString::fromLatin1(prefix) + QLatin1Char('*')},
                                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        const QDateTime modified = fi.lastModified().toUTC();
        // An entry exactly 86400 seconds old stays, one of 86401 goes. Without a readable time it
        // is kept.
        if (!modified.isValid() || modified.secsTo(now) <= maxAgeSeconds)
            continue;
        // A link is removed itself, never what it points at.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

} // namespace quavelin
