#pragma once

#include "media/MediaError.h"

#include <QString>

namespace quavelin {

// Hidden photo details on exiv2.
namespace ImageMetadata {

// Copies the photo byte for byte and then clears its EXIF, IPTC and XMP
// data (location included) and its comment, keeping the colour profile and
// the orientation. The picture data is never recompressed. `unreadable` when
// the input is no photo exiv2 knows, `unsupported` when its type cannot be
// written, `failed` when the copy or the clean-up fails.
MediaResult<> stripCopy(const QString& input, const QString& output);

// The type of photo the file holds, read from its content ("image/jpeg");
// empty when exiv2 knows no such photo.
QString mimeType(const QString& path);

// The EXIF orientation (1 to 8), or 0 when there is none.
int orientation(const QString& path);

} // namespace ImageMetadata

} // namespace quavelin
