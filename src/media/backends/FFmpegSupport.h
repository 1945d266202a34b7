#pragma once

// Shared pieces of the FFmpeg back ends: owning handles, opening inputs,
// finding streams and the filters that honour a video's display matrix.

#include "media/MediaError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <QSize>
#include <QString>

#include <memory>

namespace quavelin::ffmpeg {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
    void operator()(AVFormatContext* c) const;
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct GraphFreer {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFreer>;

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }

QString errorText(int code);

// Opens a media file and reads its stream information.
MediaResult<Input> openInput(const QString& path);

// The main picture or sound stream, or -1. Cover art is not a picture track.
int findStream(AVFormatContext* format, AVMediaType type);

// The length in seconds, from the container or else the longest stream; 0 when unknown.
double durationSeconds(AVFormatContext* format);

// How a video is meant to be shown, from its display matrix.
struct Orientation {
    int rotation = 0; // clockwise quarter turns in degrees: 0, 90, 180, 270
    QString filters;  // the filter chain that turns stored pixels upright; empty when none
    bool swapsSides() const { return rotation == 90 || rotation == 270; }
};
Orientation orientation(const AVStream* stream);

// The stored size of a video stream turned upright.
QSize displaySize(const AVStream* stream);

// Opens a decoder for a stream.
MediaResult<Codec> openDecoder(const AVStream* stream);

// A filter graph from one buffer source to one sink, built from a description.
struct FilterChain {
    Graph graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};
MediaResult<FilterChain> videoChain(const AVCodecContext* decoder, AVRational timeBase, AVRational frameRate,
                                    const QString& description);
MediaResult<FilterChain> audioChain(const AVCodecContext* decoder, AVRational timeBase, const QString& description);

// Quiets the libraries' own logging once per process.
void initialise();

} // namespace quavelin::ffmpeg
