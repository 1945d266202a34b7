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

using Module = MediaBackends::Module;

// The call `member` of `module`'s table, or null when the module is missing.
template <class Member>
auto call(Module module, Member member)
{
    // The first call for a module loads it here and may take a while; later calls get the
    // remembered answer, and a load that failed is remembered as null too.
    const MediaBackendTable* table = MediaBackends::shared(module);
    // Null has two causes, a module that did not load and an entry that module leaves unfilled,
    // and callers treat both alike.
    return table ? table->*member : nullptr;
}

// Calls `member` of `module`'s table, or answers that the tools are missing.
template <class Member, class... Args>
auto forward(Module module, Member member, Args&&... args) -> decltype(call(module, member)(std::forward<Args>(args)...))
{
    // A plain function pointer into the module, which stays valid because a loaded module is never
    // closed.
    const auto f = call(module, member);
    // Works only for entries that return a MediaResult, since the error must convert to the
    // entry's own return type. Calls returning a bare QString, int or bool use `call` and choose
    // their own fallback.
    if (!f)
        return std::unexpected(MediaBackends::unavailable());
    return f(std::forward<Args>(args)...);
}

} // namespace

namespace ImageCodec {

// The compiler does not check that module and member belong together: an entry asked of the wrong
// module is null there and comes back as `unavailable`.
MediaResult<ImageInfo> info(const QString& path) { return forward(Module::images, &MediaBackendTable::imageInfo, path); }

MediaResult<> reencode(const QString& input, const QString& output, ImageEncoding encoding, double quality, int maxSide)
{
    // Function pointers carry no default arguments, so `maxSide` is always passed on; a caller who
    // leaves it out has already got 0 from the header's declaration.
    return forward(Module::images, &MediaBackendTable::imageReencode, input, output, encoding, quality, maxSide);
}

MediaResult<QImage> load(const QString& path, int maxSide) { return forward(Module::images, &MediaBackendTable::imageLoad, path, maxSide); }

MediaResult<> save(const QImage& image, const QString& output, ImageEncoding encoding, double quality)
{
    return forward(Module::images, &MediaBackendTable::imageSave, image, output, encoding, quality);
}

} // namespace ImageCodec

namespace ImageMetadata {

MediaResult<> stripCopy(const QString& input, const QString& output)
{
    return forward(Module::images, &MediaBackendTable::metadataStripCopy, input, output);
}

QString mimeType(const QString& path)
{
    const auto f = call(Module::images, &MediaBackendTable::metadataMimeType);
    // A bare string has no room for an error, so a missing module looks the same as a photo of
    // unknown type.
    return f ? f(path) : QString();
}

int orientation(const QString& path)
{
    const auto f = call(Module::images, &MediaBackendTable::metadataOrientation);
    // 0 lies outside the EXIF range of 1 to 8, so a missing module reads as a photo without an
    // orientation.
    return f ? f(path) : 0;
}

} // namespace ImageMetadata

namespace MediaFrames {

MediaResult<QImage> frameAt(const QString& path, double seconds) { return forward(Module::video, &MediaBackendTable::frameAt, path, seconds); }

MediaResult<int> makeGif(const GifRequest& request, const MediaProgress& progress, const CancelToken& cancel)
{
    return forward(Module::video, &MediaBackendTable::makeGif, request, progress, cancel);
}

} // namespace MediaFrames

namespace MediaProbe {

MediaResult<MediaInfo> probe(const QString& path) { return forward(Module::video, &MediaBackendTable::probe, path); }

} // namespace MediaProbe

namespace MediaTranscoder {

MediaResult<> transcode(const TranscodeRequest& request, const MediaProgress& progress, const CancelToken& cancel)
{
    return forward(Module::video, &MediaBackendTable::transcode, request, progress, cancel);
}

bool canEncodeHEVC()
{
    const auto f = call(Module::video, &MediaBackendTable::canEncodeHEVC);
    // The null test must come first. Without the video module the answer is false, the same as
    // when HEVC cannot be encoded.
    return f && f();
}

} // namespace MediaTranscoder

namespace PdfTools {

MediaResult<Combined> merge(const QStringList& inputs, const QString& output)
{
    // PDF calls live in the images module, so photo and PDF work share one load.
    return forward(Module::images, &MediaBackendTable::pdfMerge, inputs, output);
}

MediaResult<> reduce(const QString& input, const QString& output) { return forward(Module::images, &MediaBackendTable::pdfReduce, input, output); }

MediaResult<Combined> fromImages(const QStringList& images, const QString& output, const QString& title, const CancelToken& cancel)
{
    return forward(Module::images, &MediaBackendTable::pdfFromImages, images, output, title, cancel);
}

} // namespace PdfTools

namespace SubjectCutout {

MediaResult<QImage> cutOut(const QImage& photo, bool onWhite) { return forward(Module::cutout, &MediaBackendTable::cutOut, photo, onWhite); }

} // namespace SubjectCutout

namespace TextRecognizer {

MediaResult<QStringList> recognizeLines(const QImage& image) { return forward(Module::text, &MediaBackendTable::recognizeLines, image); }

} // namespace TextRecognizer

} // namespace quavelin
