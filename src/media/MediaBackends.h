#pragma once

// The heavy media libraries (FFmpeg, libvips, Poppler, qpdf, Tesseract,
// exiv2, OpenCV) live in a module of their own, loaded on first use, so the
// application starts without mapping them. The public media headers forward
// through this table.

#include "media/ImageCodec.h"
#include "media/MediaError.h"
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "media/MediaTranscoder.h"
#include "media/PdfDocument.h"
#include "media/PdfTools.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <optional>

namespace quavelin {

// The calls the module provides. Both sides are built from the same headers;
// raise `currentVersion` whenever this table or a type it passes changes.
struct MediaBackendTable {
    static constexpr std::uint32_t currentVersion = 1;

    std::uint32_t version = currentVersion;
    std::uint32_t size = sizeof(MediaBackendTable);

    MediaResult<ImageInfo> (*imageInfo)(const QString& path) = nullptr;
    MediaResult<> (*imageReencode)(const QString& input, const QString& output, ImageEncoding encoding, double quality,
                                   int maxSide) = nullptr;
    MediaResult<QImage> (*imageLoad)(const QString& path, int maxSide) = nullptr;
    MediaResult<> (*imageSave)(const QImage& image, const QString& output, ImageEncoding encoding, double quality) = nullptr;

    MediaResult<> (*metadataStripCopy)(const QString& input, const QString& output) = nullptr;
    QString (*metadataMimeType)(const QString& path) = nullptr;
    int (*metadataOrientation)(const QString& path) = nullptr;

    MediaResult<QImage> (*frameAt)(const QString& path, double seconds) = nullptr;
    MediaResult<int> (*makeGif)(const MediaFrames::GifRequest& request, const MediaProgress& progress,
                                const CancelToken& cancel) = nullptr;

    MediaResult<MediaInfo> (*probe)(const QString& path) = nullptr;

    MediaResult<> (*transcode)(const TranscodeRequest& request, const MediaProgress& progress,
                               const CancelToken& cancel) = nullptr;
    bool (*canEncodeHEVC)() = nullptr;

    // Null when the file is no PDF, is damaged beyond repair or is locked.
    PdfDocument::Handle* (*pdfOpen)(const QString& path) = nullptr;
    void (*pdfClose)(PdfDocument::Handle* document) = nullptr;
    int (*pdfPageCount)(const PdfDocument::Handle* document) = nullptr;
    QString (*pdfText)(const PdfDocument::Handle* document) = nullptr;
    QSizeF (*pdfPageSize)(const PdfDocument::Handle* document, int index) = nullptr;
    std::optional<QImage> (*pdfRender)(const PdfDocument::Handle* document, int index, double dpi,
                                       double maxPixels) = nullptr;

    MediaResult<PdfTools::Combined> (*pdfMerge)(const QStringList& inputs, const QString& output) = nullptr;
    MediaResult<> (*pdfReduce)(const QString& input, const QString& output) = nullptr;
    MediaResult<PdfTools::Combined> (*pdfFromImages)(const QStringList& images, const QString& output,
                                                     const QString& title, const CancelToken& cancel) = nullptr;

    MediaResult<QImage> (*cutOut)(const QImage& photo, bool onWhite) = nullptr;

    MediaResult<QStringList> (*recognizeLines)(const QImage& image) = nullptr;
};

namespace MediaBackends {

inline constexpr const char* moduleFileName = "quavelin-media-backends.so";

// Where the module is for a program at `executable`: the build's own output
// when the program runs from inside `buildDir`, else lib/quavelin beside the
// installed program's bin folder. Never the current folder.
QString modulePath(const QString& executable, const QString& buildDir, const QString& buildModule);

// Loads the module at `path` and checks its table; the error's detail is
// what the loader said.
std::expected<const MediaBackendTable*, QString> load(const QString& path);

// The table of the module for this program, loaded once on first use from
// any thread; null when it cannot be loaded (logged once).
const MediaBackendTable* shared();

// What every media call returns when the module is missing.
MediaError unavailable();

} // namespace MediaBackends

} // namespace quavelin

// The module's one exported symbol: its table when it was built for
// `version`, null otherwise.
extern "C" const quavelin::MediaBackendTable* quavelin_media_backends(std::uint32_t version);
