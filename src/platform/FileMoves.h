#pragma once

#include <QString>

#include <expected>

namespace quavelin {

// Moving, renaming and copying files without ever replacing one that is
// already there. A move within one file system is one atomic rename that
// fails when the target exists; across file systems the file is copied to a
// target created exclusively and the source removed only after a full copy.
namespace FileMoves {

enum class Error {
    targetExists,  // something is already at the target
    sourceMissing, // nothing at the source
    failed,        // the file system refused (permissions, space, ...)
};
QString describe(Error error);

// Moves or renames `from` to exactly `to`.
std::expected<void, Error> move(const QString& from, const QString& to);
// Copies `from` (a file, a link or a whole folder) to exactly `to`.
std::expected<void, Error> copy(const QString& from, const QString& to);

// "name.ext", else "name 2.ext", "name 3.ext", ... : the first name free in the folder.
QString freeName(const QString& folder, const QString& name);
// Moves or copies into the folder under the first free name; returns the new path.
// A name taken between the look and the move makes it try the next number.
std::expected<QString, Error> moveInto(const QString& from, const QString& folder);
std::expected<QString, Error> copyInto(const QString& from, const QString& folder);

// The name with " N" put before its extension ("Photo.jpg", 2 gives "Photo 2.jpg").
QString numberedName(const QString& name, int number);

} // namespace FileMoves

} // namespace quavelin
