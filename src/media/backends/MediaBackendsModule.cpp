// The module's entry point: the table of every call the public media headers forward.

#include "media/ImageMetadata.h"
#include "media/MediaBackends.h"
#include "media/SubjectCutout.h"
#include "media/TextRecognizer.h"
#include "media/backends/PopplerDocument.h"

namespace quavelin {

namespace {

MediaBackendTable makeTable()
{
    MediaBackendTable t;
    t.imageInfo = &ImageCodec::info;
    t.imageReencode = &ImageCodec::reencode;
    t.imageLoad = &ImageCodec::load;
    t.imageSave = &ImageCodec::save;
    t.metadataStripCopy = &ImageMetadata::stripCopy;
    t.metadataMimeType = &ImageMetadata::mimeType;
    t.metadataOrientation = &ImageMetadata::orientation;
    t.frameAt = &MediaFrames::frameAt;
    t.makeGif = &MediaFrames::makeGif;
    t.probe = &MediaProbe::probe;
    t.transcode = &MediaTranscoder::transcode;
    t.canEncodeHEVC = &MediaTranscoder::canEncodeHEVC;
    t.pdfOpen = &PopplerDocument::open;
    t.pdfClose = &PopplerDocument::close;
    t.pdfPageCount = &PopplerDocument::pageCount;
    t.pdfText = &PopplerDocument::text;
    t.pdfPageSize = &PopplerDocument::pageSize;
    t.pdfRender = &PopplerDocument::render;
    t.pdfMerge = &PdfTools::merge;
    t.pdfReduce = &PdfTools::reduce;
    t.pdfFromImages = &PdfTools::fromImages;
    t.cutOut = &SubjectCutout::cutOut;
    t.recognizeLines = &TextRecognizer::recognizeLines;
    return t;
}

} // namespace

} // namespace quavelin

extern "C" __attribute__((visibility("default"))) const quavelin::MediaBackendTable* quavelin_media_backends(std::uint32_t version)
{
    static const quavelin::MediaBackendTable table = quavelin::makeTable();
    return version == quavelin::MediaBackendTable::currentVersion ? &table : nullptr;
}
