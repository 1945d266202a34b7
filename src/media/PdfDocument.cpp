/*
 * Reads PDFs through the images module's table, which opens, queries and closes the handle. Only
 * `open` checks for a missing module; the other methods use the table unchecked, because a handle
 * proves that the module loaded.
 */
#include "media/PdfDocument.h"

#include "media/MediaBackends.h"

namespace quavelin {

namespace {

const MediaBackendTable* pdfs() { return MediaBackends::shared(MediaBackends::Module::images); }

} // namespace

// A handle exists only once the module is loaded, so the table is there.
void PdfDocument::Closer::operator()(Handle* handle) const { pdfs()->pdfClose(handle); }

// Moving leaves the source with a null handle, which unique_ptr does not pass to the closer.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::open(const QString& path)
{
    const MediaBackendTable* table = pdfs();
    // A missing module, an unfilled entry and an unreadable file all end as null.
    Handle* handle = table && table->pdfOpen ? table->pdfOpen(path) : nullptr;
    if (!handle)
        return std::nullopt;
    return PdfDocument(handle);
}

int PdfDocument::pageCount() const { return pdfs()->pdfPageCount(m_handle.get()); }

QString PdfDocument::text() const { return pdfs()->pdfText(m_handle.get()); }

QSizeF PdfDocument::pageSize(int index) const { return pdfs()->pdfPageSize(m_handle.get(), index); }

std::optional<QImage> PdfDocument::render(int index, double dpi, double maxPixels) const
{
    return pdfs()->pdfRender(m_handle.get(), index, dpi, maxPixels);
}

} // namespace quavelin
