#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace quavelin {

class KivDropShelf;

// The archive feature's doors on a shelf: extracting its archives and quick
// archives (the archive dialog is the shelf's own `showArchiveDialog`). The
// archive feature installs them at start-up; without it, extraction still
// runs as a plain shelf job.
struct KivDropArchiveRunners {
    enum class Format { zip, sevenZip };

    using Extract = std::function<void(KivDropShelf& shelf, const QList<QUrl>& archives)>;
    using Quick = std::function<void(KivDropShelf& shelf, Format format, const QList<QUrl>& files)>;

    static void install(Extract extract, Quick quick);

    // Unpacks each archive beside itself in one shelf job, started on the
    // next turn of the main queue unless the shelf has gone by then.
    static void runExtract(KivDropShelf& shelf, const QList<QUrl>& archives);
    // The files of the contents in that format, with the last settings.
    static void quickArchive(KivDropShelf& shelf, Format format, const QList<KivDropItem::Content>& contents);

    // The shelf job texts of an extraction.
    static constexpr const char* extractTitle = "Extracting…";
    static constexpr const char* extractHeading = "Extracted";
    static QString extractSentence(const QString& subject);
};

} // namespace quavelin
