/*
 * Makes photos, videos and PDFs smaller, and converts photos, videos and audio to common formats.
 * compress and convert look at the kind of the input and pass it to a matching path, refusing
 * kinds they don't handle. Every path that reduces a file writes a staged copy first and then lets
 * sizeGuard compare it with the input, so a copy that isn't smaller ends in an error and not in a
 * new file. Converting has no such check, because there the format matters and not the size.
 */
#include "shelf/KivDropProcessor.h"

#include "media/FileType.h"
#include "media/ImageCodec.h"
#include "media/PdfTools.h"
#include "shelf/KivDropKind.h"
#include "shelf/KivDropProcessorSupport.h"

namespace quavelin {

using namespace processing;

namespace {

// The result is a JPEG whatever the input was, and the level sets both its quality and its largest
// side.
KivDropResult compressPhoto(const QUrl& input, KivDropCompressLevel level, const CancelToken& cancel)
{
    // A limit of 0 keeps the full size, which is what the best level uses. At the balanced level a
    // 6000 by 4000 photo is fitted to about 4096 by 2731.
    int limit = 0;
    double quality = 0.86;
    if (level == KivDropCompressLevel::balanced) {
        limit = 4096;
        quality = 0.72;
    } else if (level == KivDropCompressLevel::smallest) {
        limit = 2048;
        quality = 0.5;
    }
    const auto name = [&] { return path(KivDropProcessor::outputURL(input, QStringLiteral("-smaller"), QStringLiteral("jpg"))); };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // The size can be compared only once the staged file is complete, so sizeGuard must
            // come after reencode has succeeded.
            if (Step s = reencode(input, out, ImageEncoding::jpeg, quality, limit); !s)
                return s;
            return sizeGuard(out, input, QStringLiteral("This photo is already as small as it gets."));
        },
        cancel);
}

KivDropResult compressVideo(const QUrl& input, KivDropCompressLevel level, const KivDropProgress& progress,
                            const CancelToken& cancel)
{
    TranscodeRequest request;
    request.input = path(input);
    request.container = QStringLiteral("mp4");
    request.fastStart = true;
    // The picture is always encoded again, since a passed-through stream would save nothing. The
    // sound may still pass through, and its bit rate counts only when it can't.
    request.video.mode = VideoPlan::Mode::encode;
    request.audio.mode = AudioPlan::Mode::copyOrEncode;
    request.audio.bitRate = 128000;
    // The smallest level uses H.264 even where HEVC is available, and then the encoder isn't asked
    // about at all.
    const bool hevc = level != KivDropCompressLevel::smallest && MediaTranscoder::canEncodeHEVC();
    switch (level) {
    case KivDropCompressLevel::best:
        request.video.codec = hevc ? VideoPlan::Codec::hevc : VideoPlan::Codec::h264;
        // The two encoders' CRF scales don't match, so each codec needs its own number. A higher
        // number means a smaller file, which is why the values rise from best to smallest.
        request.video.crf = hevc ? 22 : 20;
        break;
    case KivDropCompressLevel::balanced:
        request.video.codec = hevc ? VideoPlan::Codec::hevc : VideoPlan::Codec::h264;
        request.video.crf = hevc ? 26 : 23;
        // Limits for the long and short side, not for width and height, so they suit upright
        // videos too: 2160 by 3840 comes down to 1080 by 1920.
        request.video.maxLongSide = 1920;
        request.video.maxShortSide = 1080;
        break;
    case KivDropCompressLevel::smallest:
        request.video.codec = VideoPlan::Codec::h264;
        request.video.crf = 28;
        request.video.maxLongSide = 1280;
        request.video.maxShortSide = 720;
        break;
    }
    // x265's own pace at "medium" is far slower than a user waits for.
    request.video.preset = hevc ? QStringLiteral("fast") : QStringLiteral("medium");
    const auto name = [&] { return path(KivDropProcessor::outputURL(input, QStringLiteral("-smaller"), QStringLiteral("mp4"))); };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // runExport gets a copy of the request and sets the staged path there. Its error,
            // cancellation included, is returned before the size is compared.
            if (Step s = runExport(request, out, progress, cancel); !s)
                return s;
            return sizeGuard(out, input, QStringLiteral("This video is already as small as it gets."));
        },
        cancel);
}

} // namespace

KivDropResult KivDropProcessor::compress(const QUrl& input, KivDropCompressLevel level, const KivDropProgress& progress,
                                         const CancelToken& cancel)
{
    // Only videos use both the level and the progress callback. Photos take the level but report
    // no progress, and PDFs take neither.
    switch (KivDropKind(input)) {
    case KivDropKind::image: return compressPhoto(input, level, cancel);
    case KivDropKind::video: return compressVideo(input, level, progress, cancel);
    case KivDropKind::pdf: return reducePDF(input, cancel);
    default: return refuse(QStringLiteral("Reduce Size works with videos, photos and PDFs."));
    }
}

KivDropResult KivDropProcessor::reducePDF(const QUrl& input, const CancelToken& cancel)
{
    const auto name = [&] { return path(outputURL(input, QStringLiteral("-smaller"), QStringLiteral("pdf"))); };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // Only an unreadable input is told apart; other errors are reported as a failure to
            // save.
            if (auto done = PdfTools::reduce(path(input), out); !done) {
                if (done.error().code == MediaError::Code::unreadable)
                    return fail(QStringLiteral("This PDF couldn't be read."));
                return fail(QStringLiteral("The smaller PDF couldn't be saved."));
            }
            return sizeGuard(out, input, QStringLiteral("This PDF is already as small as it gets."));
        },
        cancel);
}

KivDropResult KivDropProcessor::convert(const QUrl& input, const KivDropProgress& progress, const CancelToken& cancel)
{
    switch (KivDropKind(input)) {
    case KivDropKind::audio: {
        // The same settings as appleM4A in the media export, which is local to its own source
        // file. A change to one should be made to the other if both are to keep giving the same
        // M4A.
        TranscodeRequest request;
        request.input = path(input);
        request.container = QStringLiteral("ipod");
        request.requireAudio = true;
        request.fastStart = true;
        request.audio.mode = AudioPlan::Mode::copyOrEncode;
        request.audio.bitRate = 256000;
        const auto name = [&] { return path(outputURL(input, QString(), QStringLiteral("m4a"))); };
        return produce(
            name, StagedOutput::Type::file, [&](const QString& out) { return runExport(request, out, progress, cancel); }, cancel);
    }
    case KivDropKind::video:
        return exportMedia(input, KivDropMediaFormat::mp4, progress, cancel);
    case KivDropKind::image: {
        // A photo already in the chosen format becomes a JPEG instead, a JPEG a PNG.
        KivDropImageFormat target = KivDropImageFormat::current();
        const std::optional<FileType> type = FileType::forFileName(input.fileName());
        // The present format is judged by the file name, not the contents, and an unknown
        // extension leaves the chosen format in place. With PNG chosen, "a.png" becomes a JPEG;
        // with JPEG chosen, "a.jpg" becomes a PNG.
        if (type && type->conformsTo(target.typeName()))
            target = target == KivDropImageFormat::jpeg ? KivDropImageFormat::png : KivDropImageFormat::jpeg;
        const auto name = [&] { return path(outputURL(input, QString(), target.fileExtension())); };
        // A side limit of 0 keeps the photo at its full size.
        return produce(
            name, StagedOutput::Type::file,
            [&](const QString& out) { return reencode(input, out, encodingFor(target), 0.9, 0); }, cancel);
    }
    default:
        return refuse(QStringLiteral("Convert works with photos, videos and audio."));
    }
}

} // namespace quavelin
