#pragma once

// The PdfDocument calls on Poppler, as the module's table hands them out.

#include "media/PdfDocument.h"

namespace quavelin::PopplerDocument {

PdfDocument::Handle* open(const QString& path);
void close(PdfDocument::Handle* document);
int pageCount(const PdfDocument::Handle* document);
QString text(const PdfDocument::Handle* document);
QSizeF pageSize(const PdfDocument::Handle* document, int index);
std::optional<QImage> render(const PdfDocument::Handle* document, int index, double dpi, double maxPixels);

} // namespace quavelin::PopplerDocument
