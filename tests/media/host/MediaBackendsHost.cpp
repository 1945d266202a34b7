// A helper for the module-loading tests: calls every public media function
// once and prints one line per call, "<call>: <outcome>". The tests copy it
// into folders of their own, with and without the module beside it.
// Usage: media_backends_host <photo> <scratch folder>
#include "media/ImageCodec.h"
#include "media/ImageMetadata.h"
#include "media/MediaBackends.h"
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "media/MediaTranscoder.h"
#include "media/PdfDocument.h"
#include "media/PdfTools.h"
#include "media/SubjectCutout.h"
#include "media/TextRecognizer.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

using namespace quavelin;

namespace {

// All output passes through here. The temporary behind qPrintable lives until printf returns.
void report(const char* call, const QString& outcome) { std::printf("%s: %s\n", call, qPrintable(outcome)); }

// Turns a result into one of three outcomes. "unavailable" gets its own wording so that a missing
// backend can be told from a call that ran and failed, which prints its numeric code and detail.
// The inner calls pass a QString and so reach the plain overload, not this template again.
template <class T>
void report(const char* call, const MediaResult<T>& result)
{
    if (result)
        report(call, QStringLiteral("ok"));
    else if (result.error().code == MediaError::Code::unavailable)
        report(call, QStringLiteral("unavailable: ") + result.error().detail);
    else
        report(call, QStringLiteral("error %1: %2").arg(int(result.error().code)).arg(result.error().detail));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Wrong usage is the one case with a non-zero exit status. Failed media calls still end in 0,
    // because their outcome is in the printed lines.
    if (argc != 3)
        return 2;
    const QString photo = QString::fromLocal8Bit(argv[1]);
    // The folder has to exist already, since nothing here creates it. Each writing call below uses
    // a file name of its own, so no call overwrites another's output.
    const QString scratch = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    const QImage picture(8, 6, QImage::Format_RGB32);

    // On success the size is printed instead of "ok". The variable is still in scope in the else
    // branch, which hands the failed result to the template for its error text.
    if (const auto info = ImageCodec::info(photo))
        report("ImageCodec::info", QStringLiteral("%1x%2").arg(info->width).arg(info->height));
    else
        report("ImageCodec::info", info);
    report("ImageCodec::reencode", ImageCodec::reencode(photo, scratch + QStringLiteral("re.jpg"), ImageEncoding::jpeg, 0.8));
    report("ImageCodec::load", ImageCodec::load(photo));
    report("ImageCodec::save", ImageCodec::save(picture, scratch + QStringLiteral("saved.png"), ImageEncoding::png, 1));
    report("ImageMetadata::stripCopy", ImageMetadata::stripCopy(photo, scratch + QStringLiteral("stripped.png")));
    report("ImageMetadata::mimeType", ImageMetadata::mimeType(photo));
    // A plain number, so there is no error form to print for this call.
    report("ImageMetadata::orientation", QString::number(ImageMetadata::orientation(photo)));
    report("MediaFrames::frameAt", MediaFrames::frameAt(photo, 0));
    // Just input and output are given; the remaining settings keep their defaults.
    report("MediaFrames::makeGif", MediaFrames::makeGif({photo, scratch + QStringLiteral("a.gif")}));
    report("MediaProbe::probe", MediaProbe::probe(photo));
    // The input is a photo, not a clip, and the video and audio plans stay at their defaults.
    // Whatever comes back is printed, so the run goes on even when the transcode fails.
    TranscodeRequest request;
    request.input = photo;
    request.output = scratch + QStringLiteral("a.mp4");
    request.container = QStringLiteral("mp4");
    report("MediaTranscoder::transcode", MediaTranscoder::transcode(request));
    report("MediaTranscoder::canEncodeHEVC", MediaTranscoder::canEncodeHEVC() ? QStringLiteral("yes") : QStringLiteral("no"));
    // The outcome is tested for truth alone, so a failure prints "none" without a reason, unlike
    // the MediaResult calls around it.
    report("PdfDocument::open", PdfDocument::open(photo) ? QStringLiteral("open") : QStringLiteral("none"));
    report("PdfTools::merge", PdfTools::merge({photo}, scratch + QStringLiteral("merged.pdf")));
    report("PdfTools::reduce", PdfTools::reduce(photo, scratch + QStringLiteral("reduced.pdf")));
    report("PdfTools::fromImages", PdfTools::fromImages({photo}, scratch + QStringLiteral("photos.pdf"), QStringLiteral("t")));
    report("SubjectCutout::cutOut", SubjectCutout::cutOut(picture, false));
    report("TextRecognizer::recognizeLines", TextRecognizer::recognizeLines(picture));
    return 0;
}
