/*
 * Opens PDF files through Poppler's C++ interface and hands back text, page sizes and page images
 * as Qt types. open() returns a heap-allocated handle that owns the parsed document; the other
 * calls only borrow it and expect it non-null, and close() ends its life. Page objects are created
 * for a single call and freed before it returns, so the document is all that is kept between
 * calls.
 */
#include "media/backends/PopplerDocument.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QFile>

#include <cmath>
#include <cstring>
#include <mutex>

struct quavelin::PdfDocument::Handle {
    std::unique_ptr<poppler::document> document;
};

namespace quavelin::PopplerDocument {

namespace {

void initialise()
{
    // The error function is global to the process, so it is installed once even if several threads
    // open their first file together.
    static std::once_flag once;
    // Damaged files make Poppler talk; none of it is for the user.
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// The resolution a page of `points` is drawn at within `maxPixels` pixels (0: no limit).
double resolutionFor(QSizeF points, double dpi, double maxPixels)
{
    // A point is 1/72 inch. A 595 x 842 point page at 144 dpi makes 1190 x 1684, about 2.0 million
    // pixels; with a limit of 1 million the result is about 101.6 dpi.
    const double pixels = (points.width() * dpi / 72) * (points.height() * dpi / 72);
    // The negated comparison also sends a NaN size down this path, and an empty page never reaches
    // the division below.
    if (maxPixels <= 0 || !(pixels > maxPixels))
        return dpi;
    // A hair lower, so rounding the sides up cannot cross the limit.
    return dpi * std::sqrt(maxPixels / pixels) * 0.999;
}

QString fromUstring(const poppler::ustring& text)
{
    // The byte array carries no terminator, so its length has to be passed along.
    const poppler::byte_array bytes = text.to_utf8();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

PdfDocument::Handle* open(const QString& path)
{
    initialise();
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    // No password is supplied, so an encrypted file that needs one ends like an unreadable one: a
    // null handle, with the document freed here.
    if (!doc || doc->is_locked())
        return nullptr;
    return new PdfDocument::Handle{std::move(doc)};
}

void close(PdfDocument::Handle* document) { delete document; }

int pageCount(const PdfDocument::Handle* document) { return document->document->pages(); }

QString text(const PdfDocument::Handle* document)
{
    QStringList pages;
    for (int i = 0; i < pageCount(document); ++i) {
        std::unique_ptr<poppler::page> page(document->document->create_page(i));
        // A page that can't be created is left out without an empty entry, so the joined text
        // doesn't reveal page numbers.
        if (page)
            pages << fromUstring(page->text());
    }
    return pages.join(QLatin1Char('\n'));
}

QSizeF pageSize(const PdfDocument::Handle* document, int index)
{
    std::unique_ptr<poppler::page> page(document->document->create_page(index));
    // The default QSizeF is invalid (-1 x -1), which tells a failed page from a real size.
    if (!page)
        return {};
    const poppler::rectf box = page->page_rect(poppler::media_box);
    return QSizeF(box.width(), box.height());
}

std::optional<QImage> render(const PdfDocument::Handle* document, int index, double dpi, double maxPixels)
{
    std::unique_ptr<poppler::page> page(document->document->create_page(index));
    if (!page)
        return std::nullopt;
    // The media box holds whatever box is drawn, turned or not.
    const poppler::rectf box = page->page_rect(poppler::media_box);
    dpi = resolutionFor(QSizeF(box.width(), box.height()), dpi, maxPixels);
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing |
                              poppler::page_renderer::text_hinting);
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image img = renderer.render_page(page.get(), dpi, dpi);
    if (!img.is_valid() || img.width() <= 0 || img.height() <= 0)
        return std::nullopt;
    // The paper is opaque, so the page needs no alpha.
    QImage out(img.width(), img.height(), QImage::Format_RGB32);
    if (out.isNull())
        return std::nullopt;
    // Each row is 4 bytes per pixel, but the two images may pad their rows differently, so rows
    // are copied one at a time and without the padding.
    const size_t row = size_t(img.width()) * 4;
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out.scanLine(y), img.const_data() + size_t(y) * size_t(img.bytes_per_row()), row);
    return out;
}

} // namespace quavelin::PopplerDocument
