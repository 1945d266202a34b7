#pragma once

#include "media/MediaError.h"

#include <QImage>
#include <QStringList>

namespace quavelin {

// Reading the text in a picture, on this computer, with Tesseract and its
// English data.
namespace TextRecognizer {

// One entry per recognised line, top to bottom; lines read with too little
// confidence are left out. `failed` when the recogniser cannot start.
MediaResult<QStringList> recognizeLines(const QImage& image);

} // namespace TextRecognizer

} // namespace quavelin
