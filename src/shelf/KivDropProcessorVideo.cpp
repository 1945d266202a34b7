/*
 * Applies the small video and audio tools: saving a frame, removing the sound, changing the speed,
 * and making recordings smaller or mono. videoTool probes the file first, then either hands over
 * to saveFrame or builds one TranscodeRequest that runExport carries out. audioTool skips the
 * probe and goes through writePCM with a bit rate, so its output is AAC. All results are staged by
 * produce and named after the source with a suffix for the tool.
 */
#include "shelf/KivDropProcessor.h"

#include "media/FileType.h"
#include "media/ImageCodec.h"
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "shelf/KivDropProcessorSupport.h"

#include <algorithm>

namespace quavelin {

using namespace processing;

namespace {

// A copy of a .mov stays a QuickTime movie; everything else becomes MPEG-4.
QString copyExtension(const QUrl& source)
{
    return FileType::extension(source.fileName()).toLower() == QLatin1String("mov") ? QStringLiteral("mov")
                                                                                     : QStringLiteral("mp4");
}

// A clip of 1.4 seconds gives its frame at 0.7, one of 10 seconds at 1.0. The frame is decoded
// before produce is called, so a video that gives no picture never gets as far as staging a file.
KivDropResult saveFrame(const QUrl& source, double duration, const CancelToken& cancel)
{
    // Half way into a short clip, one second into a longer one.
    const double at = std::min(duration / 2, 1.0);
    const auto picture = MediaFrames::frameAt(path(source), at);
    if (!picture) {
        if (picture.error().code == MediaError::Code::noVideo)
            return fail(QStringLiteral("This file has no video."));
        return fail(QStringLiteral("The frame couldn't be saved."));
    }
    const auto name = [&] { return path(KivDropProcessor::outputURL(source, QStringLiteral("-frame"), QStringLiteral("png"))); };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            if (!ImageCodec::save(*picture, out, ImageEncoding::png, 1.0))
                return fail(QStringLiteral("The frame couldn't be saved."));
            return {};
        },
        cancel);
}

} // namespace

KivDropResult KivDropProcessor::videoTool(const QUrl& source, const KivDropVideoTool& tool, const KivDropProgress& progress,
                                          const CancelToken& cancel)
{
    // Unlike in extractAudio, a failed probe ends the work, because saveFrame needs the duration
    // and the other tools need to know that there is a picture.
    const auto info = MediaProbe::probe(path(source));
    if (!info)
        return fail(QStringLiteral("This file can't be exported on this Mac."));
    // Comes before the test for a picture because saveFrame reports a missing one itself.
    if (tool.kind() == KivDropVideoTool::Kind::saveFrame)
        return saveFrame(source, info->duration, cancel);
    if (!info->hasVideo)
        return fail(QStringLiteral("This file has no video."));

    // Serves as both the container name and the file extension, which keeps the two in agreement.
    const QString ext = copyExtension(source);
    TranscodeRequest request;
    request.input = path(source);
    request.container = ext;
    request.requireVideo = true;
    request.fastStart = true;
    request.video.codec = VideoPlan::Codec::h264;
    request.video.crf = 18;
    QString suffix;
    // Without a change of speed the picture can pass through untouched; the codec and CRF above
    // apply only if it has to be encoded.
    if (tool.kind() == KivDropVideoTool::Kind::removeAudio) {
        suffix = QStringLiteral("-silent");
        request.video.mode = VideoPlan::Mode::copyOrEncode;
        request.audio.mode = AudioPlan::Mode::drop;
    } else {
        // A new speed changes the timing of both streams, so neither is passed through. The suffix
        // only tells faster from slower: a factor of 2 gives "-2x" and 0.5 gives "-half-speed", so
        // a further speed would need a suffix of its own.
        suffix = tool.factor() > 1 ? QStringLiteral("-2x") : QStringLiteral("-half-speed");
        request.speed = tool.factor();
        request.video.mode = VideoPlan::Mode::encode;
        request.audio.mode = AudioPlan::Mode::encode;
        request.audio.bitRate = 192000;
    }
    const auto name = [&] { return path(outputURL(source, suffix, ext)); };
    return produce(
        name, StagedOutput::Type::file, [&](const QString& out) { return runExport(request, out, progress, cancel); }, cancel);
}

KivDropResult KivDropProcessor::audioTool(const QUrl& source, KivDropAudioTool tool, const KivDropProgress& progress,
                                          const CancelToken& cancel)
{
    const bool smaller = tool == KivDropAudioTool::smaller;
    const auto name = [&] {
        return path(outputURL(source, smaller ? QStringLiteral("-smaller") : QStringLiteral("-mono"), QStringLiteral("m4a")));
    };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // Smaller keeps two channels at 96000 bits per second, while mono mixes down to one at
            // 128000. Both rates are above 0, which is what makes writePCM choose AAC.
            if (Step s = writePCM(source, out, QStringLiteral("ipod"), smaller ? 2 : 1, smaller ? 96000 : 128000, progress, cancel); !s)
                return s;
            // Only the smaller tool promises a smaller file. A mono copy is kept whatever its
            // size, as the single channel is the point of it.
            if (smaller)
                return sizeGuard(out, source, QStringLiteral("This recording is already as small as it gets."));
            return {};
        },
        cancel);
}

} // namespace quavelin
