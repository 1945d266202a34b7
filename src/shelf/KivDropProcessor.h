#pragma once

#include "platform/CancelToken.h"
#include "shelf/KivDropActionError.h"
#include "shelf/KivDropAudioTool.h"
#include "shelf/KivDropCompressLevel.h"
#include "shelf/KivDropImageFormat.h"
#include "shelf/KivDropItem.h"
#include "shelf/KivDropMediaFormat.h"
#include "shelf/KivDropResize.h"
#include "shelf/KivDropVideoTool.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

namespace quavelin {

// A fraction from 0 to 1, reported from whatever thread does the work.
using KivDropProgress = std::function<void(double fraction)>;
using KivDropResult = std::expected<KivDropItem::Content, KivDropActionError>;

// What an operation on several inputs made, and the inputs it had to leave
// out (in input order): with any left out the result is only partial.
struct KivDropCombined {
    KivDropItem::Content content;
    QList<QUrl> leftOut;
    bool isPartial() const { return !leftOut.isEmpty(); }
};
using KivDropCombinedResult = std::expected<KivDropCombined, KivDropActionError>;

// The shelf's file-processing engine. Every operation blocks, so it belongs
// on a worker thread; it writes a new file (or folder) beside its input, or
// in Downloads when that folder is not writable or is the shelf's cache,
// under a name nothing has yet, and returns it as shelf content. Inputs are
// never changed. Output is written under a temporary name and moved into
// place at the end, so a failed or cancelled run leaves nothing behind and
// nothing that exists is ever replaced.
class KivDropProcessor {
public:
    KivDropProcessor() = delete;

    // Naming and sizes.
    static QUrl outputURL(const QUrl& input, const QString& suffix, const QString& ext);
    static qint64 fileSize(const QUrl& url);

    // Audio and video export.
    static KivDropResult exportMedia(const QUrl& source, KivDropMediaFormat format, const KivDropProgress& progress = {},
                                     const CancelToken& cancel = {});
    static KivDropResult extractAudio(const QUrl& source, const KivDropProgress& progress = {}, const CancelToken& cancel = {});
    static KivDropResult makeGIF(const QUrl& source, const KivDropProgress& progress = {}, const CancelToken& cancel = {});

    // Video and audio tools.
    static KivDropResult videoTool(const QUrl& source, const KivDropVideoTool& tool, const KivDropProgress& progress = {},
                                   const CancelToken& cancel = {});
    static KivDropResult audioTool(const QUrl& source, KivDropAudioTool tool, const KivDropProgress& progress = {},
                                   const CancelToken& cancel = {});

    // Reduce Size and Convert.
    static KivDropResult compress(const QUrl& input, KivDropCompressLevel level, const KivDropProgress& progress = {},
                                  const CancelToken& cancel = {});
    static KivDropResult reducePDF(const QUrl& input, const CancelToken& cancel = {});
    static KivDropResult convert(const QUrl& input, const KivDropProgress& progress = {}, const CancelToken& cancel = {});

    // Photos.
    static KivDropResult convertImage(const QUrl& input, KivDropImageFormat format, const CancelToken& cancel = {});
    static KivDropResult resize(const QUrl& input, KivDropResize preset, const CancelToken& cancel = {});
    static KivDropResult removeMetadata(const QUrl& input, const CancelToken& cancel = {});
    static KivDropResult removeBackground(const QUrl& input, bool onWhite, const CancelToken& cancel = {});
    // Recognised text; for a PDF its selectable text.
    static KivDropResult extractText(const QUrl& input, bool asFile, const CancelToken& cancel = {});
    // The type a resized copy is written in: PNG, JPEG, HEIC or TIFF, as the name says; PNG otherwise.
    static QString writableType(const QUrl& input);

    // PDFs.
    static KivDropResult pdfText(const QUrl& input, bool asFile, const CancelToken& cancel = {});
    static KivDropResult pdfPages(const QUrl& input, KivDropImageFormat format, const KivDropProgress& progress = {},
                                  const CancelToken& cancel = {});
    // Inputs that give no page are left out, and the result names them.
    static KivDropCombinedResult mergePDFs(const QList<QUrl>& inputs, const CancelToken& cancel = {});
    static KivDropCombinedResult makePDF(const QList<QUrl>& photos, const CancelToken& cancel = {});

    // ZIP and extraction.
    static KivDropResult zip(const QList<QUrl>& items, const KivDropProgress& progress = {}, const CancelToken& cancel = {});
    static KivDropResult extractArchive(const QUrl& archive, const KivDropProgress& progress = {}, const CancelToken& cancel = {});
};

} // namespace quavelin
