#pragma once

#include "media/MediaError.h"

#include <QSize>
#include <QString>

namespace quavelin {

// What a media file holds, as its container and streams say.
struct MediaInfo {
    double duration = 0; // seconds; 0 when unknown
    QString container;   // the demuxer's short name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"

    bool hasVideo = false;
    QString videoCodec;  // e.g. "h264", "hevc"
    QSize storedSize;    // pixels as stored
    QSize displaySize;   // upright, after the display matrix
    int rotation = 0;    // clockwise degrees from the display matrix
    double frameRate = 0;

    bool hasAudio = false;
    QString audioCodec;  // e.g. "aac", "pcm_s16le"
    int channels = 0;
    int sampleRate = 0;
    qint64 audioBitRate = 0;
    int bitsPerSample = 0;
};

namespace MediaProbe {

MediaResult<MediaInfo> probe(const QString& path);

} // namespace MediaProbe

} // namespace quavelin
