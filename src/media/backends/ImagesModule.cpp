/*
 * Connects the image, metadata and PDF functions to the table through which they are called.
 */
#include "media/ImageCodec.h"
#include "media/ImageMetadata.h"
#include "media/PdfTools.h"
#include "media/backends/ModuleTable.h"
#include "media/backends/PopplerDocument.h"

namespace quavelin {

// Only the entries assigned here change; others, such as `cutOut`, keep what the caller's table
// held. Each function's signature must match its field exactly, or the assignment won't compile.
void fillModuleTable(MediaBackendTable& t)
{
    t.imageInfo = &ImageCodec::info;
    t.imageReencode = &ImageCodec::reencode;
    t.imageLoad = &ImageCodec::load;
    t.imageSave = &ImageCodec::save;
    t.metadataStripCopy = &ImageMetadata::stripCopy;
    t.metadataMimeType = &ImageMetadata::mimeType;
    t.metadataOrientation = &ImageMetadata::orientation;
    t.pdfOpen = &PopplerDocument::open;
    t.pdfClose = &PopplerDocument::close;
    t.pdfPageCount = &PopplerDocument::pageCount;
    t.pdfText = &PopplerDocument::text;
    t.pdfPageSize = &PopplerDocument::pageSize;
    t.pdfRender = &PopplerDocument::render;
    t.pdfMerge = &PdfTools::merge;
    t.pdfReduce = &PdfTools::reduce;
    t.pdfFromImages = &PdfTools::fromImages;
}

} // namespace quavelin
