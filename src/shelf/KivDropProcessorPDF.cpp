/*
 * Gets text and page images out of PDFs and builds PDFs from other PDFs or from photos. Each
 * operation checks its input first, then gives produce a callable that names the result and one
 * that writes it to a staged path. Merging and photo PDFs also report which inputs were left out:
 * the writer stores their positions in a local list, and after produce returns these are turned
 * back into URLs and joined to the result. Pages and photos that can't be used don't by themselves
 * fail the whole job.
 */
#include "shelf/KivDropProcessor.h"

#include "media/FileType.h"
#include "media/ImageCodec.h"
#include "media/PdfDocument.h"
#include "media/PdfTools.h"
#include "shelf/KivDropProcessorSupport.h"

#include <QFileInfo>

namespace quavelin {

using namespace processing;

namespace {

// Page images are drawn at print resolution; a page so large that this
// would not fit in memory is drawn at a lower one. 40 megapixels still
// give an A2 sheet its full 300 dots per inch.
constexpr double pageDPI = 300;
// An A2 page at 300 dots per inch is about 4961 by 7016 pixels, or 34.8 million, and stays below
// this limit. A1 would be 69.7 million, so it has to drop to about 227 dots per inch to fit.
constexpr double maxPagePixels = 40e6;
constexpr double pageQuality = 0.92;

// The inputs at the given positions.
QList<QUrl> pick(const QList<QUrl>& inputs, const QList<int>& positions)
{
    // Each position must be a valid index into inputs, as QList::at does not accept others. The
    // result follows the order of the positions, and no positions give an empty list.
    QList<QUrl> picked;
    for (int i : positions)
        picked << inputs.at(i);
    return picked;
}

// On failure only the error is passed on and the list is dropped, so callers may build leftOut
// without checking the result first.
KivDropCombinedResult combined(KivDropResult result, QList<QUrl> leftOut)
{
    if (!result)
        return std::unexpected(result.error());
    return KivDropCombined{std::move(*result), std::move(leftOut)};
}

// The URL of a name in the folder of the first input, for outputURL to work from.
QUrl besideFirst(const QList<QUrl>& inputs, const QString& name)
{
    // The list must not be empty, since first() needs an element; mergePDFs and makePDF both
    // return early for an empty one. With a first input of /a/x.pdf and the name "Merged" this
    // gives /a/Merged, which need not exist.
    return QUrl::fromLocalFile(QFileInfo(path(inputs.first())).absolutePath() + QLatin1Char('/') + name);
}

} // namespace

// With asFile off, the text itself is the result and no file is written. A PDF that can't be
// opened and one without text end in the same sentence.
KivDropResult KivDropProcessor::pdfText(const QUrl& input, bool asFile, const CancelToken& cancel)
{
    const std::optional<PdfDocument> document = PdfDocument::open(path(input));
    // Trimming makes a document whose text is only spaces and line breaks count as having none.
    const QString text = document ? document->text().trimmed() : QString();
    if (text.isEmpty())
        return fail(QStringLiteral("This PDF has no selectable text (scanned pages need OCR)."));
    // Reading the text does not take the token, so a cancellation during it is first noticed here.
    if (cancel.isCancelled())
        return cancelled();
    if (!asFile)
        return KivDropItem::Text{text};
    const auto name = [&] { return path(outputURL(input, QStringLiteral("-text"), QStringLiteral("txt"))); };
    return produce(name, StagedOutput::Type::file, [&](const QString& out) { return writeText(out, text); }, cancel);
}

// A PDF with one page becomes a single image; one with more becomes a folder of numbered images.
// The document stays open for the whole call because the writers draw from it by reference.
KivDropResult KivDropProcessor::pdfPages(const QUrl& input, KivDropImageFormat format, const KivDropProgress& progress,
                                         const CancelToken& cancel)
{
    const std::optional<PdfDocument> document = PdfDocument::open(path(input));
    if (!document || document->pageCount() <= 0)
        return fail(QStringLiteral("This PDF couldn't be read."));
    const int count = document->pageCount();
    const QString base = FileType::deletingExtension(input.fileName());
    const QString ext = format.fileExtension();
    const ImageEncoding encoding = encodingFor(format);

    // A single page takes the PDF's own name with the image extension, with no number and no
    // folder. Here a page that can't be drawn fails the job, as nothing else would be left.
    if (count == 1) {
        const auto name = [&] { return path(outputURL(input, QString(), ext)); };
        return produce(
            name, StagedOutput::Type::file,
            [&](const QString& out) -> Step {
                const std::optional<QImage> page = document->render(0, pageDPI, maxPagePixels);
                if (!page || !ImageCodec::save(*page, out, encoding, pageQuality))
                    return fail(QStringLiteral("The pages couldn't be saved."));
                if (progress)
                    progress(1.0);
                return {};
            },
            cancel);
    }

    // Beside the PDF, or in Downloads, as every other output.
    const QString folder = QFileInfo(path(outputURL(input, QString(), ext))).absolutePath();
    // For "Report.pdf" the folder is "Report pages", then "Report pages 2" when that is taken. It
    // is looked up afresh on each call, so a name taken during the work is passed over.
    const auto name = [&] { return freeName(folder, base + QStringLiteral(" pages")); };
    return produce(
        name, StagedOutput::Type::folder,
        [&](const QString& pages) -> Step {
            int saved = 0;
            for (int i = 0; i < count; ++i) {
                if (cancel.isCancelled())
                    return cancelled();
                const std::optional<QImage> page = document->render(i, pageDPI, maxPagePixels);
                if (page) {
                    // The number is padded to three digits so that names sort in page order: page
                    // 7 of "Report" becomes "Report 007". Page 1000 simply gets four digits. Only
                    // the number goes through arg(), so a "%1" in the PDF's name stays as it is.
                    const QString file = pages + QLatin1Char('/') + base + QLatin1Char(' ') +
                                         QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')) + QLatin1Char('.') + ext;
                    // A page that cannot be drawn or stored is left out; the rest still count.
                    if (ImageCodec::save(*page, file, encoding, pageQuality))
                        ++saved;
                }
                // Pages that were left out count as well, so the progress still reaches 1.0 on the
                // last page.
                if (progress)
                    progress(double(i + 1) / count);
            }
            // An empty folder is no result.
            if (saved == 0)
                return fail(QStringLiteral("The pages couldn't be saved."));
            return {};
        },
        cancel);
}

KivDropCombinedResult KivDropProcessor::mergePDFs(const QList<QUrl>& inputs, const CancelToken& cancel)
{
    if (inputs.isEmpty())
        return fail(QStringLiteral("These PDFs couldn't be read."));
    QStringList paths;
    for (const QUrl& u : inputs)
        paths << path(u);
    // Declared outside the writer because a Step can carry only success or an error. The positions
    // refer to paths, which must therefore keep one entry for each input in the same order, or
    // pick would name the wrong files.
    QList<int> leftOut;
    const auto name = [&] { return path(outputURL(besideFirst(inputs, QStringLiteral("Merged")), QString(), QStringLiteral("pdf"))); };
    KivDropResult result = produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            const auto merged = PdfTools::merge(paths, out);
            if (merged) {
                leftOut = merged->leftOut;
                return {};
            }
            if (merged.error().code == MediaError::Code::empty)
                return fail(QStringLiteral("These PDFs couldn't be read."));
            return fail(QStringLiteral("The merged PDF couldn't be saved."));
        },
        cancel);
    // leftOut may be read only now, after produce has run the writer. If the merge failed the list
    // is still empty, and combined drops it anyway.
    return combined(std::move(result), pick(inputs, leftOut));
}

KivDropCombinedResult KivDropProcessor::makePDF(const QList<QUrl>& photos, const CancelToken& cancel)
{
    if (photos.isEmpty())
        return fail(QStringLiteral("These photos couldn't be put in a PDF."));
    // Used for the file name and also passed to fromImages. One photo lends its own name without
    // the extension; three give "KivDrop 3 photos".
    const QString title = photos.size() == 1 ? FileType::deletingExtension(photos.first().fileName())
                                             : QStringLiteral("KivDrop ") + QString::number(photos.size()) + QStringLiteral(" photos");
    QStringList paths;
    for (const QUrl& u : photos)
        paths << path(u);
    QList<int> leftOut;
    const auto name = [&] { return path(outputURL(besideFirst(photos, title), QString(), QStringLiteral("pdf"))); };
    KivDropResult result = produce(
        name, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            // Takes the token, unlike the merge above, so cancellation has a case of its own in
            // the switch below.
            const auto made = PdfTools::fromImages(paths, out, title, cancel);
            if (made) {
                leftOut = made->leftOut;
                return {};
            }
            switch (made.error().code) {
            case MediaError::Code::cancelled: return cancelled();
            case MediaError::Code::empty: return fail(QStringLiteral("These photos couldn't be put in a PDF."));
            default: return fail(QStringLiteral("The PDF couldn't be saved."));
            }
        },
        cancel);
    return combined(std::move(result), pick(photos, leftOut));
}

} // namespace quavelin
