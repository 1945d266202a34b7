/*
 * Exports a video or sound file to another media format, pulls the sound out of a video, and makes
 * GIFs. Each public operation builds two callables, one that names the result and one that writes
 * it, and hands both to produce, which gives the writer a staged path. The writers fill in a
 * TranscodeRequest and run it through runExport or writePCM, which turn the transcoder's error
 * codes into sentences for the user. MP3 takes a longer way, through a temporary WAV and a
 * command-line encoder, and GIF goes through MediaFrames instead of the transcoder. Cancellation
 * travels back as its own kind of error, so it can be told from a failure.
 */
#include "shelf/KivDropProcessor.h"

#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropMP3.h"
#include "shelf/KivDropProcessorSupport.h"

#include <QDir>
#include <QFileInfo>

namespace quavelin {

using namespace processing;

namespace processing {

// The request is taken by value, so setting the staged path changes only this copy. A caller such
// as compressVideo can therefore prepare its request before any staged path exists and keep it
// unchanged.
Step runExport(TranscodeRequest request, const QString& output, const KivDropProgress& progress, const CancelToken& cancel)
{
    request.output = output;
    const auto done = MediaTranscoder::transcode(request, progress, cancel);
    if (done)
        return {};
    // Codes without a case of their own share the general sentence at the end, so a new MediaError
    // code still gives the user a message.
    switch (done.error().code) {
    case MediaError::Code::cancelled: return cancelled();
    case MediaError::Code::noAudio: return fail(QStringLiteral("This file has no sound."));
    case MediaError::Code::noVideo: return fail(QStringLiteral("This file has no video."));
    case MediaError::Code::unreadable: return fail(QStringLiteral("This file can't be exported on this Mac."));
    default: return fail(QStringLiteral("The export didn't finish."));
    }
}

// Serves both the plain PCM exports and the AAC output of audioTool; the bit rate alone decides
// which. A caller that wants PCM must pass 0.
Step writePCM(const QUrl& source, const QString& output, const QString& container, int channels, int aacBitRate,
              const KivDropProgress& progress, const CancelToken& cancel)
{
    TranscodeRequest request;
    request.input = path(source);
    request.output = output;
    request.container = container;
    request.requireAudio = true;
    request.audio.mode = AudioPlan::Mode::encode;
    // A positive bit rate selects AAC whatever the container is: "ipod" with 96000 gives AAC. With
    // 0 the container sets the byte order, since AIFF holds its samples big-endian and WAV
    // little-endian: "aiff" gives pcm_s16be and "wav" gives pcm_s16le.
    request.audio.encoder = aacBitRate > 0                          ? QStringLiteral("aac")
                            : container == QLatin1String("aiff") ? QStringLiteral("pcm_s16be")
                                                                 : QStringLiteral("pcm_s16le");
    request.audio.sampleRate = 44100;
    request.audio.channels = channels;
    request.audio.bitRate = aacBitRate;
    const auto done = MediaTranscoder::transcode(request, progress, cancel);
    if (done)
        return {};
    switch (done.error().code) {
    case MediaError::Code::cancelled: return cancelled();
    case MediaError::Code::noAudio: return fail(QStringLiteral("This file has no sound."));
    case MediaError::Code::unreadable: return fail(QStringLiteral("The sound couldn't be read."));
    default: return fail(QStringLiteral("The sound couldn't be saved."));
    }
}

} // namespace processing

namespace {

// The highest-quality export: streams the container takes pass through
// untouched, anything else becomes H.264 and AAC.
TranscodeRequest highestQuality(const QString& source, const QString& container)
{
    TranscodeRequest r;
    r.input = source;
    r.container = container;
    r.video.mode = VideoPlan::Mode::copyOrEncode;
    r.video.codec = VideoPlan::Codec::h264;
    // A lower CRF means higher quality. This number and the audio bit rate below matter only for a
    // stream that has to be encoded again.
    r.video.crf = 18;
    r.audio.mode = AudioPlan::Mode::copyOrEncode;
    r.audio.bitRate = 192000;
    r.fastStart = true;
    return r;
}

// M4A as the music apps make it: AAC, passed through when it already is.
TranscodeRequest appleM4A(const QString& source)
{
    TranscodeRequest r;
    r.input = source;
    // FFmpeg's name for its M4A container is "ipod"; the file extension is chosen separately, by
    // the caller's outputURL.
    r.container = QStringLiteral("ipod");
    r.requireAudio = true;
    r.audio.mode = AudioPlan::Mode::copyOrEncode;
    r.audio.bitRate = 256000;
    r.fastStart = true;
    return r;
}

// Sound first copied as PCM into the shelf cache, then handed to a command-line encoder.
Step viaTemporaryWAV(const QUrl& source, const QString& output, const QString& tool, const QStringList& before,
                     double copyShare, const KivDropProgress& progress, const CancelToken& cancel)
{
    const QString wav = path(KivDropCache::newURL(QStringLiteral("audio.wav")));
    // Its destructor runs on every return below, so the WAV goes away after success, failure and
    // cancellation alike. It removes the whole folder, so the folder from newURL must hold nothing
    // that anyone else still needs.
    struct RemoveFolder {
        QString folder;
        ~RemoveFolder() { QDir(folder).removeRecursively(); }
    } cleanup{QFileInfo(wav).absolutePath()};
    // Tested before any sound is decoded, so a missing folder gets its own sentence and not
    // writePCM's general one.
    if (!QFileInfo(cleanup.folder).isDir())
        return fail(QStringLiteral("The shelf's cache folder couldn't be created."));
    // Stereo PCM, because the bit rate is 0. The copy reports into the first copyShare of the
    // progress: with 0.6, a half-finished copy shows as 0.3.
    if (Step copied = writePCM(source, wav, QStringLiteral("wav"), 2, 0, scaled(progress, 0, copyShare), cancel); !copied)
        return copied;
    // The arguments must end with the input and then the output, after the options. For MP3 the
    // command becomes the tool with --quiet -V 2, the WAV, then the staged file. runEncoder takes
    // no progress callback, so the progress rests at copyShare until the encoder is done.
    if (Step encoded = runEncoder(tool, before + QStringList{wav, output}, output, cancel); !encoded)
        return encoded;
    // The callback may be empty, and calling an empty one must be avoided.
    if (progress)
        progress(1.0);
    return {};
}

// FLAC and Opus are written by FFmpeg's own encoders.
TranscodeRequest encodedAudio(const QString& source, const QString& container, const QString& encoder, int rate, int bitRate)
{
    // The rate is a parameter because FLAC is written at 44100 and Opus at 48000. FLAC is lossless
    // and has no bit rate to aim for, so its caller passes 0.
    TranscodeRequest r;
    r.input = source;
    r.container = container;
    r.requireAudio = true;
    r.audio.mode = AudioPlan::Mode::encode;
    r.audio.encoder = encoder;
    r.audio.sampleRate = rate;
    r.audio.channels = 2;
    r.audio.bitRate = bitRate;
    return r;
}

} // namespace

// The switch only chooses the writer; nothing is written until produce runs it at the end. The
// writers capture the parameters and input by reference, which holds because produce is called
// before this function returns.
KivDropResult KivDropProcessor::exportMedia(const QUrl& source, KivDropMediaFormat format, const KivDropProgress& progress,
                                            const CancelToken& cancel)
{
    // GIF has to leave here. Its case in the switch sets no writer, and calling an empty
    // std::function throws.
    if (format == KivDropMediaFormat::gif)
        return makeGIF(source, progress, cancel);
    const QString input = path(source);
    // A callable and not a finished string, because produce asks again when the name has been
    // taken in the meantime.
    const auto name = [&] { return path(outputURL(source, QString(), format.fileExtension())); };
    std::function<Step(const QString&)> write;
    switch (format) {
    case KivDropMediaFormat::mp4:
    case KivDropMediaFormat::mov:
        // The format's raw value doubles as the container name handed to the transcoder.
        write = [&](const QString& out) { return runExport(highestQuality(input, format.rawValue()), out, progress, cancel); };
        break;
    case KivDropMediaFormat::m4a:
        write = [&](const QString& out) { return runExport(appleM4A(input), out, progress, cancel); };
        break;
    case KivDropMediaFormat::wav:
        write = [&](const QString& out) { return writePCM(source, out, QStringLiteral("wav"), 2, 0, progress, cancel); };
        break;
    case KivDropMediaFormat::aiff:
        write = [&](const QString& out) { return writePCM(source, out, QStringLiteral("aiff"), 2, 0, progress, cancel); };
        break;
    case KivDropMediaFormat::mp3: {
        // Looked up before produce is called, so a missing encoder is refused as unsupported
        // without any staging.
        const std::optional<QString> lame = KivDropMP3::encoder();
        if (!lame)
            return refuse(QStringLiteral("MP3 needs an MP3 encoder (LAME) on this Mac."));
        // The tool path is captured by value: lame lives only inside this case's braces and is
        // gone by the time produce runs the writer.
        write = [&, tool = *lame](const QString& out) {
            return viaTemporaryWAV(source, out, tool, {QStringLiteral("--quiet"), QStringLiteral("-V"), QStringLiteral("2")}, 0.6,
                                   progress, cancel);
        };
        break;
    }
    case KivDropMediaFormat::flac:
        write = [&](const QString& out) {
            return runExport(encodedAudio(input, QStringLiteral("flac"), QStringLiteral("flac"), 44100, 0), out, progress, cancel);
        };
        break;
    case KivDropMediaFormat::opus:
        // Opus runs at 48 kHz only.
        write = [&](const QString& out) {
            return runExport(encodedAudio(input, QStringLiteral("ogg"), QStringLiteral("libopus"), 48000, 96000), out, progress,
                             cancel);
        };
        break;
    case KivDropMediaFormat::gif:
        break;
    }
    return produce(name, StagedOutput::Type::file, write, cancel);
}

KivDropResult KivDropProcessor::extractAudio(const QUrl& source, const KivDropProgress& progress, const CancelToken& cancel)
{
    // A failed probe is no reason to stop here. Only a probe that succeeds and finds no sound ends
    // the work early; otherwise the transcoder tries the file and reports its own error.
    const auto info = MediaProbe::probe(path(source));
    if (info && !info->hasAudio)
        return fail(QStringLiteral("This video has no sound to extract."));
    const auto name = [&] { return path(outputURL(source, QString(), QStringLiteral("m4a"))); };
    return produce(
        name, StagedOutput::Type::file, [&](const QString& out) { return runExport(appleM4A(path(source)), out, progress, cancel); },
        cancel);
}

KivDropResult KivDropProcessor::makeGIF(const QUrl& source, const KivDropProgress& progress, const CancelToken& cancel)
{
    const auto name = [&] { return path(outputURL(source, QString(), QStringLiteral("gif"))); };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            MediaFrames::GifRequest request;
            request.input = path(source);
            request.output = out;
            const auto made = MediaFrames::makeGif(request, progress, cancel);
            if (made)
                return {};
            // An empty video and a failed write have their own sentences here, unlike in
            // runExport, which leaves both to its general one.
            switch (made.error().code) {
            case MediaError::Code::cancelled: return cancelled();
            case MediaError::Code::empty: return fail(QStringLiteral("This video is empty."));
            case MediaError::Code::noVideo: return fail(QStringLiteral("This file has no video."));
            case MediaError::Code::writeFailed: return fail(QStringLiteral("The GIF couldn't be saved."));
            default: return fail(QStringLiteral("The GIF couldn't be made."));
            }
        },
        cancel);
}

} // namespace quavelin
