#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace quavelin {

// The user's Trash.
class FileManager {
public:
    virtual ~FileManager() = default;
    static FileManager& shared();
    static std::unique_ptr<FileManager> makeDefault();

    // Moves the file or folder to the user's Trash; false when it could not.
    virtual bool moveToTrash(const QString& path) = 0;
};

// The freedesktop.org Trash: the home trash, or the .Trash-$UID folder at
// the top of another file system.
class LinuxFileManager final : public FileManager {
public:
    bool moveToTrash(const QString& path) override;
};

} // namespace quavelin
