#pragma once

#include "media/MediaError.h"
#include "platform/CancelToken.h"

#include <QList>
#include <QString>

namespace quavelin {

// ZIP writing and archive extraction on libarchive.
namespace ArchiveTools {

struct ZipItem {
    QString source;        // a file or folder on disk
    QString nameInArchive; // its name below the archive's top folder
};

// One ZIP holding the folder `topFolder` with the items in it; folders go in
// whole, links stay links, sockets and devices are left out. `failed` when
// an item cannot be read (the detail names it), `writeFailed` when the
// archive cannot be written.
MediaResult<> writeZip(const QString& output, const QString& topFolder, const QList<ZipItem>& items,
                       const MediaProgress& progress = {}, const CancelToken& cancel = {});

// Unpacks an archive into `destination`, an existing empty folder. Names
// with "..", absolute names, links that point outside the destination and
// device files are refused and nothing of them is written. A single
// compressed file (report.txt.gz) comes out under `singleFileName`.
// `unreadable` when the archive is damaged, encrypted or of no known format.
MediaResult<> extract(const QString& archive, const QString& destination, const QString& singleFileName,
                      const MediaProgress& progress = {}, const CancelToken& cancel = {});

// Whether an entry's name stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString& name);
// Whether a link at `entryName` pointing to `target` stays inside the folder.
bool isSafeLinkTarget(const QString& entryName, const QString& target);

} // namespace ArchiveTools

} // namespace quavelin
