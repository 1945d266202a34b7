/*
 * Rewrites one media file into another container, taking at most one picture and one sound track,
 * each either copied packet by packet or decoded, filtered and encoded again. A Run goes through
 * fixed steps: choose tracks, open the output, set up each track, write the header, pump packets,
 * flush, write the trailer. Streams are added during set-up, so that has to be finished before the
 * header. Packets go from pump to writeCopied, or through decode, drainFilter and encode, and both
 * ways end in the interleaving writer. The first error ends the run, and transcode then removes a
 * file the run had opened.
 */
#include "media/MediaTranscoder.h"

#include "media/backends/FFmpegSupport.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>

namespace quavelin::MediaTranscoder {

namespace {

using ffmpeg::errorText;

MediaError failure(const QString& detail) { return {MediaError::Code::failed, detail}; }
MediaError failure(int rc) { return {MediaError::Code::failed, errorText(rc)}; }

// One selected track. An inIndex of -1 means not chosen, and out stays null until set-up has added
// the output stream. A copied track leaves decoder, encoder and chain empty, so flush has to pass
// it by.
struct Track {
    int inIndex = -1;
    AVStream* in = nullptr;
    AVStream* out = nullptr;
    bool copy = false;
    ffmpeg::Codec decoder;
    ffmpeg::Codec encoder;
    ffmpeg::FilterChain chain;
    bool used() const { return out != nullptr; }
};

// QString::number ignores the user's locale, so the decimal mark is a dot, as the filter syntax
// needs; a comma would split the filter list.
QString number(double v) { return QString::number(v, 'g', 12); }

// yuv420p halves both chroma dimensions, so sizes must be even. The value is rounded first and an
// odd result goes down by one: 405.4 gives 405, then 404. Anything that would end at 0 becomes 2.
int even(double v)
{
    const int i = int(std::lround(v));
    return std::max(2, i - (i % 2));
}

QString tempoFilters(double speed)
{
    // atempo takes factors from 0.5 to 100 at a time; chain it beyond.
    QStringList parts;
    // The speed must be above zero for this loop to end. A speed of 0.2 adds atempo=0.5 and leaves
    // 0.4, adds another and leaves 0.8, then atempo=0.8 finishes it: 0.5 * 0.5 * 0.8 = 0.2. Speed
    // 1 yields an empty string, which setUpAudio leaves out of its filter list.
    double f = speed;
    while (f < 0.5) {
        parts << QStringLiteral("atempo=0.5");
        f /= 0.5;
    }
    while (f > 100) {
        parts << QStringLiteral("atempo=100");
        f /= 100;
    }
    if (std::fabs(f - 1.0) > 1e-9)
        parts << QStringLiteral("atempo=") + number(f);
    return parts.join(QLatin1Char(','));
}

bool containerTakes(const AVOutputFormat* format, AVCodecID codec)
{
    // The query can also answer with a negative code when the muxer cannot tell; comparing with 1
    // counts that as a no, so the track is encoded rather than copied.
    return avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

bool isMovFamily(const AVOutputFormat* format)
{
    const QByteArray name(format->name);
    return name == "mp4" || name == "mov" || name == "ipod";
}

class Run {
public:
    Run(const TranscodeRequest& request, const MediaProgress& progress, const CancelToken& cancel)
        : m_request(request), m_progress(progress), m_cancel(cancel)
    {
    }

    MediaResult<> execute()
    {
        auto opened = ffmpeg::openInput(m_request.input);
        if (!opened)
            return std::unexpected(opened.error());
        m_input = std::move(*opened);
        // The floor of a millisecond keeps the division in reportPacket away from zero when the
        // duration is unknown.
        m_duration = std::max(0.001, ffmpeg::durationSeconds(m_input.get()));

        if (auto r = chooseTracks(); !r)
            return r;
        if (auto r = openOutput(); !r)
            return r;
        if (m_video.inIndex >= 0)
            if (auto r = setUpVideo(); !r)
                return r;
        if (m_audio.inIndex >= 0)
            if (auto r = setUpAudio(); !r)
                return r;
        if (auto r = writeHeader(); !r)
            return r;
        if (auto r = pump(); !r)
            return r;
        if (auto r = flush(); !r)
            return r;
        const int rc = av_write_trailer(m_output.get());
        if (rc < 0)
            return std::unexpected(MediaError{MediaError::Code::writeFailed, errorText(rc)});
        m_output.reset();
        // Passing true gets the final 1.0 past the step limit in report, even when the last packet
        // already came close to it.
        report(1.0, true);
        return {};
    }

private:
    MediaResult<> chooseTracks()
    {
        AVFormatContext* in = m_input.get();
        const int v = ffmpeg::findStream(in, AVMEDIA_TYPE_VIDEO);
        const int a = ffmpeg::findStream(in, AVMEDIA_TYPE_AUDIO);
        // The require flags are checked against the input, whatever the plan's mode is, so a
        // required track that is missing fails the run even if it would have been dropped.
        if (m_request.requireVideo && v < 0)
            return std::unexpected(MediaError{MediaError::Code::noVideo, QStringLiteral("No picture track.")});
        if (m_request.requireAudio && a < 0)
            return std::unexpected(MediaError{MediaError::Code::noAudio, QStringLiteral("No sound track.")});
        if (m_request.video.mode != VideoPlan::Mode::drop && v >= 0) {
            m_video.inIndex = v;
            m_video.in = in->streams[v];
        }
        if (m_request.audio.mode != AudioPlan::Mode::drop && a >= 0) {
            m_audio.inIndex = a;
            m_audio.in = in->streams[a];
        }
        if (m_video.inIndex < 0 && m_audio.inIndex < 0)
            return std::unexpected(MediaError{MediaError::Code::empty, QStringLiteral("Nothing to write.")});
        // Progress follows a single track, the picture if there is one, so the fraction doesn't
        // jump between two interleaved streams.
        m_primary = m_video.inIndex >= 0 ? m_video.inIndex : m_audio.inIndex;
        return {};
    }

    MediaResult<> openOutput()
    {
        AVFormatContext* raw = nullptr;
        const QByteArray container = m_request.container.toLatin1();
        const QByteArray path = QFile::encodeName(m_request.output);
        int rc = avformat_alloc_output_context2(&raw, nullptr, container.constData(), path.constData());
        if (rc < 0 || !raw)
            return std::unexpected(failure(rc));
        m_output.reset(raw);
        // Formats with AVFMT_NOFILE handle their own output, so no file is opened for them here
        // and createdFile() stays false.
        if (!(raw->oformat->flags & AVFMT_NOFILE)) {
            rc = avio_open(&raw->pb, path.constData(), AVIO_FLAG_WRITE);
            if (rc < 0)
                return std::unexpected(MediaError{MediaError::Code::writeFailed, errorText(rc)});
            // Set only once the open has succeeded: before that, whatever lies at the output path
            // isn't this run's to remove.
            m_createdFile = true;
        }
        return {};
    }

    // Copied packets keep their samples and timing, so any change of speed rules copying out.
    // Otherwise the codec must be on the caller's list and also fit the container.
    bool mayCopy(const Track& t, const QStringList& codecs) const
    {
        if (std::fabs(m_request.speed - 1.0) > 1e-9)
            return false;
        const QString name = QString::fromLatin1(avcodec_get_name(t.in->codecpar->codec_id));
        return codecs.contains(name) && containerTakes(m_output->oformat, t.in->codecpar->codec_id);
    }

    MediaResult<> setUpCopy(Track& t)
    {
        t.copy = true;
        t.out = avformat_new_stream(m_output.get(), nullptr);
        if (!t.out)
            return std::unexpected(failure(QStringLiteral("Out of memory.")));
        int rc = avcodec_parameters_copy(t.out->codecpar, t.in->codecpar);
        if (rc < 0)
            return std::unexpected(failure(rc));
        // Zero lets the muxer pick its own tag. The input's tag may be unknown to the new
        // container, which could make writing the header fail.
        t.out->codecpar->codec_tag = 0;
        // A first extradata byte of 1 marks a ready-made hvcC record; Annex B data starts with
        // zero bytes and doesn't get the hvc1 tag.
        const AVCodecParameters* p = t.in->codecpar;
        // hvc1 is what players on every platform accept; it needs the parameter sets out of band.
        if (p->codec_id == AV_CODEC_ID_HEVC && isMovFamily(m_output->oformat) && p->extradata_size > 0 && p->extradata[0] == 1)
            t.out->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        // This is only a wish: the muxer may choose another time base when the header is written.
        // writeCopied therefore reads t.out->time_base afresh for each packet.
        t.out->time_base = t.in->time_base;
        size_t size = 0;
        // Copied pictures aren't turned, so the rotation has to travel as a display matrix. If its
        // memory can't be had, the track is still copied, without the matrix.
        if (const uint8_t* matrix = av_stream_get_side_data(t.in, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
            if (uint8_t* copy = av_stream_new_side_data(t.out, AV_PKT_DATA_DISPLAYMATRIX, size))
                std::copy(matrix, matrix + size, copy);
        }
        return {};
    }

    // Builds decoder, filter chain and encoder in that order, because each takes its settings from
    // the one before. The encoder's size, pixel format and time base are read from the chain's
    // sink, not worked out a second time.
    MediaResult<> setUpVideo()
    {
        Track& t = m_video;
        const VideoPlan& plan = m_request.video;
        if (plan.mode == VideoPlan::Mode::copyOrEncode && mayCopy(t, plan.copyCodecs))
            return setUpCopy(t);

        auto decoder = ffmpeg::openDecoder(t.in);
        if (!decoder)
            return std::unexpected(decoder.error());
        t.decoder = std::move(*decoder);

        const ffmpeg::Orientation o = ffmpeg::orientation(t.in);
        const QSize upright = ffmpeg::displaySize(t.in);
        double f = 1.0;
        // Limits apply to the long and short side, so portrait and landscape are treated alike,
        // and the 1.0 keeps small pictures from growing. 4000x3000 with limits 1920 and 1080 gives
        // min(1, 0.48, 0.36) = 0.36, so 1440x1080. If either limit is zero or less, the size
        // stays, apart from evening.
        if (plan.maxLongSide > 0 && plan.maxShortSide > 0) {
            const double longSide = std::max(upright.width(), upright.height());
            const double shortSide = std::min(upright.width(), upright.height());
            f = std::min({1.0, plan.maxLongSide / longSide, plan.maxShortSide / shortSide});
        }
        // The orientation filters go first because the scale target below is worked out from the
        // upright size; scaling before turning would swap the sides of a portrait clip.
        QStringList filters;
        if (!o.filters.isEmpty())
            filters << o.filters;
        // Speed 2 multiplies timestamps by 0.5, so a frame at 10 s moves to 5 s. No frame is
        // dropped here, which is why the encoder's frame rate is multiplied by the speed further
        // down.
        if (std::fabs(m_request.speed - 1.0) > 1e-9)
            filters << QStringLiteral("setpts=PTS*") + number(1.0 / m_request.speed);
        filters << QStringLiteral("scale=%1:%2:flags=bicubic").arg(even(upright.width() * f)).arg(even(upright.height() * f));
        filters << QStringLiteral("format=yuv420p");

        AVRational rate = av_guess_frame_rate(m_input.get(), t.in, nullptr);
        auto chain = ffmpeg::videoChain(t.decoder.get(), t.in->time_base, rate, filters.join(QLatin1Char(',')));
        if (!chain)
            return std::unexpected(chain.error());
        t.chain = std::move(*chain);

        const bool hevc = plan.codec == VideoPlan::Codec::hevc;
        const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
        if (!codec)
            return std::unexpected(failure(QStringLiteral("No video encoder.")));
        t.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext* enc = t.encoder.get();
        AVFilterContext* sink = t.chain.sink;
        enc->width = av_buffersink_get_w(sink);
        enc->height = av_buffersink_get_h(sink);
        enc->pix_fmt = AVPixelFormat(av_buffersink_get_format(sink));
        enc->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(sink);
        enc->time_base = av_buffersink_get_time_base(sink);
        if (rate.num > 0 && rate.den > 0)
            enc->framerate = av_mul_q(rate, av_d2q(m_request.speed, 1000));
        // The colour description is handed on from the decoder; without it players would have to
        // guess how to turn the pixels into colours.
        enc->color_range = t.decoder->color_range;
        enc->color_primaries = t.decoder->color_primaries;
        enc->color_trc = t.decoder->color_trc;
        enc->colorspace = t.decoder->colorspace;
        enc->thread_count = 0;
        // Such containers keep the codec headers once for the stream instead of in the packets.
        // The flag has to be set before avcodec_open2, which produces those headers.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (hevc && isMovFamily(m_output->oformat))
            enc->codec_tag = MKTAG('h', 'v', 'c', '1');
        AVDictionary* options = nullptr;
        av_dict_set(&options, "crf", QByteArray::number(plan.crf).constData(), 0);
        av_dict_set(&options, "preset", plan.preset.toLatin1().constData(), 0);
        if (hevc)
            av_dict_set(&options, "x265-params", "log-level=error", 0);
        int rc = avcodec_open2(enc, codec, &options);
        // Opening leaves options it didn't recognise in the dictionary, so it is freed before rc
        // is looked at, on success and failure alike.
        av_dict_free(&options);
        if (rc < 0)
            return std::unexpected(failure(rc));
        return addEncodedStream(t);
    }

    // The encoder is opened before the filter chain, the reverse of setUpVideo. The chain has to
    // convert to the encoder's rate, sample format and layout, and frame_size is known only after
    // opening.
    MediaResult<> setUpAudio()
    {
        Track& t = m_audio;
        const AudioPlan& plan = m_request.audio;
        if (plan.mode == AudioPlan::Mode::copyOrEncode && mayCopy(t, plan.copyCodecs))
            return setUpCopy(t);

        auto decoder = ffmpeg::openDecoder(t.in);
        if (!decoder)
            return std::unexpected(decoder.error());
        t.decoder = std::move(*decoder);

        const AVCodec* codec = avcodec_find_encoder_by_name(plan.encoder.toLatin1().constData());
        if (!codec)
            return std::unexpected(failure(QStringLiteral("No audio encoder.")));
        t.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext* enc = t.encoder.get();

        const int sourceChannels = std::max(1, t.decoder->ch_layout.nb_channels);
        // Without a wish from the plan, the source's channels are kept up to stereo: 6 become 2,
        // and mono stays mono.
        const int channels = plan.channels > 0 ? plan.channels : std::min(2, sourceChannels);
        av_channel_layout_default(&enc->ch_layout, channels);
        enc->sample_rate = chooseRate(codec, plan.sampleRate > 0 ? plan.sampleRate : t.decoder->sample_rate);
        // The first format the encoder lists is taken, and the aformat filter below converts the
        // sound to it.
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        if (plan.bitRate > 0)
            enc->bit_rate = plan.bitRate;
        enc->time_base = AVRational{1, enc->sample_rate};
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(enc, codec, nullptr);
        if (rc < 0)
            return std::unexpected(failure(rc));

        char layoutName[128] = {};
        av_channel_layout_describe(&enc->ch_layout, layoutName, sizeof layoutName);
        QStringList filters;
        if (const QString tempo = tempoFilters(m_request.speed); !tempo.isEmpty())
            filters << tempo;
        filters << QStringLiteral("aresample=%1").arg(enc->sample_rate);
        filters << QStringLiteral("aformat=sample_fmts=%1:channel_layouts=%2")
                       .arg(QString::fromLatin1(av_get_sample_fmt_name(enc->sample_fmt)), QString::fromLatin1(layoutName));
        auto chain = ffmpeg::audioChain(t.decoder.get(), AVRational{1, std::max(1, t.decoder->sample_rate)},
                                        filters.join(QLatin1Char(',')));
        if (!chain)
            return std::unexpected(chain.error());
        t.chain = std::move(*chain);
        // Encoders without this capability want exactly frame_size samples in each frame but the
        // last. Decoded frames may have other lengths, so the sink regroups them.
        if (!(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && enc->frame_size > 0)
            av_buffersink_set_frame_size(t.chain.sink, unsigned(enc->frame_size));
        return addEncodedStream(t);
    }

    // Takes the wanted rate if the encoder lists it, else 48000 if listed, else the first entry.
    // Wanting 44100 from 48000, 24000, 16000 gives 48000; from 32000, 24000 it gives 32000. The
    // list ends with a zero, and an encoder without a list gets the wanted rate unchanged.
    static int chooseRate(const AVCodec* codec, int wanted)
    {
        if (wanted <= 0)
            wanted = 48000;
        if (!codec->supported_samplerates)
            return wanted;
        int best = 0;
        for (const int* r = codec->supported_samplerates; *r; ++r) {
            if (*r == wanted)
                return wanted;
            if (*r == 48000 || best == 0)
                best = *r;
        }
        return best;
    }

    // Call this only after the encoder is open: the parameters copied here include the headers
    // that opening creates. The time base is again just a proposal to the muxer, so encode
    // rescales from the encoder's base to the stream's.
    MediaResult<> addEncodedStream(Track& t)
    {
        t.out = avformat_new_stream(m_output.get(), nullptr);
        if (!t.out)
            return std::unexpected(failure(QStringLiteral("Out of memory.")));
        const int rc = avcodec_parameters_from_context(t.out->codecpar, t.encoder.get());
        if (rc < 0)
            return std::unexpected(failure(rc));
        t.out->time_base = t.encoder->time_base;
        return {};
    }

    MediaResult<> writeHeader()
    {
        AVDictionary* options = nullptr;
        // With faststart the muxer moves the index to the front of the file while writing the
        // trailer, so playback can begin before the whole file has arrived.
        if (m_request.fastStart && isMovFamily(m_output->oformat))
            av_dict_set(&options, "movflags", "+faststart", 0);
        const int rc = avformat_write_header(m_output.get(), &options);
        av_dict_free(&options);
        if (rc < 0)
            return std::unexpected(MediaError{MediaError::Code::writeFailed, errorText(rc)});
        return {};
    }

    MediaResult<> pump()
    {
        ffmpeg::Packet packet = ffmpeg::makePacket();
        while (true) {
            // Cancelling is noticed between packets; the error returned here makes transcode
            // remove the partial file.
            if (m_cancel.isCancelled())
                return std::unexpected(MediaError::cancelled());
            const int rc = av_read_frame(m_input.get(), packet.get());
            if (rc < 0)
                break; // the end, or a damaged tail: keep what was read
            // An unchosen track has index -1, which no packet carries, so its packets fall through
            // to nullptr and are dropped.
            Track* t = packet->stream_index == m_video.inIndex   ? &m_video
                       : packet->stream_index == m_audio.inIndex ? &m_audio
                                                                 : nullptr;
            if (!t || !t->used()) {
                av_packet_unref(packet.get());
                continue;
            }
            // Progress has to be read before the packet is handled, because writeCopied rescales
            // its timestamps and gives its data to the muxer.
            if (packet->stream_index == m_primary)
                reportPacket(*packet, t->in);
            auto written = t->copy ? writeCopied(*t, packet.get()) : decode(*t, packet.get());
            av_packet_unref(packet.get());
            if (!written)
                return written;
        }
        return {};
    }

    // Turns a packet's time into a share of the duration. With a 1/90000 time base, a start of
    // 90000 and a timestamp of 540000, 450000 ticks are 5 s, which is 0.25 of a 20 s file. The
    // clamp catches negative times and durations that were estimated too short. Packets without
    // any timestamp report nothing.
    void reportPacket(const AVPacket& packet, const AVStream* stream)
    {
        int64_t ts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        if (ts == AV_NOPTS_VALUE)
            return;
        if (stream->start_time != AV_NOPTS_VALUE)
            ts -= stream->start_time;
        report(std::clamp(ts * av_q2d(stream->time_base) / m_duration, 0.0, 1.0), false);
    }

    void report(double fraction, bool always)
    {
        if (!m_progress)
            return;
        // Steps under half a percent are swallowed, and so is any step backwards: after 0.400,
        // 0.404 is dropped and 0.406 goes out. m_lastReport starts at -1 so that a first report of
        // 0 gets through.
        if (!always && fraction < m_lastReport + 0.005)
            return;
        m_lastReport = fraction;
        m_progress(fraction);
    }

    MediaResult<> writeCopied(Track& t, AVPacket* packet)
    {
        av_packet_rescale_ts(packet, t.in->time_base, t.out->time_base);
        packet->stream_index = t.out->index;
        // The byte position belonged to the input file and means nothing in the output; -1 stands
        // for unknown.
        packet->pos = -1;
        const int rc = av_interleaved_write_frame(m_output.get(), packet);
        if (rc < 0)
            return std::unexpected(MediaError{MediaError::Code::writeFailed, errorText(rc)});
        return {};
    }

    // Sends one packet and passes on each frame that comes out. A null packet tells the decoder
    // that the input has ended, which flush uses to get the frames it still holds. Receiving goes
    // on until the decoder has nothing more to give, so that the next send finds room.
    MediaResult<> decode(Track& t, AVPacket* packet)
    {
        int rc = avcodec_send_packet(t.decoder.get(), packet);
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
            return {}; // a damaged packet: skip it, as players do
        ffmpeg::Frame frame = ffmpeg::makeFrame();
        while ((rc = avcodec_receive_frame(t.decoder.get(), frame.get())) >= 0) {
            // Some files lack presentation times on their frames. The best-effort value fills the
            // gap from the decoding times, and the filters and encoder depend on it.
            frame->pts = frame->best_effort_timestamp;
            rc = av_buffersrc_add_frame_flags(t.chain.source, frame.get(), 0);
            av_frame_unref(frame.get());
            if (rc < 0)
                return std::unexpected(failure(rc));
            // The chain is emptied after each frame so that filtered frames don't pile up in the
            // sink.
            if (auto r = drainFilter(t); !r)
                return r;
        }
        // Anything else than "more input" or "the end" is undecodable data;
        // what follows may decode again.
        return {};
    }

    MediaResult<> drainFilter(Track& t)
    {
        ffmpeg::Frame filtered = ffmpeg::makeFrame();
        const AVRational sinkBase = av_buffersink_get_time_base(t.chain.sink);
        int rc;
        while ((rc = av_buffersink_get_frame(t.chain.sink, filtered.get())) >= 0) {
            // The sink may count in another time base than the encoder, as timestamps would then
            // be off by that ratio without rescaling.
            if (filtered->pts != AV_NOPTS_VALUE)
                filtered->pts = av_rescale_q(filtered->pts, sinkBase, t.encoder->time_base);
            // Clears the picture type inherited from the source, so the encoder places its own
            // keyframes instead of being told to repeat the old ones.
            filtered->pict_type = AV_PICTURE_TYPE_NONE;
            auto r = encode(t, filtered.get());
            av_frame_unref(filtered.get());
            if (!r)
                return r;
        }
        // EAGAIN means the chain wants more input and EOF that it is fully drained; both are
        // normal ends of the loop.
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
            return std::unexpected(failure(rc));
        return {};
    }

    // Passes one frame to the encoder and writes the packets that are ready, which may be none,
    // since encoders hold frames back. A null frame starts the draining. The writer takes over
    // each packet's data and leaves the packet blank, so the loop can use it again.
    MediaResult<> encode(Track& t, AVFrame* frame)
    {
        int rc = avcodec_send_frame(t.encoder.get(), frame);
        if (rc < 0 && rc != AVERROR_EOF)
            return std::unexpected(failure(rc));
        ffmpeg::Packet packet = ffmpeg::makePacket();
        while ((rc = avcodec_receive_packet(t.encoder.get(), packet.get())) >= 0) {
            packet->stream_index = t.out->index;
            av_packet_rescale_ts(packet.get(), t.encoder->time_base, t.out->time_base);
            rc = av_interleaved_write_frame(m_output.get(), packet.get());
            if (rc < 0)
                return std::unexpected(MediaError{MediaError::Code::writeFailed, errorText(rc)});
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
            return std::unexpected(failure(rc));
        return {};
    }

    // Empties the stages in the order the data flows: decoder, filters, encoder. Ending a later
    // stage first would lose what the earlier ones still hold, because a stage that was told the
    // end takes no more input. Copied tracks have no stages and are skipped.
    MediaResult<> flush()
    {
        for (Track* t : {&m_video, &m_audio}) {
            if (!t->used() || t->copy)
                continue;
            if (m_cancel.isCancelled())
                return std::unexpected(MediaError::cancelled());
            if (auto r = decode(*t, nullptr); !r)
                return r;
            // A null frame marks the end of the stream for the chain, which releases what filters
            // such as atempo still buffer.
            int rc = av_buffersrc_add_frame_flags(t->chain.source, nullptr, 0);
            if (rc < 0)
                return std::unexpected(failure(rc));
            if (auto r = drainFilter(*t); !r)
                return r;
            if (auto r = encode(*t, nullptr); !r)
                return r;
        }
        return {};
    }

    // These three are references, so the caller's objects must outlive the Run.
    const TranscodeRequest& m_request;
    const MediaProgress& m_progress;
    const CancelToken& m_cancel;
    ffmpeg::Input m_input;
    ffmpeg::Output m_output;
    Track m_video;
    Track m_audio;
    int m_primary = -1;
    double m_duration = 0.001;
    double m_lastReport = -1;
    bool m_createdFile = false;

public:
    // Whether the output file was opened, so a failed run has something to remove.
    bool createdFile() const { return m_createdFile; }
};

} // namespace

MediaResult<> transcode(const TranscodeRequest& request, const MediaProgress& progress, const CancelToken& cancel)
{
    ffmpeg::initialise();
    MediaResult<> result;
    // The inner scope destroys the Run, and with it its hold on the output, before the file is
    // removed; some systems refuse to delete a file that is still open. The flag is copied out
    // first because it goes away with the Run.
    bool created = false;
    {
        Run run(request, progress, cancel);
        result = run.execute();
        created = run.createdFile();
    }
    if (!result && created)
        QFile::remove(request.output);
    return result;
}

// Looks for the same encoder name as setUpVideo, so the two agree. It tells that the encoder is
// present in the library, not that opening it with given settings will work.
bool canEncodeHEVC()
{
    ffmpeg::initialise();
    return avcodec_find_encoder_by_name("libx265") != nullptr;
}

} // namespace quavelin::MediaTranscoder
