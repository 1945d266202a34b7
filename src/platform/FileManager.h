#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace quavelin {

// What the desktop's file manager does for us: the Trash and showing files.
class FileManager {
public:
    virtual ~FileManager() = default;
    static FileManager& shared();
    static std::unique_ptr<FileManager> makeDefault();

    // Moves the file or folder to the user's Trash; false when it could not.
    virtual bool moveToTrash(const QString& path) = 0;
    // Opens a file-manager window with the items selected.
    virtual void reveal(const QStringList& paths) = 0;
};

// The freedesktop.org Trash (the home trash, or the .Trash-$UID folder at
// the top of another file system), and the FileManager1 D-Bus interface with
// the desktop's folder opener as the fallback.
class LinuxFileManager final : public FileManager {
public:
    bool moveToTrash(const QString& path) override;
    void reveal(const QStringList& paths) override;
};

} // namespace quavelin
