/*
 * Checks the transcoder and the frame grabber on short clips generated under the test home. Each
 * test makes a clip, runs one operation on it, then reads the outcome back through MediaProbe, as
 * a picture, or by looking for the output file. Rotation is the main thread: a clip stored
 * sideways has to come out upright whether its track is copied, encoded or turned into a still.
 * The last test covers runs that end early and must leave no output behind.
 */
#include "media/MediaFixtures.h"
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "media/MediaTranscoder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class MediaTranscoderTest : public TestHome {
protected:
    // Builds a path only; nothing exists there until a clip or a transcode is written to it.
    QString at(const QString& name) const { return home() + QLatin1Char('/') + name; }
};

// The mean difference of two pictures of the same size, per channel, 0 to 255.
double difference(const QImage& a, const QImage& b)
{
    // RGB888 gives three bytes per pixel, hence width * 3 below. Rows may be padded, so each is
    // fetched by constScanLine. The bounds come from the first picture alone, so the caller has to
    // compare sizes beforehand.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width() * 3; ++c)
            sum += std::abs(int(x.constScanLine(r)[c]) - int(y.constScanLine(r)[c]));
    // Two empty pictures give 0/0, a NaN, which EXPECT_LT rejects.
    return sum / (x.width() * x.height() * 3.0);
}

} // namespace

TEST_F(MediaTranscoderTest, aCopiedTrackKeepsItsDisplayMatrixAndAnEncodedOneIsTurnedUpright)
{
    const QString phone = makeClip(at(QStringLiteral("phone.mp4")), {.width = 160, .height = 96, .rotate = 90});
    for (auto mode : {VideoPlan::Mode::copyOrEncode, VideoPlan::Mode::encode}) {
        TranscodeRequest r;
        r.input = phone;
        r.output = at(mode == VideoPlan::Mode::encode ? QStringLiteral("encoded.mp4") : QStringLiteral("copied.mp4"));
        r.container = QStringLiteral("mp4");
        r.video.mode = mode;
        r.video.preset = QStringLiteral("ultrafast");
        ASSERT_TRUE(MediaTranscoder::transcode(r));
        const auto info = MediaProbe::probe(r.output);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->displaySize, QSize(96, 160));
        // Encoding bakes the turn into the pixels and leaves no rotation. A copied track keeps its
        // 160x96 pixels plus the matrix, which the probe reports as 270 for a clip made with
        // rotate 90.
        EXPECT_EQ(info->rotation, mode == VideoPlan::Mode::encode ? 0 : 270);
        EXPECT_EQ(info->storedSize, mode == VideoPlan::Mode::encode ? QSize(96, 160) : QSize(160, 96));
    }
}

TEST_F(MediaTranscoderTest, framesAreTurnedTheWayFFmpegItselfTurnsThem)
{
    for (int rotate : {90, 180, 270}) {
        const QString clip = makeClip(at(QStringLiteral("r%1.mp4").arg(rotate)), {.width = 160, .height = 96, .rotate = rotate});
        const auto ours = MediaFrames::frameAt(clip, 0.5);
        ASSERT_TRUE(ours);
        const QString theirs = at(QStringLiteral("r%1.png").arg(rotate));
        // ffmpeg applies the display matrix by default, so its PNG serves as the reference.
        ASSERT_TRUE(runFfmpeg({QStringLiteral("-ss"), QStringLiteral("0.48"), QStringLiteral("-i"), clip, QStringLiteral("-frames:v"),
                               QStringLiteral("1"), theirs}));
        const QImage reference(theirs);
        ASSERT_EQ(ours->size(), reference.size()) << rotate;
        // 90 and 270 degrees both give 96x160, so the size check cannot tell a wrong direction;
        // only the pixels can. Up to 6 of 255 is left for decoding and scaling differences.
        EXPECT_LT(difference(*ours, reference), 6.0) << rotate;
    }
}

TEST_F(MediaTranscoderTest, theBoxBoundsTheUprightPictureAndKeepsSidesEven)
{
    const QString phone = makeClip(at(QStringLiteral("phone.mp4")), {.width = 320, .height = 240, .sound = false, .rotate = 90});
    TranscodeRequest r;
    r.input = phone;
    r.output = at(QStringLiteral("small.mp4"));
    r.container = QStringLiteral("mp4");
    r.video.mode = VideoPlan::Mode::encode;
    r.video.preset = QStringLiteral("ultrafast");
    r.video.maxLongSide = 160;
    r.video.maxShortSide = 90;
    ASSERT_TRUE(MediaTranscoder::transcode(r));
    // Upright the picture is 240x320. The long side allows a factor of 160/320 = 0.5, the short
    // side 90/240 = 0.375. The smaller one wins: 90x120.
    EXPECT_EQ(MediaProbe::probe(r.output)->displaySize, QSize(90, 120));
}

TEST_F(MediaTranscoderTest, aFailedOrCancelledRunRemovesItsOutput)
{
    const QString clip = makeClip(at(QStringLiteral("clip.mp4")), {.seconds = 2});
    TranscodeRequest r;
    r.input = clip;
    r.output = at(QStringLiteral("out.mov"));
    r.container = QStringLiteral("mov");
    r.video.mode = VideoPlan::Mode::encode;
    r.audio.mode = AudioPlan::Mode::encode;
    CancelToken cancel;
    // The token is cancelled from inside the progress callback, so the run is past a fifth when it
    // stops.
    const auto stopped = MediaTranscoder::transcode(r, [&](double f) { if (f > 0.2) cancel.cancel(); }, cancel);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, MediaError::Code::cancelled);
    EXPECT_FALSE(QFileInfo::exists(r.output));

    // Only the input changes; the output path is the one the cancelled run had to clear.
    r.input = writeFile(QStringLiteral("fake.mp4"), "not a movie");
    const auto unreadable = MediaTranscoder::transcode(r);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, MediaError::Code::unreadable);
    EXPECT_FALSE(QFileInfo::exists(r.output));
}
