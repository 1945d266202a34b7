/*
 * Makes PDFs in three ways: joining existing ones, packing one more tightly, and placing images on
 * pages of their own. The first two go through qpdf with its messages discarded, the third paints
 * through Qt. Joining and placing images skip inputs they can't use and note their positions in
 * leftOut, so they fail over inputs only when no page at all results. Exceptions from qpdf are
 * caught here and turned into error results.
 */
#include "media/PdfTools.h"

#include "media/ImageCodec.h"

// We use std::shared_ptr only; qpdf's old PointerHolder stays out.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <optional>
#include <vector>

namespace quavelin::PdfTools {

namespace {

std::shared_ptr<QPDFLogger> silentLogger()
{
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    return logger;
}

std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// qpdf reports trouble by throwing. Here that becomes a null pointer, for instance for a missing
// file or one that needs a password, so merge can skip it and reduce can name the error.
std::unique_ptr<QPDF> openPdf(const QString& path, const std::shared_ptr<QPDFLogger>& logger)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setLogger(logger);
    pdf->setSuppressWarnings(true);
    try {
        const std::string name = fileName(path);
        pdf->processFile(name.c_str());
        return pdf;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

MediaResult<Combined> merge(const QStringList& inputs, const QString& output)
{
    const auto logger = silentLogger();
    QPDF merged;
    merged.setLogger(logger);
    merged.setSuppressWarnings(true);
    // The target has to be made a valid document without pages before any page can be added to it.
    merged.emptyPDF();
    QPDFPageDocumentHelper pages(merged);
    // The sources must outlive the write: pages are copied from them lazily.
    std::vector<std::unique_ptr<QPDF>> sources;
    Combined made;
    for (int i = 0; i < inputs.size(); ++i) {
        auto source = openPdf(inputs[i], logger);
        if (!source) {
            made.leftOut << i;
            continue;
        }
        // Comparing counts shows whether this source gave any page. One bad page is passed over
        // and the rest still count; only a source that gave none is listed. With three inputs and
        // an unreadable second one, leftOut holds 1.
        const int before = made.pages;
        try {
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages()) {
                try {
                    pages.addPage(page, false);
                    ++made.pages;
                } catch (const std::exception&) {
                }
            }
        } catch (const std::exception&) {
        }
        if (made.pages == before)
            made.leftOut << i;
        sources.push_back(std::move(source));
    }
    // This return comes before the writer exists, so a file already at the output path is left as
    // it was.
    if (made.pages == 0)
        return std::unexpected(MediaError{MediaError::Code::empty, QStringLiteral("No pages.")});
    // The writer keeps the name's pointer until it is done.
    const std::string outName = fileName(output);
    try {
        QPDFWriter writer(merged, outName.c_str());
        writer.write();
    } catch (const std::exception& e) {
        QFile::remove(output);
        return std::unexpected(MediaError{MediaError::Code::writeFailed, QString::fromLocal8Bit(e.what())});
    }
    return made;
}

MediaResult<> reduce(const QString& input, const QString& output)
{
    const auto logger = silentLogger();
    // This open only tells an unreadable input from a failed write. Its result is dropped at once,
    // and the job reads the file again.
    if (!openPdf(input, logger))
        return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("Not a readable PDF.")});
    try {
        // Streams that are already Flate-compressed would be left as they are, so level 9 reaches
        // them only through recompressFlate. optimizeImages may re-encode images as JPEG where
        // that saves space, so the result isn't necessarily lossless.
        QPDFJob job;
        job.setLogger(logger);
        job.config()
            ->inputFile(fileName(input))
            ->outputFile(fileName(output))
            ->decodeLevel("generalized")
            ->recompressFlate()
            ->compressionLevel("9")
            ->objectStreams("generate")
            ->optimizeImages()
            ->warningExit0()
            ->checkConfiguration();
        job.run();
        // A job can fail by its exit code as well as by throwing, so both ways remove the output.
        if (job.getExitCode() == QPDFJob::EXIT_ERROR) {
            QFile::remove(output);
            return std::unexpected(MediaError{MediaError::Code::writeFailed, QStringLiteral("qpdf failed.")});
        }
    } catch (const std::exception& e) {
        QFile::remove(output);
        return std::unexpected(MediaError{MediaError::Code::writeFailed, QString::fromLocal8Bit(e.what())});
    }
    return {};
}

MediaResult<Combined> fromImages(const QStringList& images, const QString& output, const QString& title,
                                 const CancelToken& cancel)
{
    // Both wait for the first readable image, whose size the first page needs. The painter is
    // declared second so that it is destroyed first, as it must not outlive the device it paints
    // on.
    std::optional<QPdfWriter> writer;
    std::optional<QPainter> painter;
    Combined made;
    // The order matters: end the painter, close the writer, then remove the file, which would
    // otherwise still be open.
    auto abandon = [&](MediaError e) -> MediaResult<Combined> {
        if (painter)
            painter->end();
        painter.reset();
        writer.reset();
        QFile::remove(output);
        return std::unexpected(e);
    };
    for (int i = 0; i < images.size(); ++i) {
        if (cancel.isCancelled())
            return abandon(MediaError::cancelled());
        auto image = ImageCodec::load(images[i]);
        if (!image || image->isNull()) {
            made.leftOut << i;
            continue;
        }
        // One pixel becomes one point, and the resolution of 72 makes painter units points too, so
        // a 1200x800 image exactly fills a 1200x800 point page. ExactMatch keeps Qt from swapping
        // in a standard size that is nearly the same.
        const QPageSize size(QSizeF(image->width(), image->height()), QPageSize::Point, QString(), QPageSize::ExactMatch);
        if (!writer) {
            writer.emplace(output);
            writer->setResolution(72);
            writer->setCreator(QStringLiteral("Quavelin"));
            writer->setTitle(title);
            writer->setPageMargins(QMarginsF(0, 0, 0, 0));
            writer->setPageSize(size);
            painter.emplace();
            if (!painter->begin(&*writer))
                return abandon(MediaError{MediaError::Code::writeFailed, QStringLiteral("The PDF couldn't be started.")});
        } else {
            // The size has to be set before newPage, since it applies to the page started next.
            writer->setPageSize(size);
            if (!writer->newPage())
                return abandon(MediaError{MediaError::Code::writeFailed, QStringLiteral("No new page.")});
        }
        painter->drawImage(QRectF(0, 0, image->width(), image->height()), *image);
        ++made.pages;
    }
    if (made.pages == 0)
        return std::unexpected(MediaError{MediaError::Code::empty, QStringLiteral("No readable photos.")});
    if (!painter->end())
        return abandon(MediaError{MediaError::Code::writeFailed, QStringLiteral("The PDF couldn't be finished.")});
    // The writer is closed before the check below, so the file is looked for only after everything
    // has been written out.
    painter.reset();
    writer.reset();
    if (!QFile::exists(output))
        return std::unexpected(MediaError{MediaError::Code::writeFailed, QStringLiteral("The PDF couldn't be written.")});
    return made;
}

} // namespace quavelin::PdfTools
