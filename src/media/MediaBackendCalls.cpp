// The public media calls, forwarded to the module that holds the libraries.

#include "media/ImageCodec.h"
#include "media/ImageMetadata.h"
#include "media/MediaBackends.h"
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "media/MediaTranscoder.h"
#include "media/PdfTools.h"
#include "media/SubjectCutout.h"
#include "media/TextRecognizer.h"

namespace quavelin {

namespace {

// Calls `member` of the table, or answers that the tools are missing.
template <class Member, class... Args>
auto forward(Member member, Args&&... args) -> decltype((MediaBackends::shared()->*member)(std::forward<Args>(args)...))
{
    const MediaBackendTable* table = MediaBackends::shared();
    if (!table)
        return std::unexpected(MediaBackends::unavailable());
    return (table->*member)(std::forward<Args>(args)...);
}

} // namespace

namespace ImageCodec {

MediaResult<ImageInfo> info(const QString& path) { return forward(&MediaBackendTable::imageInfo, path); }

MediaResult<> reencode(const QString& input, const QString& output, ImageEncoding encoding, double quality, int maxSide)
{
    return forward(&MediaBackendTable::imageReencode, input, output, encoding, quality, maxSide);
}

MediaResult<QImage> load(const QString& path, int maxSide) { return forward(&MediaBackendTable::imageLoad, path, maxSide); }

MediaResult<> save(const QImage& image, const QString& output, ImageEncoding encoding, double quality)
{
    return forward(&MediaBackendTable::imageSave, image, output, encoding, quality);
}

} // namespace ImageCodec

namespace ImageMetadata {

MediaResult<> stripCopy(const QString& input, const QString& output)
{
    return forward(&MediaBackendTable::metadataStripCopy, input, output);
}

QString mimeType(const QString& path)
{
    const MediaBackendTable* table = MediaBackends::shared();
    return table ? table->metadataMimeType(path) : QString();
}

int orientation(const QString& path)
{
    const MediaBackendTable* table = MediaBackends::shared();
    return table ? table->metadataOrientation(path) : 0;
}

} // namespace ImageMetadata

namespace MediaFrames {

MediaResult<QImage> frameAt(const QString& path, double seconds) { return forward(&MediaBackendTable::frameAt, path, seconds); }

MediaResult<int> makeGif(const GifRequest& request, const MediaProgress& progress, const CancelToken& cancel)
{
    return forward(&MediaBackendTable::makeGif, request, progress, cancel);
}

} // namespace MediaFrames

namespace MediaProbe {

MediaResult<MediaInfo> probe(const QString& path) { return forward(&MediaBackendTable::probe, path); }

} // namespace MediaProbe

namespace MediaTranscoder {

MediaResult<> transcode(const TranscodeRequest& request, const MediaProgress& progress, const CancelToken& cancel)
{
    return forward(&MediaBackendTable::transcode, request, progress, cancel);
}

bool canEncodeHEVC()
{
    const MediaBackendTable* table = MediaBackends::shared();
    return table && table->canEncodeHEVC();
}

} // namespace MediaTranscoder

namespace PdfTools {

MediaResult<Combined> merge(const QStringList& inputs, const QString& output)
{
    return forward(&MediaBackendTable::pdfMerge, inputs, output);
}

MediaResult<> reduce(const QString& input, const QString& output) { return forward(&MediaBackendTable::pdfReduce, input, output); }

MediaResult<Combined> fromImages(const QStringList& images, const QString& output, const QString& title, const CancelToken& cancel)
{
    return forward(&MediaBackendTable::pdfFromImages, images, output, title, cancel);
}

} // namespace PdfTools

namespace SubjectCutout {

MediaResult<QImage> cutOut(const QImage& photo, bool onWhite) { return forward(&MediaBackendTable::cutOut, photo, onWhite); }

} // namespace SubjectCutout

namespace TextRecognizer {

MediaResult<QStringList> recognizeLines(const QImage& image) { return forward(&MediaBackendTable::recognizeLines, image); }

} // namespace TextRecognizer

} // namespace quavelin
