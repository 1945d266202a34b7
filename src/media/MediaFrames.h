#pragma once

#include "media/MediaError.h"
#include "platform/CancelToken.h"

#include <QImage>
#include <QString>

namespace quavelin {

namespace MediaFrames {

// The picture shown at `seconds` (the last frame that starts by then), upright.
MediaResult<QImage> frameAt(const QString& path, double seconds);

struct GifRequest {
    QString input;
    QString output;           // written from scratch; removed again when the run fails
    double maxSeconds = 15;
    int framesPerSecond = 10;
    int maxSide = 480;        // the frames fit in a square of this side
};

// An animated GIF of the opening seconds of a video, looping for ever.
// `empty` when the video has no length. Returns the number of frames.
MediaResult<int> makeGif(const GifRequest& request, const MediaProgress& progress = {}, const CancelToken& cancel = {});

} // namespace MediaFrames

} // namespace quavelin
