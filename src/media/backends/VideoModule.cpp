/*
 * Fills the module table with the media entries: frames, GIFs, probing and transcoding, plus the
 * check for HEVC encoding.
 */
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "media/MediaTranscoder.h"
#include "media/backends/ModuleTable.h"

namespace quavelin {

void fillModuleTable(MediaBackendTable& t)
{
    t.frameAt = &MediaFrames::frameAt;
    t.makeGif = &MediaFrames::makeGif;
    t.probe = &MediaProbe::probe;
    t.transcode = &MediaTranscoder::transcode;
    t.canEncodeHEVC = &MediaTranscoder::canEncodeHEVC;
}

} // namespace quavelin
