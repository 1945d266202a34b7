#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace quavelin {

class KivDropShelf;

// The archive dialogs' doors on a shelf: extracting its archives, quick
// archives and the archive dialog. The archive feature installs its own at
// start-up; without it, extraction still runs as a plain shelf job.
struct KivDropArchiveRunners {
    enum class Format { zip, sevenZip };

    using Extract = std::function<void(KivDropShelf& shelf, const QList<QUrl>& archives)>;
    using Quick = std::function<void(KivDropShelf& shelf, Format format, const QList<QUrl>& files)>;
    using Dialog = std::function<void(KivDropShelf& shelf, const QList<QUrl>& files, bool startLocked)>;

    static void install(Extract extract, Quick quick, Dialog dialog);

    // Unpacks each archive beside itself in one shelf job, started on the
    // next turn of the main queue unless the shelf has gone by then.
    static void runExtract(KivDropShelf& shelf, const QList<QUrl>& archives);
    // The files of the contents in that format, with the last settings.
    static void quickArchive(KivDropShelf& shelf, Format format, const QList<KivDropItem::Content>& contents);
    static void showArchiveDialog(KivDropShelf& shelf, const QList<KivDropItem::Content>& contents, bool startLocked);

    // The shelf job texts of an extraction.
    static constexpr const char* extractTitle = "Extracting…";
    static constexpr const char* extractHeading = "Extracted";
    static QString extractSentence(const QString& subject);
};

} // namespace quavelin
