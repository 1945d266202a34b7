#pragma once

#include "media/MediaError.h"

#include <QImage>

namespace quavelin {

// Cutting the subject of a photo out of its background, with OpenCV.
namespace SubjectCutout {

// The subject cropped to its bounds, transparent around it, or opaque on
// white. The subject is what stands out from the colours along the photo's
// edges; GrabCut refines that estimate into a mask. `empty` when nothing
// stands out clearly, or when what stands out fills almost the whole photo.
MediaResult<QImage> cutOut(const QImage& photo, bool onWhite);

} // namespace SubjectCutout

} // namespace quavelin
