#pragma once

#include "media/MediaError.h"
#include "platform/CancelToken.h"

#include <QString>
#include <QStringList>

namespace quavelin {

// Writing PDFs: merging and size reduction on qpdf, pages from photos on Qt's PDF writer.
namespace PdfTools {

// What went into a new PDF.
struct Combined {
    int pages = 0;
    QList<int> leftOut; // the positions of the inputs that gave no page, in order
};

// Every page of the readable inputs, in order, into one new PDF; inputs that
// cannot be read are left out. `empty` when no page came together,
// `writeFailed` when the output cannot be written.
MediaResult<Combined> merge(const QStringList& inputs, const QString& output);

// The PDF written again as small as it goes without changing what it shows:
// images recompressed where that is smaller, streams and objects packed.
// `unreadable` when the input cannot be opened, `writeFailed` when the output fails.
MediaResult<> reduce(const QString& input, const QString& output);

// One page per photo that can be read, each the photo's size in points (one
// pixel to a point), upright, in order. `empty` when no photo could be read.
// Cancelling stops before the next photo.
MediaResult<Combined> fromImages(const QStringList& images, const QString& output, const QString& title,
                            const CancelToken& cancel = {});

} // namespace PdfTools

} // namespace quavelin
