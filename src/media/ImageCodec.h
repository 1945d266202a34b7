#pragma once

#include "media/MediaError.h"

#include <QImage>
#include <QString>

namespace quavelin {

enum class ImageEncoding { png, jpeg, heic, tiff };

struct ImageInfo {
    int width = 0;       // pixels as stored, before the orientation is applied
    int height = 0;
    int orientation = 1; // the EXIF orientation, 1 to 8
    bool hasAlpha = false;
};

// Photo decoding, resizing and encoding on libvips (HEIC through libheif).
// Every picture comes out upright: the EXIF orientation is applied.
namespace ImageCodec {

MediaResult<ImageInfo> info(const QString& path);

// Writes the photo again in another encoding, without its metadata: the whole
// picture, or when `maxSide` is above 0 a copy whose longest side is at most
// that (never enlarged). `quality` from 0 to 1 counts for JPEG and HEIC.
// `unreadable` when the input cannot be opened, `failed` when it cannot be
// decoded or turned, `writeFailed` when the output cannot be written.
MediaResult<> reencode(const QString& input, const QString& output, ImageEncoding encoding, double quality, int maxSide = 0);

// The upright picture as 8-bit sRGB, optionally fitted in a square of `maxSide`.
MediaResult<QImage> load(const QString& path, int maxSide = 0);

MediaResult<> save(const QImage& image, const QString& output, ImageEncoding encoding, double quality);

} // namespace ImageCodec

} // namespace quavelin
