#pragma once

#include "shelf/KivDropAudioTool.h"
#include "shelf/KivDropCompressLevel.h"
#include "shelf/KivDropImageFormat.h"
#include "shelf/KivDropItem.h"
#include "shelf/KivDropJob.h"
#include "shelf/KivDropMediaFormat.h"
#include "shelf/KivDropResize.h"
#include "shelf/KivDropVideoTool.h"

#include <QList>
#include <QString>

#include <expected>

namespace quavelin {

class KivDropShelf;

// A planned job, or the one line the shelf flashes instead.
using KivDropLaunch = std::expected<KivDropJobRequest, QString>;

// The action launchers: each turns one action with one option into one
// shelf job over the contents' files that its operation can handle. The
// planning functions decide; the run functions flash or start the job.
struct KivDropLauncher {
    using Contents = QList<KivDropItem::Content>;

    static KivDropLaunch compress(KivDropCompressLevel level, const Contents& contents);
    static KivDropLaunch mediaExport(KivDropMediaFormat format, const Contents& contents);
    static KivDropLaunch convert(KivDropImageFormat format, const Contents& contents);
    static KivDropLaunch videoTool(const KivDropVideoTool& tool, const Contents& contents);
    static KivDropLaunch audioTool(KivDropAudioTool tool, const Contents& contents);
    static KivDropLaunch pdfPages(KivDropImageFormat format, const Contents& contents);
    static KivDropLaunch extractText(bool asFile, const Contents& contents);
    static KivDropLaunch removeBackground(bool onWhite, const Contents& contents);
    static KivDropLaunch resize(KivDropResize preset, const Contents& contents);

    // Flashes the refusal for 3.5 seconds, or starts the job.
    static void launch(KivDropShelf& shelf, const KivDropLaunch& plan);

    static void runCompress(KivDropShelf& shelf, KivDropCompressLevel level, const Contents& contents);
    static void runMediaExport(KivDropShelf& shelf, KivDropMediaFormat format, const Contents& contents);
    static void performConvert(KivDropShelf& shelf, KivDropImageFormat format, const Contents& contents);
    static void runVideoTool(KivDropShelf& shelf, const KivDropVideoTool& tool, const Contents& contents);
    static void runAudioTool(KivDropShelf& shelf, KivDropAudioTool tool, const Contents& contents);
    static void runPDFPages(KivDropShelf& shelf, KivDropImageFormat format, const Contents& contents);
    static void runExtractText(KivDropShelf& shelf, bool asFile, const Contents& contents);
    static void runRemoveBackground(KivDropShelf& shelf, bool onWhite, const Contents& contents);
    static void performResize(KivDropShelf& shelf, KivDropResize preset, const Contents& contents);

    // "PNG", "JPEG", "HEIC", "TIFF".
    static QString label(KivDropImageFormat format);
    // "Half size", "Quarter size", "Fit in 2048 pixels", "Fit in 1080 pixels".
    static QString title(KivDropResize preset);
    // Whether a photo's name already says it is in this format; unknown names do not.
    static bool alreadyIn(const QUrl& photo, KivDropImageFormat format);
};

} // namespace quavelin
