#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace quavelin {

// Where a file item's file was last seen: its device and inode with its
// path and the volume it was on. Linux has no bookmarks; a moved file is
// found again by its inode in its old folder or in a Trash folder. Made
// with stat alone, so no descriptor stays open that would keep a drive from
// being ejected.
struct KivDropBookmark {
    quint64 device = 0;
    quint64 inode = 0;
    QString path;
    QString volumeRoot; // the mount point, "/" for the root file system
    bool operator==(const KivDropBookmark&) const = default;

    static std::optional<KivDropBookmark> make(const QString& path);
};

// The shelf's check that its files are still where it thinks: verdicts made
// off the main thread, and the wording of what the user is told.
struct KivDropFileCheck {
    enum class Verdict { present, moved, trashed, ejected, deleted };
    struct Request {
        QUuid id;
        QUrl url;
        std::optional<KivDropBookmark> bookmark;
    };
    struct Result {
        QUuid id;
        Verdict verdict = Verdict::deleted;
        // present: a first bookmark; moved: the bookmark of the new place.
        std::optional<KivDropBookmark> bookmark;
        QUrl movedTo;
    };
    // Where to look, read from the system at each check; tests write their own.
    struct Surroundings {
        QStringList trashFolders;  // the "files" folders of the home and volume Trashes
        QStringList mountedRoots;  // the mount points in use now
        static Surroundings current();
    };

    // Any thread.
    static QList<Result> classify(const QList<Request>& requests, const Surroundings& surroundings);
    static Result classify(const Request& request, const Surroundings& surroundings);

    // "trash", "ejected" or "deleted" for the gone verdicts.
    static QString reasonWord(Verdict verdict);
    static QString reasonPhrase(const QSet<QString>& reasons);
    static QString title(int count);
    static QString detail(const QString& firstTitle, int count, const QSet<QString>& reasons);
    static QString icon(const QSet<QString>& reasons);
    static QString logLine(int count, const QSet<QString>& reasons);
    // The note for files that arrived from a watched folder.
    static QString newFilesNote(const QList<KivDropItem>& items, const QString& folder);
};

} // namespace quavelin
