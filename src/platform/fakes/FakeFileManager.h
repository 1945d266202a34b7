#pragma once

#include "platform/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace quavelin {

// Records what was trashed. With a trash folder set, trashed
// items are moved into it, so a test can see them leave their place.
class FakeFileManager final : public FileManager {
public:
    bool moveToTrash(const QString& path) override
    {
        QMutexLocker lock(&mutex);
        trashed << path;
        if (!trashSucceeds)
            return false;
        if (!trashFolder.isEmpty()) {
            QDir().mkpath(trashFolder);
            return QDir().rename(path, QDir(trashFolder).filePath(QString::number(trashed.size()) + QLatin1Char('-')
                                                                   + QFileInfo(path).fileName()));
        }
        return true;
    }

    QMutex mutex;
    QStringList trashed;
    bool trashSucceeds = true;
    QString trashFolder;
};

} // namespace quavelin
