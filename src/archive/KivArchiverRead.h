#pragma once

#include "archive/KivArchiveError.h"
#include "platform/CancelToken.h"

#include <optional>

#include <QString>
#include <QStringList>

struct archive;
struct archive_entry;

namespace quavelin {

// Engine-internal pieces shared by listing, testing and extracting.

// A libarchive reader freed on every way out.
class ArchiveReader {
public:
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    archive* get() const { return m_reader; }
    // The UTF-8 path name, else the plain one, else empty.
    static QString pathOf(archive_entry* entry);

private:
    archive* m_reader;
};

// Every archive format libarchive reads, except mtree: an mtree "archive" is
// a text that names files on this computer, which would be read into the
// result, and any line of plain text passes for one.
void supportArchiveFormats(archive* reader);

// The pieces of a split archive from its first ("name.001"), in order.
QStringList splitPieces(const QString& first);

// Opens a reader on the archive, on all its pieces when it is split.
int openArchive(archive* reader, const QString& path);

// The containers libarchive lists but cannot decrypt.
enum class KivArchiveContainer { other, sevenZip, rar };
KivArchiveContainer archiveContainer(const QString& path);

// Reads every entry of the archive through. With `zipInOrder` a ZIP is read
// entry after entry as written, without first loading its whole directory:
// for archives this engine has just made.
KivArchiveResult<int> testArchive(const QString& archive, const std::optional<QString>& password, const CancelToken& cancel,
                                  bool zipInOrder);

// Reads a locked 7z or RAR archive completely with the user's tool.
KivArchiveResult<int> testWithTool(const QString& archive, KivArchiveContainer container, const QString& password,
                                   const CancelToken& cancel);
// A tool's failure, read as a wrong password where the tool says so.
KivArchiveError toolReadError(const KivArchiveError& error);

} // namespace quavelin
