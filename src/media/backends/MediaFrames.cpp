/*
 * Turns a video into a single still picture or into an animated GIF. Both paths open the file, run
 * the same decoding loop with a callback that picks frames by time, and send the picks through a
 * filter graph that turns them upright. A still leaves the graph as RGBA and becomes a QImage. A
 * GIF first feeds all its frames into the graph, then drains it into an encoder and a file,
 * because the shared palette is known only after the last frame. Times are seconds from the start
 * of the stream, whatever its first timestamp is.
 */
#include "media/MediaFrames.h"

#include "media/backends/FFmpegSupport.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <cmath>
#include <cstring>
#include <functional>

namespace quavelin::MediaFrames {

namespace {

using ffmpeg::errorText;

MediaError failure(int rc) { return {MediaError::Code::failed, errorText(rc)}; }

// `stream` points into `input` and is valid only as long as that is. Moving a Source is fine,
// since the context it points into stays where it is.
struct Source {
    ffmpeg::Input input;
    AVStream* stream = nullptr;
    ffmpeg::Codec decoder;
    double start = 0;
};

MediaResult<Source> openVideo(const QString& path)
{
    auto input = ffmpeg::openInput(path);
    if (!input)
        return std::unexpected(input.error());
    Source s;
    s.input = std::move(*input);
    const int index = ffmpeg::findStream(s.input.get(), AVMEDIA_TYPE_VIDEO);
    if (index < 0)
        return std::unexpected(MediaError{MediaError::Code::noVideo, QStringLiteral("No picture track.")});
    s.stream = s.input->streams[index];
    auto decoder = ffmpeg::openDecoder(s.stream);
    if (!decoder)
        return std::unexpected(decoder.error());
    s.decoder = std::move(*decoder);
    // Some streams don't begin at zero: a start_time of 126000 in units of 1/90000 is 1.4 seconds,
    // which is later subtracted from every timestamp.
    if (s.stream->start_time != AV_NOPTS_VALUE)
        s.start = s.stream->start_time * av_q2d(s.stream->time_base);
    return s;
}

// Calls `onFrame` with every decoded frame and its time from the start of the
// stream, until it returns false or the stream ends.
MediaResult<> decodeFrames(Source& s, const std::function<bool(AVFrame*, double)>& onFrame)
{
    ffmpeg::Packet packet = ffmpeg::makePacket();
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    bool more = true;
    bool draining = false;
    while (more) {
        if (!draining) {
            const int rc = av_read_frame(s.input.get(), packet.get());
            // The end of the file and a read error are handled alike. The null packet tells the
            // decoder that no more input comes, so it releases the frames it was holding back for
            // reordering.
            if (rc < 0) {
                draining = true;
                avcodec_send_packet(s.decoder.get(), nullptr);
            } else {
                if (packet->stream_index == s.stream->index)
                    avcodec_send_packet(s.decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        int rc;
        // The decoder is emptied after each packet, so it has room for the next one. One packet
        // may yield no frame or several.
        while ((rc = avcodec_receive_frame(s.decoder.get(), frame.get())) >= 0) {
            const int64_t ts = frame->best_effort_timestamp;
            // With a start of 1.4, a timestamp of 270000 in units of 1/90000 gives 3.0 - 1.4 = 1.6
            // seconds. A frame without a timestamp counts as time 0.
            const double t = ts == AV_NOPTS_VALUE ? 0 : ts * av_q2d(s.stream->time_base) - s.start;
            more = onFrame(frame.get(), t);
            // The same frame object is reused, so a callback that wants to keep a picture must
            // take its own reference.
            av_frame_unref(frame.get());
            if (!more)
                break;
        }
        if (draining && rc == AVERROR_EOF)
            break;
    }
    return {};
}

// Expects packed RGBA, four bytes a pixel. Rows are copied one by one because FFmpeg may pad them,
// making linesize larger than width * 4.
QImage toImage(const AVFrame* frame)
{
    QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
    for (int y = 0; y < frame->height; ++y)
        std::memcpy(image.scanLine(y), frame->data[0] + y * frame->linesize[0], size_t(frame->width) * 4);
    return image;
}

} // namespace

// Gives the last frame at or before `seconds`. If the first decoded frame is already later it is
// used anyway, and a time past the end gives the last frame.
MediaResult<QImage> frameAt(const QString& path, double seconds)
{
    auto opened = openVideo(path);
    if (!opened)
        return std::unexpected(opened.error());
    Source& s = *opened;
    const AVRational base = s.stream->time_base;
    // The start offset goes back in, since seeking uses the stream's own timestamps: 2 seconds
    // with a start of 1.4 and a base of 1/90000 aims at about 306000.
    const int64_t target = int64_t((seconds + s.start) / av_q2d(base));
    // Seeking backward lands on a keyframe at or before the target, from where decoding can begin;
    // the callback then walks forward to the wanted frame. The flush drops what the decoder held
    // from before the jump.
    av_seek_frame(s.input.get(), s.stream->index, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(s.decoder.get());

    ffmpeg::Frame chosen = ffmpeg::makeFrame();
    bool have = false;
    auto decoded = decodeFrames(s, [&](AVFrame* frame, double t) {
        // At 25 frames a second and 0.1 seconds, the frames at 0, 0.04 and 0.08 are each taken in
        // turn, and 0.12 stops the loop with 0.08 still chosen. A frame that hits the time exactly
        // is taken and ends the search at once.
        if (have && t > seconds + 1e-6)
            return false;
        av_frame_unref(chosen.get());
        av_frame_ref(chosen.get(), frame);
        have = true;
        return t < seconds - 1e-6;
    });
    if (!decoded)
        return std::unexpected(decoded.error());
    if (!have)
        return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("No frame could be decoded.")});

    const ffmpeg::Orientation o = ffmpeg::orientation(s.stream);
    QString filters = o.filters.isEmpty() ? QString() : o.filters + QLatin1Char(',');
    // toImage relies on this format, so it must stay last in the chain.
    filters += QStringLiteral("format=rgba");
    auto chain = ffmpeg::videoChain(s.decoder.get(), base, AVRational{0, 1}, filters);
    if (!chain)
        return std::unexpected(chain.error());
    int rc = av_buffersrc_add_frame_flags(chain->source, chosen.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
    // The null frame marks the end of input, so filters don't wait for another frame before
    // letting this one out.
    if (rc >= 0)
        rc = av_buffersrc_add_frame_flags(chain->source, nullptr, 0);
    ffmpeg::Frame upright = ffmpeg::makeFrame();
    if (rc >= 0)
        rc = av_buffersink_get_frame(chain->sink, upright.get());
    if (rc < 0)
        return std::unexpected(failure(rc));
    return toImage(upright.get());
}

MediaResult<int> makeGif(const GifRequest& request, const MediaProgress& progress, const CancelToken& cancel)
{
    auto opened = openVideo(request.input);
    if (!opened)
        return std::unexpected(opened.error());
    Source& s = *opened;
    double seconds = ffmpeg::durationSeconds(s.input.get());
    if (seconds > request.maxSeconds)
        seconds = request.maxSeconds;
    // Written this way round so that a NaN is refused as well as zero.
    if (!(seconds > 0))
        return std::unexpected(MediaError{MediaError::Code::empty, QStringLiteral("The video has no length.")});
    // 2.55 seconds at 10 frames a second make 25 frames; a video shorter than one frame still gets
    // one.
    const int count = std::max(1, int(std::floor(seconds * request.framesPerSecond)));

    // Upright, fitted in the square, one shared palette for the whole animation.
    const QSize upright = ffmpeg::displaySize(s.stream);
    // The 1.0 prevents enlarging. With a maxSide of 480, 1920x1080 gives 0.25 and thus 480x270,
    // and a very narrow picture keeps at least one pixel a side.
    const double f = std::min({1.0, double(request.maxSide) / std::max(1, upright.width()),
                               double(request.maxSide) / std::max(1, upright.height())});
    const int w = std::max(1, int(std::lround(upright.width() * f)));
    const int h = std::max(1, int(std::lround(upright.height() * f)));
    const ffmpeg::Orientation o = ffmpeg::orientation(s.stream);
    QStringList filters;
    if (!o.filters.isEmpty())
        filters << o.filters;
    // The turn comes before the scale because `w` and `h` are upright sizes. palettegen gives its
    // palette only when its input ends, so the other branch of the split holds the scaled frames
    // until then, and memory grows with the frame count.
    filters << QStringLiteral("scale=%1:%2:flags=lanczos").arg(w).arg(h)
            << QStringLiteral("split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a");
    // With this time base a frame's pts is simply its index in the animation.
    const AVRational frameBase{1, request.framesPerSecond};
    auto chain = ffmpeg::videoChain(s.decoder.get(), frameBase, AVRational{request.framesPerSecond, 1}, filters.join(QLatin1Char(',')));
    if (!chain)
        return std::unexpected(chain.error());

    // Frame i shows the picture on screen at i / fps seconds.
    int emitted = 0;
    ffmpeg::Frame previous = ffmpeg::makeFrame();
    bool havePrevious = false;
    MediaError problem;
    bool stopped = false;
    // Sends one picture into the graph as the next animation frame. On cancel or failure it
    // records the reason in `problem` and sets `stopped`, because decodeFrames reports success
    // when a callback ends it early.
    auto push = [&](AVFrame* picture) {
        if (cancel.isCancelled()) {
            problem = MediaError::cancelled();
            stopped = true;
            return false;
        }
        // The clone shares the pixels but has its own pts, so one picture can be pushed several
        // times under different indexes.
        ffmpeg::Frame copy(av_frame_clone(picture));
        copy->pts = emitted;
        copy->pict_type = AV_PICTURE_TYPE_NONE;
        const int rc = av_buffersrc_add_frame_flags(chain->source, copy.get(), 0);
        if (rc < 0) {
            problem = failure(rc);
            stopped = true;
            return false;
        }
        ++emitted;
        // Progress counts frames pushed into the graph, so it reaches 1 before encoding begins.
        if (progress)
            progress(double(emitted) / count);
        return true;
    };
    auto decoded = decodeFrames(s, [&](AVFrame* frame, double t) {
        // Fills the slots that end before this frame appears with the previous picture. For 25
        // frames a second in and 10 out, the slot at 0.1 is filled when 0.12 arrives, with the
        // picture of 0.08. A slower source repeats pictures, and slots before a late first frame
        // get that frame itself.
        while (emitted < count && double(emitted) / request.framesPerSecond < t - 1e-6) {
            if (!push(havePrevious ? previous.get() : frame))
                return false;
        }
        av_frame_unref(previous.get());
        av_frame_ref(previous.get(), frame);
        havePrevious = true;
        return emitted < count;
    });
    if (!decoded)
        return std::unexpected(decoded.error());
    // Slots from the last frame's time onwards have no later frame to trigger them, so they repeat
    // the last picture.
    while (!stopped && havePrevious && emitted < count)
        push(previous.get());
    if (stopped)
        return std::unexpected(problem);
    if (emitted == 0)
        return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("No frame could be decoded.")});
    int rc = av_buffersrc_add_frame_flags(chain->source, nullptr, 0);
    if (rc < 0)
        return std::unexpected(failure(rc));

    // Encode what the palette stage lets out.
    AVFormatContext* rawOut = nullptr;
    const QByteArray path = QFile::encodeName(request.output);
    rc = avformat_alloc_output_context2(&rawOut, nullptr, "gif", path.constData());
    if (rc < 0 || !rawOut)
        return std::unexpected(failure(rc));
    ffmpeg::Output out(rawOut);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    ffmpeg::Codec enc(avcodec_alloc_context3(codec));
    // Size and pixel format are read from the configured sink, so the encoder matches what the
    // palette stage delivers.
    enc->width = av_buffersink_get_w(chain->sink);
    enc->height = av_buffersink_get_h(chain->sink);
    enc->pix_fmt = AVPixelFormat(av_buffersink_get_format(chain->sink));
    enc->time_base = frameBase;
    rc = avcodec_open2(enc.get(), codec, nullptr);
    AVStream* stream = rc >= 0 ? avformat_new_stream(out.get(), nullptr) : nullptr;
    if (!stream)
        return std::unexpected(failure(rc < 0 ? rc : AVERROR(ENOMEM)));
    avcodec_parameters_from_context(stream->codecpar, enc.get());
    stream->time_base = frameBase;
    bool created = false;
    // The output is closed before it is deleted, and deleted only once this call has opened it; a
    // failed open leaves the path alone.
    auto fail = [&](MediaError e) -> MediaResult<int> {
        out.reset();
        if (created)
            QFile::remove(request.output);
        return std::unexpected(e);
    };
    rc = avio_open(&out->pb, path.constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail({MediaError::Code::writeFailed, errorText(rc)});
    created = true;
    AVDictionary* options = nullptr;
    // A loop value of 0 repeats forever. The final delay is in hundredths of a second, in whole
    // numbers: 10 frames a second give 10, and 12 give 8.
    av_dict_set(&options, "loop", "0", 0);
    av_dict_set(&options, "final_delay", QByteArray::number(100 / request.framesPerSecond).constData(), 0);
    rc = avformat_write_header(out.get(), &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail({MediaError::Code::writeFailed, errorText(rc)});

    ffmpeg::Frame paletted = ffmpeg::makeFrame();
    ffmpeg::Packet packet = ffmpeg::makePacket();
    auto writePackets = [&]() -> int {
        int r;
        while ((r = avcodec_receive_packet(enc.get(), packet.get())) >= 0) {
            packet->stream_index = stream->index;
            packet->duration = 1;
            // Writing the header may change the stream's time base, so packets are converted to it
            // here. In hundredths, index 3 at 10 frames a second becomes 30 and the duration of 1
            // becomes 10, which is why the duration is set first.
            av_packet_rescale_ts(packet.get(), frameBase, stream->time_base);
            r = av_interleaved_write_frame(out.get(), packet.get());
            if (r < 0)
                return r;
        }
        // EAGAIN means the encoder wants another frame and EOF that it is drained; both are normal
        // ends.
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
    };
    const AVRational sinkBase = av_buffersink_get_time_base(chain->sink);
    while ((rc = av_buffersink_get_frame(chain->sink, paletted.get())) >= 0) {
        if (cancel.isCancelled())
            return fail(MediaError::cancelled());
        paletted->pts = av_rescale_q(paletted->pts, sinkBase, frameBase);
        rc = avcodec_send_frame(enc.get(), paletted.get());
        av_frame_unref(paletted.get());
        if (rc < 0 || (rc = writePackets()) < 0)
            return fail(failure(rc));
    }
    // The null frame makes the encoder give up its last packets, which must be written before the
    // trailer.
    avcodec_send_frame(enc.get(), nullptr);
    if ((rc = writePackets()) < 0)
        return fail(failure(rc));
    rc = av_write_trailer(out.get());
    if (rc < 0)
        return fail({MediaError::Code::writeFailed, errorText(rc)});
    // Closes the file before reporting success, so the caller can use it straight away.
    out.reset();
    return emitted;
}

} // namespace quavelin::MediaFrames
