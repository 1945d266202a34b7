/*
 * Makes new content out of one picture: another format, a smaller copy, a copy without metadata, a
 * cutout or its text. Each operation does its checks first and calls produce only when there is
 * something to write, so a refusal creates no file. The name and write functions capture locals by
 * reference, which works because produce calls them before it returns. Recognised text can also
 * come back directly, without a file.
 */
#include "shelf/KivDropProcessor.h"

#include "media/FileType.h"
#include "media/ImageCodec.h"
#include "media/ImageMetadata.h"
#include "media/SubjectCutout.h"
#include "media/TextRecognizer.h"
#include "shelf/KivDropKind.h"
#include "shelf/KivDropProcessorSupport.h"

#include <algorithm>

namespace quavelin {

using namespace processing;

namespace {

const KivDropImageFormat writableFormats[] = {KivDropImageFormat::png, KivDropImageFormat::jpeg, KivDropImageFormat::heic,
                                              KivDropImageFormat::tiff};

// Judged by the file name alone; the content isn't opened. An empty result means the name is of no
// type we write, and the callers then use PNG.
std::optional<KivDropImageFormat> formatOfName(const QUrl& input)
{
    const std::optional<FileType> type = FileType::forFileName(input.fileName());
    if (!type)
        return std::nullopt;
    for (KivDropImageFormat f : writableFormats)
        if (type->conformsTo(f.typeName()))
            return f;
    return std::nullopt;
}

// The suffix goes between name and extension, so photo.jpg at half size becomes photo-50%.jpg.
QString resizeSuffix(KivDropResize preset)
{
    switch (preset) {
    case KivDropResize::half: return QStringLiteral("-50%");
    case KivDropResize::quarter: return QStringLiteral("-25%");
    case KivDropResize::max2048: return QStringLiteral("-2048px");
    case KivDropResize::max1080: return QStringLiteral("-1080px");
    }
    return {};
}

} // namespace

KivDropResult KivDropProcessor::convertImage(const QUrl& input, KivDropImageFormat format, const CancelToken& cancel)
{
    const std::optional<FileType> type = FileType::forFileName(input.fileName());
    // Only the name is compared, so a file without a known extension goes on to be converted
    // whatever it holds.
    if (type && type->conformsTo(format.typeName()))
        return fail(QStringLiteral("This photo is already ") + format.rawValue().toUpper() + QLatin1Char('.'));
    // There is no suffix: the copy differs from the original by its extension, and gets a number
    // if that name is taken.
    const auto name = [&] { return path(outputURL(input, QString(), format.fileExtension())); };
    return produce(
        name, StagedOutput::Type::file, [&](const QString& out) { return reencode(input, out, encodingFor(format), 0.9, 0); },
        cancel);
}

QString KivDropProcessor::writableType(const QUrl& input)
{
    return formatOfName(input).value_or(KivDropImageFormat::png).typeName();
}

KivDropResult KivDropProcessor::resize(const QUrl& input, KivDropResize preset, const CancelToken& cancel)
{
    const auto info = ImageCodec::info(path(input));
    if (!info || info->width <= 0 || info->height <= 0)
        return fail(QStringLiteral("This image couldn't be read."));
    const int longest = std::max(info->width, info->height);
    // The preset turns the longest side into a target for the longest side, so one number serves
    // both upright and wide photos.
    const int target = preset.targetLongestSide(longest);
    // The copy must come out smaller. With a longest side of 1600, a target of 1600 or 2048 is
    // refused, so a photo isn't enlarged or written again at the same size.
    if (target >= longest)
        return fail(QStringLiteral("This photo is already ") + QString::number(longest) + QStringLiteral(" pixels or smaller."));

    // The photo keeps its type and its extension as written when it has one we write.
    const std::optional<KivDropImageFormat> own = formatOfName(input);
    const KivDropImageFormat format = own.value_or(KivDropImageFormat::png);
    // photo.JPG keeps JPG, while a WebP picture is written as PNG and named .png to match.
    const QString ext = own ? FileType::extension(input.fileName()) : QStringLiteral("png");
    const auto name = [&] { return path(outputURL(input, resizeSuffix(preset), ext)); };
    return produce(
        name, StagedOutput::Type::file, [&](const QString& out) { return reencode(input, out, encodingFor(format), 0.9, target); },
        cancel);
}

KivDropResult KivDropProcessor::removeMetadata(const QUrl& input, const CancelToken& cancel)
{
    // The copy keeps the original's bytes, so its name must say what they
    // are: the own extension when it agrees with the content, else the
    // detected type's.
    const QString detected = ImageMetadata::mimeType(path(input));
    if (detected.isEmpty())
        return fail(QStringLiteral("This image couldn't be read."));
    QString ext = FileType::extension(input.fileName());
    const std::optional<FileType> named = FileType::forExtension(ext);
    // JPEG data in a file called photo.png fails this test, since PNG doesn't conform to the
    // detected type, and the copy gets the preferred suffix for JPEG. If the detected type offers
    // no suffix, the old extension stays, and png is used only when there was none.
    if (!named || !named->conformsTo(detected)) {
        const std::optional<FileType> type = FileType::forName(detected);
        if (type && !type->preferredSuffix().isEmpty())
            ext = type->preferredSuffix();
        else if (ext.isEmpty())
            ext = QStringLiteral("png");
    }
    const auto name = [&] { return path(outputURL(input, QStringLiteral("-clean"), ext)); };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // The copy is made from the file itself rather than from decoded pixels, so the
            // picture isn't compressed a second time.
            const auto done = ImageMetadata::stripCopy(path(input), out);
            if (done)
                return {};
            // The codes become messages here, so that a type that can't be stripped reads
            // differently from a damaged file.
            switch (done.error().code) {
            case MediaError::Code::unreadable: return fail(QStringLiteral("This image couldn't be read."));
            case MediaError::Code::unsupported: return fail(QStringLiteral("This image type can't be saved without its metadata."));
            default: return fail(QStringLiteral("The metadata couldn't be removed from this image."));
            }
        },
        cancel);
}

KivDropResult KivDropProcessor::removeBackground(const QUrl& input, bool onWhite, const CancelToken& cancel)
{
    const auto photo = ImageCodec::load(path(input));
    if (!photo)
        return fail(QStringLiteral("This image couldn't be read."));
    // Loading and cutting out take no cancel token, so a cancel is noticed only between them and
    // again in produce.
    if (cancel.isCancelled())
        return cancelled();
    // Done before produce, so a photo without a clear subject ends here with no file staged.
    const auto cutout = SubjectCutout::cutOut(*photo, onWhite);
    if (!cutout) {
        // Finding no subject is an ordinary outcome for some photos and gets its own message,
        // apart from a real failure.
        if (cutout.error().code == MediaError::Code::empty)
            return fail(QStringLiteral("Couldn't find a clear subject in this photo."));
        return fail(QStringLiteral("Background removal failed."));
    }
    const auto name = [&] {
        return path(outputURL(input, onWhite ? QStringLiteral("-on-white") : QStringLiteral("-cutout"), QStringLiteral("png")));
    };
    return produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // PNG keeps the transparency that a cutout without the white background needs.
            if (!ImageCodec::save(*cutout, out, ImageEncoding::png, 1.0))
                return fail(QStringLiteral("Couldn't save the cutout."));
            return {};
        },
        cancel);
}

KivDropResult KivDropProcessor::extractText(const QUrl& input, bool asFile, const CancelToken& cancel)
{
    // PDFs branch off before the image loader, which would treat them as pictures.
    if (KivDropKind(input) == KivDropKind::pdf)
        return pdfText(input, asFile, cancel);
    const auto photo = ImageCodec::load(path(input));
    if (!photo)
        return fail(QStringLiteral("This image couldn't be read."));
    const auto lines = TextRecognizer::recognizeLines(*photo);
    if (!lines)
        return fail(lines.error().detail);
    // A picture without text is reported as a failure, so no empty text or file reaches the shelf.
    if (lines->isEmpty())
        return fail(QStringLiteral("No text found in this image."));
    const QString text = lines->join(QLatin1Char('\n'));
    // The direct text result below skips produce and its cancel checks, so a cancel during
    // recognition has to be caught here.
    if (cancel.isCancelled())
        return cancelled();
    if (!asFile)
        return KivDropItem::Text{text};
    const auto name = [&] { return path(outputURL(input, QStringLiteral("-text"), QStringLiteral("txt"))); };
    return produce(name, StagedOutput::Type::file, [&](const QString& out) { return writeText(out, text); }, cancel);
}

} // namespace quavelin
