/*
 * Reads what a media file's container and codec parameters say and copies it into a MediaInfo,
 * picture and sound apart. Only a failed open is an error; a missing track just leaves its half of
 * the result at the defaults.
 */
#include "media/MediaProbe.h"

#include "media/backends/FFmpegSupport.h"

namespace quavelin::MediaProbe {

MediaResult<MediaInfo> probe(const QString& path)
{
    auto input = ffmpeg::openInput(path);
    if (!input)
        return std::unexpected(input.error());
    AVFormatContext* format = input->get();
    MediaInfo info;
    info.duration = ffmpeg::durationSeconds(format);
    info.container = QString::fromLatin1(format->iformat->name);
    if (int v = ffmpeg::findStream(format, AVMEDIA_TYPE_VIDEO); v >= 0) {
        const AVStream* s = format->streams[v];
        info.hasVideo = true;
        info.videoCodec = QString::fromLatin1(avcodec_get_name(s->codecpar->codec_id));
        info.storedSize = QSize(s->codecpar->width, s->codecpar->height);
        info.displaySize = ffmpeg::displaySize(s);
        info.rotation = ffmpeg::orientation(s).rotation;
        // The average rate wins while its numerator is positive, otherwise r_frame_rate stands in.
        // 30000/1001 becomes about 29.97, and a zero denominator gives 0 instead of a division by
        // zero.
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        info.frameRate = rate.den > 0 ? av_q2d(rate) : 0;
    }
    if (int a = ffmpeg::findStream(format, AVMEDIA_TYPE_AUDIO); a >= 0) {
        const AVCodecParameters* p = format->streams[a]->codecpar;
        info.hasAudio = true;
        info.audioCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
        info.channels = p->ch_layout.nb_channels;
        info.sampleRate = p->sample_rate;
        info.audioBitRate = p->bit_rate;
        info.bitsPerSample = p->bits_per_coded_sample > 0 ? p->bits_per_coded_sample : p->bits_per_raw_sample;
    }
    return info;
}

} // namespace quavelin::MediaProbe
