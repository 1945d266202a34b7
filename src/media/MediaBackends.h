#pragma once

// The heavy media libraries live in modules of their own, loaded on first
// use, so the application starts without mapping them, and a job maps only
// the family it needs: pictures and PDFs (libvips, exiv2, Poppler, qpdf),
// audio and video (FFmpeg), text recognition (Tesseract), subject cut-out
// (OpenCV). The public media headers forward through one table, of which
// each module fills its own calls.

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

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

namespace quavelin {

// The calls the modules provide, each module its own and null for the rest.
// Both sides are built from the same headers; raise `currentVersion` whenever
// this table or a type it passes changes.
struct MediaBackendTable {
    static constexpr std::uint32_t currentVersion = 2;

    std::uint32_t version = currentVersion;
    std::uint32_t size = sizeof(MediaBackendTable);

    // Pictures and PDFs.
    MediaResult<ImageInfo> (*imageInfo)(const QString& path) = nullptr;
    MediaResult<> (*imageReencode)(const QString& input, const QString& output, ImageEncoding encoding, double quality,
                                   int maxSide) = nullptr;
    MediaResult<QImage> (*imageLoad)(const QString& path, int maxSide) = nullptr;
    MediaResult<> (*imageSave)(const QImage& image, const QString& output, ImageEncoding encoding, double quality) = nullptr;

    MediaResult<> (*metadataStripCopy)(const QString& input, const QString& output) = nullptr;
    QString (*metadataMimeType)(const QString& path) = nullptr;
    int (*metadataOrientation)(const QString& path) = nullptr;

    // Audio and video.
    MediaResult<QImage> (*frameAt)(const QString& path, double seconds) = nullptr;
    MediaResult<int> (*makeGif)(const MediaFrames::GifRequest& request, const MediaProgress& progress,
                                const CancelToken& cancel) = nullptr;

    MediaResult<MediaInfo> (*probe)(const QString& path) = nullptr;

    MediaResult<> (*transcode)(const TranscodeRequest& request, const MediaProgress& progress,
                               const CancelToken& cancel) = nullptr;
    bool (*canEncodeHEVC)() = nullptr;

    // Pictures and PDFs: null when the file is no PDF, is damaged beyond repair or is locked.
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

    // Subject cut-out.
    MediaResult<QImage> (*cutOut)(const QImage& photo, bool onWhite) = nullptr;

    // Text recognition.
    MediaResult<QStringList> (*recognizeLines)(const QImage& image) = nullptr;
};

namespace MediaBackends {

enum class Module { images, video, text, cutout };
inline constexpr std::array<Module, 4> allModules = {Module::images, Module::video, Module::text, Module::cutout};

// "quavelin-media-images.so" and so on.
QString moduleFileName(Module module);

// Where a module named `fileName` is for a program at `executable`: in
// `buildModuleDir` when the program runs from inside `buildDir`, else in
// lib/quavelin beside the installed program's bin folder. Never the current
// folder.
QString modulePath(const QString& executable, const QString& buildDir, const QString& buildModuleDir, const QString& fileName);

// Loads the module at `path` and checks its table; the error's detail is
// what the loader said.
std::expected<const MediaBackendTable*, QString> load(const QString& path);

// The table of this program's module, loaded once on first use from any
// thread; null when it cannot be loaded (logged once).
const MediaBackendTable* shared(Module module);

// What every media call returns when its module is missing.
MediaError unavailable();

} // namespace MediaBackends

} // namespace quavelin

// Each module's one exported symbol: its table when it was built for
// `version`, null otherwise.
extern "C" const quavelin::MediaBackendTable* quavelin_media_backends(std::uint32_t version);
