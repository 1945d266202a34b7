#pragma once

#include "platform/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace quavelin {

// Records what was trashed. With a trash folder set, trashed items are moved
// into it, so a test can see them leave their place and come back.
class FakeFileManager final : public FileManager {
public:
    std::expected<QString, QString> trash(const QString& path) override
    {
        QMutexLocker lock(&mutex);
        trashed << path;
        if (!trashSucceeds || failing.contains(QFileInfo(path).fileName()))
            return std::unexpected(QStringLiteral("It couldn't be moved to the Trash."));
        if (trashFolder.isEmpty())
            return trashFolder + QStringLiteral("/") + QFileInfo(path).fileName();
        QDir().mkpath(trashFolder);
        const QString target = QDir(trashFolder).filePath(QString::number(trashed.size()) + QLatin1Char('-') + QFileInfo(path).fileName());
        if (!QDir().rename(path, target))
            return std::unexpected(QStringLiteral("It couldn't be moved to the Trash."));
        return target;
    }

    std::expected<void, FileMoves::Error> putBack(const QString& from, const QString& original) override
    {
        QMutexLocker lock(&mutex);
        putBacks << qMakePair(from, original);
        return FileMoves::move(from, original);
    }

    void showItemProperties(const QList<QUrl>& files, std::function<void(bool)> done) override
    {
        shownProperties << files;
        if (done)
            done(propertiesShown);
    }

    QMutex mutex;
    QStringList trashed;
    bool trashSucceeds = true;
    // File names that fail to go to the Trash.
    QStringList failing;
    QString trashFolder;
    QList<QPair<QString, QString>> putBacks;
    QList<QList<QUrl>> shownProperties;
    bool propertiesShown = true;
};

} // namespace quavelin
