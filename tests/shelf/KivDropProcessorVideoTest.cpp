/*
 * Runs the video, audio and compression tools of KivDropProcessor on real media and inspects what
 * they write. The fixture makes a source clip or tone, the tool turns it into a new file, and
 * MediaProbe, QImage or the raw bytes tell what the result holds. Results are checked for name,
 * duration, codec, orientation and sound, and refusals for their exact message. Outputs stay in
 * the work folder during a test, so a second run on the same source meets the first one's name.
 */
#include "KivDropProcessorFixture.h"

#include "media/ImageCodec.h"

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropProcessorVideo : public KivDropProcessorFixture {};

// The grey level of a frame of a clip whose brightness is 100 × its time.
double secondsShown(const QString& png)
{
    // Averaging the whole frame evens out noise from the video encoding, which a single pixel
    // would not.
    const QImage frame = QImage(png).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            sum += frame.constScanLine(y)[x];
    // Video levels: luma 16 to 235 becomes grey 0 to 255.
    const double luma = sum / (frame.width() * frame.height()) * 219.0 / 255.0 + 16;
    // A frame taken at 0.6 s has luma 60, which the PNG shows as grey (60 - 16) × 255 / 219, about
    // 51. The line above turns 51 back into about 60, and dividing by 100 gives 0.6 s.
    return luma / 100.0;
}

} // namespace

TEST_F(KivDropProcessorVideo, aFrameHalfWayIntoShortClipsAndAtOneSecondIntoLongerOnes)
{
    // The frame comes from the middle of the clip but no later than one second in. 1.2 s gives
    // 0.6, while 2.5 s would give 1.25 and is held at 1.0.
    const struct {
        double seconds;
        double shown;
    } cases[] = {{1.2, 0.6}, {2.5, 1.0}};
    for (const auto& c : cases) {
        const QUrl source = clip(QStringLiteral("ramp %1.mp4").arg(c.seconds),
                                 {.seconds = c.seconds, .width = 64, .height = 48, .sound = false, .brightnessIsTime = true});
        const KivDropResult r = KivDropProcessor::videoTool(source, KivDropVideoTool::saveFrame());
        ASSERT_TRUE(r) << why(r);
        EXPECT_EQ(nameOf(r), QStringLiteral("ramp %1-frame.png").arg(c.seconds));
        // The tolerance of 0.06 s equals six luma levels, room for encoding loss and for the
        // nearest frame not lying exactly on the wanted time.
        EXPECT_NEAR(secondsShown(pathOf(r)), c.shown, 0.06) << c.seconds;
    }
}

TEST_F(KivDropProcessorVideo, portraitRecordingsStayUprightInEveryCopy)
{
    // The picture is stored as 160 by 96 with a quarter turn, so its display size is 96 by 160. A
    // copy that dropped the rotation, or applied it twice, would report 160 by 96.
    const QUrl source = clip(QStringLiteral("phone.mov"), {.width = 160, .height = 96, .rotate = 90});
    ASSERT_EQ(MediaProbe::probe(source.toLocalFile())->displaySize, QSize(96, 160));
    for (const KivDropVideoTool& tool : {KivDropVideoTool::removeAudio(), KivDropVideoTool::speed(2), KivDropVideoTool::speed(0.5)}) {
        const KivDropResult r = KivDropProcessor::videoTool(source, tool);
        ASSERT_TRUE(r) << why(r);
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->displaySize, QSize(96, 160)) << nameOf(r).toStdString();
    }
    const KivDropResult frame = KivDropProcessor::videoTool(source, KivDropVideoTool::saveFrame());
    ASSERT_TRUE(frame) << why(frame);
    // QImage reads the pixel size of the PNG, so the turn must be in the pixels themselves and not
    // just noted beside them.
    EXPECT_EQ(QImage(pathOf(frame)).size(), QSize(96, 160));
}

TEST_F(KivDropProcessorVideo, copiesKeepQuickTimeOnlyForMovSources)
{
    // The suffix is matched without regard to case, and the copy gets it in lower case: "Clip.MOV"
    // gives "Clip-silent.mov". An m4v source becomes mp4.
    const struct {
        const char* source;
        const char* copy;
        const char* container;
    } cases[] = {
        {"Clip.MOV", "Clip-silent.mov", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"clip.m4v", "clip-silent.mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
    };
    for (const auto& c : cases) {
        const KivDropResult r = KivDropProcessor::videoTool(clip(QString::fromLatin1(c.source)), KivDropVideoTool::removeAudio());
        ASSERT_TRUE(r) << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.copy));
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->hasVideo);
        EXPECT_FALSE(info->hasAudio);
        // The brand at the start of the file tells QuickTime from MPEG-4.
        const QByteArray head = readAll(pathOf(r)).mid(8, 4);
        // The first eight bytes are the box size and "ftyp", so the brand is at offset 8.
        // Comparing the two booleans checks both directions: a mov must carry the QuickTime brand,
        // and an mp4 must not.
        EXPECT_EQ(head == "qt  ", QFileInfo(pathOf(r)).suffix() == QLatin1String("mov")) << head.toStdString();
    }
}

TEST_F(KivDropProcessorVideo, speedScalesPictureAndSoundTogether)
{
    const QUrl source = clip(QStringLiteral("walk.mp4"), {.seconds = 2, .width = 64, .height = 48});
    // The duration is divided by the factor: 2 s at 2.0 lasts 1 s, and at 0.5 lasts 4 s. The name
    // says "2x" or "half-speed" instead of printing the factor.
    const struct {
        double factor;
        const char* name;
        double seconds;
    } cases[] = {{2.0, "walk-2x.mp4", 1.0}, {0.5, "walk-half-speed.mp4", 4.0}};
    for (const auto& c : cases) {
        const KivDropResult r = KivDropProcessor::videoTool(source, KivDropVideoTool::speed(c.factor));
        ASSERT_TRUE(r) << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.name));
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, c.seconds, 0.15) << c.name;
        // Sound must still be there after the change of speed; dropping it would also give the
        // right duration.
        EXPECT_TRUE(info->hasAudio) << c.name;
    }
}

TEST_F(KivDropProcessorVideo, silentVideosCanBeSpedUpAndSoundlessFilesHaveNoVideoTools)
{
    const QUrl silent = clip(QStringLiteral("silent.mp4"), {.width = 64, .height = 48, .sound = false});
    // A missing sound track is no error for either tool. Removing audio from a clip without any
    // still gives a copy.
    for (const KivDropVideoTool& tool : {KivDropVideoTool::speed(2), KivDropVideoTool::removeAudio()}) {
        const KivDropResult r = KivDropProcessor::videoTool(silent, tool);
        ASSERT_TRUE(r) << why(r);
        EXPECT_FALSE(MediaProbe::probe(pathOf(r))->hasAudio);
    }
    const QUrl song = tone(QStringLiteral("song.m4a"), 0.5);
    // Each video tool must refuse a file with sound alone, with the same message and before its
    // own work matters.
    for (const KivDropVideoTool& tool : {KivDropVideoTool::speed(2), KivDropVideoTool::removeAudio(), KivDropVideoTool::saveFrame()}) {
        const KivDropResult r = KivDropProcessor::videoTool(song, tool);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), QStringLiteral("This file has no video."));
    }
}

TEST_F(KivDropProcessorVideo, monoGivesOneChannelAndSmallerRefusesWhatIsAlreadySmall)
{
    const QUrl stereo = tone(QStringLiteral("talk.wav"), 1.0, 2, 48000);
    const KivDropResult mono = KivDropProcessor::audioTool(stereo, KivDropAudioTool::mono);
    ASSERT_TRUE(mono) << why(mono);
    EXPECT_EQ(nameOf(mono), QStringLiteral("talk-mono.m4a"));
    // The source is made with 2 and 48000, so one channel at 44100 shows that the sound was
    // converted and not just copied into a new container.
    auto info = MediaProbe::probe(pathOf(mono));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->audioCodec, QStringLiteral("aac"));
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 44100);

    const KivDropResult smaller = KivDropProcessor::audioTool(stereo, KivDropAudioTool::smaller);
    ASSERT_TRUE(smaller) << why(smaller);
    EXPECT_EQ(nameOf(smaller), QStringLiteral("talk-smaller.m4a"));
    EXPECT_LT(KivDropProcessor::fileSize(QUrl::fromLocalFile(pathOf(smaller))), KivDropProcessor::fileSize(stereo));

    // A low-rate AAC recording does not get smaller at 96 kbit/s.
    const QUrl tiny = tone(QStringLiteral("memo.m4a"), 1.0, 1, 22050, {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("24k")});
    const KivDropResult refused = KivDropProcessor::audioTool(tiny, KivDropAudioTool::smaller);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), QStringLiteral("This recording is already as small as it gets."));
    // The encoded size is known only after encoding, so a refusal must also leave no output behind
    // under the name it would have had.
    EXPECT_FALSE(workFiles().contains(QStringLiteral("memo-smaller.m4a")));
}

TEST_F(KivDropProcessorVideo, reduceSizeMakesHEVCExceptAtSmallest)
{
    const QUrl source = clip(QStringLiteral("trip.mov"), {.seconds = 1, .width = 640, .height = 360});
    // Both rows compress the same source, and the first output is still there when the second
    // runs, hence "trip-smaller 2.mp4". Swapping the rows would swap the names, and the check for
    // "hvc1" after the loop would read the H.264 file.
    const struct {
        KivDropCompressLevel level;
        const char* name;
        const char* codec;
    } cases[] = {
        {KivDropCompressLevel::balanced, "trip-smaller.mp4", "hevc"},
        {KivDropCompressLevel::smallest, "trip-smaller 2.mp4", "h264"},
    };
    for (const auto& c : cases) {
        const KivDropResult r = KivDropProcessor::compress(source, c.level);
        ASSERT_TRUE(r) << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.name));
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->videoCodec, QString::fromLatin1(c.codec));
        // At this size neither level scales the picture down, so the gain has to come from the
        // encoding.
        EXPECT_EQ(info->displaySize, QSize(640, 360));
        EXPECT_TRUE(info->hasAudio);
        EXPECT_LT(KivDropProcessor::fileSize(QUrl::fromLocalFile(pathOf(r))), KivDropProcessor::fileSize(source));
    }
    // Tagged the way every player takes HEVC in MPEG-4.
    EXPECT_TRUE(readAll(inWork(QStringLiteral("trip-smaller.mp4"))).contains("hvc1"));
}
