#pragma once

#include "media/MediaError.h"
#include "platform/CancelToken.h"

#include <QString>
#include <QStringList>

namespace quavelin {

// What to do with a file's picture track.
struct VideoPlan {
    enum class Mode { drop, copyOrEncode, encode };
    enum class Codec { h264, hevc };

    Mode mode = Mode::drop;
    Codec codec = Codec::h264;
    int crf = 20;
    QString preset = QStringLiteral("medium");
    // A box the upright picture must fit in (long side by short side); 0 keeps the size.
    int maxLongSide = 0;
    int maxShortSide = 0;
    // Codec names that may pass through unchanged when the container takes them.
    QStringList copyCodecs{QStringLiteral("h264"), QStringLiteral("hevc")};
};

// What to do with a file's sound track.
struct AudioPlan {
    enum class Mode { drop, copyOrEncode, encode };

    Mode mode = Mode::drop;
    QString encoder = QStringLiteral("aac"); // "aac", "pcm_s16le", "pcm_s16be", "flac", "libopus"
    int sampleRate = 0; // 0: the source's when the encoder takes it
    int channels = 0;   // 0: the source's, at most two
    qint64 bitRate = 0; // 0: the encoder's default
    QStringList copyCodecs{QStringLiteral("aac")};
};

struct TranscodeRequest {
    QString input;
    QString output;    // written from scratch; removed again when the run fails
    QString container; // the muxer: "mp4", "mov", "ipod", "wav", "aiff", "flac", "ogg"
    VideoPlan video;
    AudioPlan audio;
    double speed = 1.0;    // above 1 plays faster; sound keeps its pitch
    bool requireVideo = false;
    bool requireAudio = false;
    bool fastStart = false; // index first, for playing while it downloads
};

namespace MediaTranscoder {

// Writes the input again as the request says. Pictures are turned upright
// when re-encoded; a copied picture track keeps its display matrix.
// Progress follows the input's time line and ends with 1.
MediaResult<> transcode(const TranscodeRequest& request, const MediaProgress& progress = {}, const CancelToken& cancel = {});

// Whether HEVC can be encoded here.
bool canEncodeHEVC();

} // namespace MediaTranscoder

} // namespace quavelin
