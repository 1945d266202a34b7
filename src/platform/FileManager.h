#pragma once

#include "platform/FileMoves.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

// The user's Trash and the file manager's windows for files.
class FileManager {
public:
    virtual ~FileManager() = default;
    static FileManager& shared();
    static std::unique_ptr<FileManager> makeDefault();

    // Moves the file or folder to the Trash and returns where it now is
    // inside it; the error is the sentence the user reads.
    virtual std::expected<QString, QString> trash(const QString& path) = 0;
    // Moves an item trashed before back to where it was, never over
    // something that is there now, and forgets its Trash record.
    virtual std::expected<void, FileMoves::Error> putBack(const QString& trashed, const QString& original) = 0;
    // Opens the file manager's properties window for the files; `done`
    // (main thread) says whether anything could be shown.
    virtual void showItemProperties(const QList<QUrl>& files, std::function<void(bool)> done) = 0;

    // Moves to the Trash; false when it could not.
    bool moveToTrash(const QString& path) { return trash(path).has_value(); }
};

// The freedesktop.org Trash: the home trash for files on the home's file
// system, else the trash at the top of the file's own file system; and the
// FileManager1 interface of the desktop's file manager on the session bus.
class LinuxFileManager final : public FileManager {
public:
    explicit LinuxFileManager(std::optional<QDBusConnection> bus = std::nullopt);

    std::expected<QString, QString> trash(const QString& path) override;
    std::expected<void, FileMoves::Error> putBack(const QString& trashed, const QString& original) override;
    void showItemProperties(const QList<QUrl>& files, std::function<void(bool)> done) override;

    // The .trashinfo file that records a trashed item, by the item's place in the Trash.
    static QString infoFileFor(const QString& trashed);

private:
    std::optional<QDBusConnection> m_bus;
};

} // namespace quavelin
