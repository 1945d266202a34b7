/*
 * Wraps the FFmpeg steps that decoding code shares: opening an input, choosing a stream, opening
 * its decoder and building a filter graph around the decoded frames. They are meant to run in that
 * order, since the stream comes from the input and the filter source is described from the opened
 * decoder. Errors travel back as MediaError values carrying FFmpeg's own text, while the owning
 * handles release whatever was already built. The display matrix is read here too and becomes a
 * filter string that callers put at the head of their graph.
 */
#include "media/backends/FFmpegSupport.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>

#include <cmath>
#include <mutex>

namespace quavelin::ffmpeg {

// Freeing the context doesn't close its file, so the file is closed first. Formats flagged
// AVFMT_NOFILE do their own input and output, and `pb` isn't this code's to close there.
void OutputCloser::operator()(AVFormatContext* c) const
{
    if (!c)
        return;
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE))
        avio_closep(&c->pb);
    avformat_free_context(c);
}

QString errorText(int code)
{
    // av_strerror fills the buffer with a generic message even for a code it doesn't know, so its
    // result needs no check.
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

MediaResult<Input> openInput(const QString& path)
{
    initialise();
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (rc < 0)
        return std::unexpected(MediaError{MediaError::Code::unreadable, errorText(rc)});
    // Ownership starts here: a failed avformat_open_input frees the context itself, and from this
    // line on every return closes it.
    Input input(raw);
    rc = avformat_find_stream_info(input.get(), nullptr);
    if (rc < 0)
        return std::unexpected(MediaError{MediaError::Code::unreadable, errorText(rc)});
    return input;
}

int findStream(AVFormatContext* format, AVMediaType type)
{
    // FFmpeg's own choice comes first. If that is cover art, or nothing was found, the loop takes
    // the first stream of the type that isn't an attached picture, so an audio file with a cover
    // gives -1 for video.
    int best = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == type && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

double durationSeconds(AVFormatContext* format)
{
    // The container counts in AV_TIME_BASE units, millionths of a second: 12500000 gives 12.5.
    // Streams count in their own time base, hence the av_q2d below.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return double(format->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            longest = std::max(longest, s->duration * av_q2d(s->time_base));
    }
    return longest;
}

// Turns the matrix into one of four angles plus the filters that undo it. Without a usable matrix,
// or at an angle that isn't close to a quarter turn, the result stays at no rotation and no
// filters.
Orientation orientation(const AVStream* stream)
{
    Orientation o;
    size_t size = 0;
    const auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // Entries up to the ninth belong to the matrix, so shorter side data is ignored rather than
    // read past its end.
    if (!matrix || size < 9 * sizeof(int32_t))
        return o;
    // FFmpeg reports the angle counterclockwise, so the sign is flipped to get clockwise degrees.
    // The next line folds it into 0 to 360: a reported 90 becomes -90, the floor gives -1, and the
    // result is 270. The 0.9 keeps an angle just under 360 near zero instead.
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1.0) {
        o.rotation = 90;
        // The angle alone can't tell a plain turn from a mirrored one; the sign of this entry
        // does, and picks the transpose variant that also flips.
        o.filters = matrix[3] > 0 ? QStringLiteral("transpose=cclock_flip") : QStringLiteral("transpose=clock");
    } else if (std::fabs(theta - 180) < 1.0) {
        o.rotation = 180;
        QStringList f;
        // A half turn has both entries negative and gets both flips. A picture mirrored only left
        // to right also reads as 180 degrees, but gets hflip alone.
        if (matrix[0] < 0)
            f << QStringLiteral("hflip");
        if (matrix[4] < 0)
            f << QStringLiteral("vflip");
        o.filters = f.join(QLatin1Char(','));
    } else if (std::fabs(theta - 270) < 1.0) {
        o.rotation = 270;
        o.filters = matrix[3] < 0 ? QStringLiteral("transpose=clock_flip") : QStringLiteral("transpose=cclock");
    } else if (std::fabs(theta) < 1.0) {
        // A picture mirrored top to bottom reads as 0 degrees, so only this sign reveals it.
        if (matrix[4] < 0)
            o.filters = QStringLiteral("vflip");
    }
    return o;
}

QSize displaySize(const AVStream* stream)
{
    const QSize stored(stream->codecpar->width, stream->codecpar->height);
    // Stored 1920x1080 with a quarter turn gives 1080x1920; a half turn leaves the sides as they
    // are.
    return orientation(stream).swapsSides() ? stored.transposed() : stored;
}

MediaResult<Codec> openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("No decoder for this stream.")});
    Codec ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("Out of memory.")});
    int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
    if (rc < 0)
        return std::unexpected(MediaError{MediaError::Code::unreadable, errorText(rc)});
    // The context has to be complete before avcodec_open2. The time base lets the decoder make
    // sense of packet timestamps, and a thread count of 0 lets FFmpeg choose the number.
    ctx->pkt_timebase = stream->time_base;
    ctx->thread_count = 0;
    rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0)
        return std::unexpected(MediaError{MediaError::Code::unreadable, errorText(rc)});
    return ctx;
}

namespace {

// Creates the two end points, parses the description between them and configures the whole. The
// graph owns both end points, so `source` and `sink` are valid only while `graph` lives.
MediaResult<FilterChain> buildChain(const char* sourceName, const char* sinkName, const QString& sourceArgs,
                                    const QString& description)
{
    FilterChain chain;
    chain.graph.reset(avfilter_graph_alloc());
    if (!chain.graph)
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("Out of memory.")});
    chain.graph->nb_threads = 1;
    const QByteArray args = sourceArgs.toUtf8();
    int rc = avfilter_graph_create_filter(&chain.source, avfilter_get_by_name(sourceName), "in", args.constData(), nullptr,
                                          chain.graph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&chain.sink, avfilter_get_by_name(sinkName), "out", nullptr, nullptr,
                                          chain.graph.get());
    if (rc < 0)
        return std::unexpected(MediaError{MediaError::Code::failed, errorText(rc)});

    // The names are seen from the description's side: `outputs` is the open output of the source,
    // which feeds the label "in", and `inputs` is the open input of the sink, fed by "out".
    // Swapping them would leave the ends unconnected.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = chain.source;
    outputs->pad_idx = 0;
    outputs->next = nullptr;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = chain.sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    // An empty description can't be parsed, so a pass-through filter stands in. The first letter
    // picks the kind: "abuffer" gets anull, "buffer" gets null.
    const QByteArray desc = (description.isEmpty() ? QString::fromLatin1(sourceName[0] == 'a' ? "anull" : "null") : description).toUtf8();
    rc = avfilter_graph_parse_ptr(chain.graph.get(), desc.constData(), &inputs, &outputs, nullptr);
    // Parsing updates both lists and may leave entries in them, so they are freed whether it
    // worked or not.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    // Configuring settles formats and sizes along the links; the sink's properties can be read
    // only afterwards.
    if (rc >= 0)
        rc = avfilter_graph_config(chain.graph.get(), nullptr);
    if (rc < 0)
        return std::unexpected(MediaError{MediaError::Code::failed, errorText(rc)});
    return chain;
}

} // namespace

// `timeBase` is the unit of the pts on the frames the caller will push, which needn't be the
// stream's own. A frame rate with a zero part, such as 0/1, is left out of the arguments.
MediaResult<FilterChain> videoChain(const AVCodecContext* decoder, AVRational timeBase, AVRational frameRate,
                                    const QString& description)
{
    // An unknown pixel shape is stored as 0/1, which is taken as square pixels.
    AVRational sar = decoder->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0)
        sar = AVRational{1, 1};
    QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                       .arg(decoder->width)
                       .arg(decoder->height)
                       .arg(int(decoder->pix_fmt))
                       .arg(timeBase.num)
                       .arg(timeBase.den)
                       .arg(sar.num)
                       .arg(sar.den);
    if (frameRate.num > 0 && frameRate.den > 0)
        args += QStringLiteral(":frame_rate=%1/%2").arg(frameRate.num).arg(frameRate.den);
    return buildChain("buffer", "buffersink", args, description);
}

MediaResult<FilterChain> audioChain(const AVCodecContext* decoder, AVRational timeBase, const QString& description)
{
    AVChannelLayout layout;
    // A stream may give a channel count without saying which channels they are. The usual layout
    // for that count is used then, so 2 becomes stereo, and a count of 0 is treated as 1.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&layout, std::max(1, decoder->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&layout, &decoder->ch_layout);
    char layoutName[128] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    const QString args = QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                             .arg(timeBase.num)
                             .arg(timeBase.den)
                             .arg(decoder->sample_rate)
                             .arg(QString::fromLatin1(av_get_sample_fmt_name(decoder->sample_fmt)))
                             .arg(QString::fromLatin1(layoutName));
    return buildChain("abuffer", "abuffersink", args, description);
}

} // namespace quavelin::ffmpeg
