/*
 * Runs KivDropProcessor's sound and video actions on short clips and tones made in a work folder,
 * and judges them from outside: by probing the output file, by listing the work folder and by
 * listing the shelf cache. A call returns a result that holds either the new item or an error with
 * a kind and a message, so the tests assert success or failure before they read further. Two
 * things are shared beyond a single test body: the list of MP3 encoder candidates and the
 * platform's process runner. A test that needs them changed does so before it calls the processor.
 */
#include "KivDropProcessorFixture.h"

#include "platform/Platform.h"
#include "platform/fakes/FakeProcessRunner.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropMP3.h"

#include <QMutex>

#include <cmath>
#include <thread>
#include <vector>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropProcessorMedia : public KivDropProcessorFixture {
protected:
    void TearDown() override
    {
        // The list is set through a static call, so it outlives the fixture object. Without this
        // reset, one test's encoder path would still be in force for the next test in the same
        // process.
        KivDropMP3::setCandidatesForTesting(std::nullopt);
        KivDropProcessorFixture::TearDown();
    }
    // The shelf cache holds no leftover temporary folders.
    QStringList cacheEntries() const
    {
        // Hidden entries count too, so a leftover whose name starts with a dot is also caught.
        // Leaving out "." and ".." makes a clean folder give an empty list, and a folder that does
        // not exist gives one as well.
        return QDir(KivDropCache::folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Records the fractions a run reports, from any thread.
struct Fractions {
    // Guards the list while a run appends to it. The tests read the list without the lock, which
    // is sound only once the run has returned and sends no more reports.
    QMutex mutex;
    QList<double> seen;
    KivDropProgress callback()
    {
        // The callback keeps a pointer to this object, so the object must outlive the run it is
        // handed to.
        return [this](double f) {
            QMutexLocker lock(&mutex);
            seen << f;
        };
    }
};

} // namespace

TEST_F(KivDropProcessorMedia, exportsEveryFormatBesideTheSource)
{
    // The mp3 row probes a finished MP3, so whatever runs under this path must really encode; a
    // runner that writes nothing would fail that row.
    KivDropMP3::setCandidatesForTesting(QStringList{QStringLiteral("/usr/bin/lame")});
    const QUrl source = clip(QStringLiteral("clip.mp4"));
    // The outputs stay in the folder from row to row, so the names must not meet. Only the mp4 row
    // collides, with the source itself: "clip.mp4" is taken and the export becomes "clip 2.mp4".
    // WAV and AIFF differ in byte order, hence "le" and "be" in their codec names.
    const struct {
        KivDropMediaFormat format;
        const char* name;
        const char* audio;
        bool video;
    } cases[] = {
        {KivDropMediaFormat::mp3, "clip.mp3", "mp3", false},
        {KivDropMediaFormat::m4a, "clip.m4a", "aac", false},
        {KivDropMediaFormat::wav, "clip.wav", "pcm_s16le", false},
        {KivDropMediaFormat::flac, "clip.flac", "flac", false},
        {KivDropMediaFormat::aiff, "clip.aiff", "pcm_s16be", false},
        {KivDropMediaFormat::opus, "clip.opus", "opus", false},
        {KivDropMediaFormat::mp4, "clip 2.mp4", "aac", true},
        {KivDropMediaFormat::mov, "clip.mov", "aac", true},
    };
    for (const auto& c : cases) {
        Fractions fractions;
        const KivDropResult r = KivDropProcessor::exportMedia(source, c.format, fractions.callback());
        ASSERT_TRUE(r) << c.name << ": " << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.name));
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->audioCodec, QString::fromLatin1(c.audio)) << c.name;
        EXPECT_EQ(info->hasVideo, c.video) << c.name;
        // Lossy codecs work in whole frames and may pad the ends; an AAC frame of 1024 samples at
        // 44100 Hz is already 23 ms. Anything from 0.85 to 1.15 seconds passes.
        EXPECT_NEAR(info->duration, 1.0, 0.15) << c.name;
        // Must stop the test when empty, because last() on an empty list is not allowed.
        ASSERT_FALSE(fractions.seen.isEmpty()) << c.name;
        EXPECT_DOUBLE_EQ(fractions.seen.last(), 1.0) << c.name;
        for (double f : fractions.seen)
            EXPECT_TRUE(f >= 0 && f <= 1) << c.name << " reported " << f;
    }
    EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(", ").toStdString();
    // The finished exports are still in the folder, so only names containing ".part" are looked
    // for, not an empty listing.
    EXPECT_EQ(workFiles().filter(QStringLiteral(".part")), QStringList());
}

TEST_F(KivDropProcessorMedia, pcmIsStereo44100SixteenBitWhateverTheSource)
{
    // One channel at 48000 Hz differs from the expected two channels at 44100 Hz, so an export
    // that merely kept the source's layout would fail.
    const QUrl mono = tone(QStringLiteral("voice.flac"), 0.5, 1, 48000);
    for (auto [format, codec] : {std::pair{KivDropMediaFormat::wav, "pcm_s16le"}, std::pair{KivDropMediaFormat::aiff, "pcm_s16be"}}) {
        const KivDropResult r = KivDropProcessor::exportMedia(mono, format);
        ASSERT_TRUE(r) << why(r);
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->audioCodec, QString::fromLatin1(codec));
        EXPECT_EQ(info->channels, 2);
        EXPECT_EQ(info->sampleRate, 44100);
        EXPECT_EQ(info->bitsPerSample, 16);
    }
}

TEST_F(KivDropProcessorMedia, aVideoWithoutSoundIsRefusedForEverySoundOutput)
{
    const QUrl silent = clip(QStringLiteral("silent.mp4"), {.sound = false});
    // extractAudio words its refusal for a video, while the exports and the audio tool share a
    // general sentence. The calls are stored as functions and run later in the loop, so the silent
    // clip they refer to must stay in scope.
    const struct {
        std::function<KivDropResult()> run;
        const char* message;
    } cases[] = {
        {[&] { return KivDropProcessor::exportMedia(silent, KivDropMediaFormat::m4a); }, "This file has no sound."},
        {[&] { return KivDropProcessor::exportMedia(silent, KivDropMediaFormat::wav); }, "This file has no sound."},
        {[&] { return KivDropProcessor::exportMedia(silent, KivDropMediaFormat::flac); }, "This file has no sound."},
        {[&] { return KivDropProcessor::extractAudio(silent); }, "This video has no sound to extract."},
        {[&] { return KivDropProcessor::audioTool(silent, KivDropAudioTool::mono); }, "This file has no sound."},
    };
    for (const auto& c : cases) {
        const KivDropResult r = c.run();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), KivDropActionError::Kind::failed);
        EXPECT_EQ(r.error().message(), QString::fromUtf8(c.message));
    }
    // The source being the only entry shows that a refused run left neither an output nor a
    // partial file, over all five calls.
    EXPECT_EQ(workFiles(), QStringList{"silent.mp4"});
}

TEST_F(KivDropProcessorMedia, extractAudioAndConvertGiveM4A)
{
    // Both source files are written while this table is built, so they exist before the first run.
    const struct {
        const char* name;
        std::function<KivDropResult(const QUrl&)> run;
        QUrl source;
        const char* output;
    } cases[] = {
        {"extract", [](const QUrl& u) { return KivDropProcessor::extractAudio(u); }, clip(QStringLiteral("Holiday.mov")), "Holiday.m4a"},
        {"convert", [](const QUrl& u) { return KivDropProcessor::convert(u); }, tone(QStringLiteral("song.wav")), "song.m4a"},
    };
    for (const auto& c : cases) {
        const KivDropResult r = c.run(c.source);
        ASSERT_TRUE(r) << c.name << ": " << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.output));
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_FALSE(info->hasVideo);
        EXPECT_EQ(info->audioCodec, QStringLiteral("aac"));
        // An MP4-family file opens with a four-byte box size, then the type "ftyp", then the
        // brand. Reading seven bytes from offset 4 therefore gives "ftypM4A" for an audio file;
        // the codec alone would not tell, as a video MP4 can carry AAC too.
        EXPECT_TRUE(readAll(pathOf(r)).mid(4, 7) == "ftypM4A") << c.name;
    }
}

TEST_F(KivDropProcessorMedia, shelvesCanWorkAtTheSameTime)
{
    // All inputs are made here on the test's own thread, before any worker starts. Several jobs
    // then share them on purpose of overlap: the video is read by two jobs, the photo and the
    // document by three each.
    const QUrl video = clip(QStringLiteral("clip.mp4"));
    const QUrl photo = image(QStringLiteral("photo.png"), testPicture(300, 200), "PNG");
    const QUrl doc = QUrl::fromLocalFile(writePDF(inWork(QStringLiteral("doc.pdf")), {QStringLiteral("One"), QStringLiteral("Two")}));
    const QUrl note = image(QStringLiteral("note.png"), textPicture({QStringLiteral("Hello there")}), "PNG");
    std::function<KivDropResult()> jobs[] = {
        [&] { return KivDropProcessor::makeGIF(video); },
        [&] { return KivDropProcessor::exportMedia(video, KivDropMediaFormat::wav); },
        [&] { return KivDropProcessor::convertImage(photo, KivDropImageFormat::heic); },
        [&] { return KivDropProcessor::resize(photo, KivDropResize::half); },
        [&] { return KivDropProcessor::pdfPages(doc, KivDropImageFormat::png); },
        [&]() -> KivDropResult {
            // A merge returns a different result type, which also carries the files left out. It
            // is unpacked to its content or its error so that it fits the table's common type.
            auto merged = KivDropProcessor::mergePDFs({doc, doc});
            if (!merged)
                return std::unexpected(merged.error());
            return merged->content;
        },
        [&] { return KivDropProcessor::extractText(note, false); },
        [&] { return KivDropProcessor::zip({photo, doc}); },
    };
    // Every slot exists before the threads start, so the vector does not move while they write.
    // The starting value is a failure, so a slot left unwritten would show up as one.
    std::vector<KivDropResult> results(std::size(jobs), KivDropResult(std::unexpect, KivDropActionError::failed(QString())));
    std::vector<std::thread> threads;
    // The index is copied into the thread because the loop goes on changing it. Each thread writes
    // only its own slot, so the results need no lock.
    for (size_t i = 0; i < std::size(jobs); ++i)
        threads.emplace_back([&, i] { results[i] = jobs[i](); });
    // Joining comes before any result is read, which makes the workers' writes visible here.
    // Destroying a thread that is still joinable would end the program.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i]) << i << ": " << why(results[i]);
}

TEST_F(KivDropProcessorMedia, mp3WithoutAnEncoderIsRefusedBeforeAnythingIsMade)
{
    KivDropMP3::setCandidatesForTesting(QStringList{home() + QStringLiteral("/no/lame")});
    const KivDropResult r = KivDropProcessor::exportMedia(clip(QStringLiteral("clip.mp4")), KivDropMediaFormat::mp3);
    ASSERT_FALSE(r);
    // The kind is "unsupported", not "failed" as for a silent video: the file is fine but the
    // encoder is lacking.
    EXPECT_EQ(r.error().kind(), KivDropActionError::Kind::unsupported);
    EXPECT_EQ(r.error().message(), QStringLiteral("MP3 needs an MP3 encoder (LAME) on this Mac."));
    EXPECT_TRUE(cacheEntries().isEmpty());
    EXPECT_EQ(workFiles(), QStringList{"clip.mp4"});
}

TEST_F(KivDropProcessorMedia, mp3CopiesToSixTenthsThenTheEncoderFinishes)
{
    KivDropMP3::setCandidatesForTesting(QStringList{QStringLiteral("/usr/bin/lame")});
    // The fake records requests instead of starting a program. No answer is set for the encoder
    // here, so no MP3 appears and the export fails, yet the request can still be examined.
    auto& runner = Platform::current().installNew<ProcessRunner, FakeProcessRunner>();
    Fractions fractions;
    const KivDropResult r =
        KivDropProcessor::exportMedia(clip(QStringLiteral("clip.mp4")), KivDropMediaFormat::mp3, fractions.callback());
    ASSERT_FALSE(r) << "the fake encoder writes nothing";
    ASSERT_EQ(runner.requests().size(), 1);
    const ProcessRequest request = runner.requests().first();
    EXPECT_EQ(request.program, QStringLiteral("/usr/bin/lame"));
    // Has to hold before the fixed positions below are read: three options, then the input at 3
    // and the output at 4.
    ASSERT_EQ(request.arguments.size(), 5);
    EXPECT_EQ(request.arguments.mid(0, 3), (QStringList{"--quiet", "-V", "2"}));
    // The intermediate WAV lives in a folder under the shelf cache, while the encoder writes
    // straight into the source's folder.
    EXPECT_TRUE(request.arguments[3].startsWith(KivDropCache::folder())) << request.arguments[3].toStdString();
    EXPECT_TRUE(request.arguments[3].endsWith(QStringLiteral("/audio.wav")));
    EXPECT_EQ(QFileInfo(request.arguments[4]).absolutePath(), work());
    ASSERT_FALSE(fractions.seen.isEmpty());
    // Leaves out the final report: for 0.2, 0.6, 1.0 it checks the first two. The small margin
    // allows for rounding in the scaled fractions.
    for (double f : fractions.seen.mid(0, fractions.seen.size() - 1))
        EXPECT_LE(f, 0.6 + 1e-9);
    // The run failed, and still its last report is 1.0, so callers must take success from the
    // result and not from the progress.
    EXPECT_DOUBLE_EQ(fractions.seen.last(), 1.0);
    EXPECT_TRUE(cacheEntries().isEmpty());
}

TEST_F(KivDropProcessorMedia, aFailingEncoderEndsWithTheConversionMessageAndLeavesNothing)
{
    KivDropMP3::setCandidatesForTesting(QStringList{QStringLiteral("/usr/bin/lame")});
    auto& runner = Platform::current().installNew<ProcessRunner, FakeProcessRunner>();
    // Imitates an encoder that starts, writes part of its output and then fails. The answer is a
    // normal process result with exit code 1 rather than a process error, so the processor has to
    // look at the exit code.
    runner.answer(QStringLiteral("/usr/bin/lame"), [](const ProcessRequest& request) -> std::expected<ProcessResult, ProcessError> {
        // The output path is the last argument, so the half-written file lands where the export
        // expects it and must be removed by the processor. It is closed when this function
        // returns.
        QFile partial(request.arguments.last());
        if (partial.open(QIODevice::WriteOnly))
            partial.write("half an mp3");
        ProcessResult r;
        r.exitCode = 1;
        return r;
    });
    const KivDropResult r = KivDropProcessor::exportMedia(clip(QStringLiteral("clip.mp4")), KivDropMediaFormat::mp3);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), QStringLiteral("This file couldn't be converted."));
    EXPECT_TRUE(cacheEntries().isEmpty());
    EXPECT_EQ(workFiles(), QStringList{"clip.mp4"});
}

TEST_F(KivDropProcessorMedia, cancellingAConversionStopsItAndRemovesThePartialFile)
{
    const QUrl source = clip(QStringLiteral("long.mov"), {.seconds = 3});
    const struct {
        const char* what;
        std::function<KivDropResult(const KivDropProgress&, const CancelToken&)> run;
    } cases[] = {
        {"convert", [&](auto& p, auto& c) { return KivDropProcessor::convert(source, p, c); }},
        {"compress", [&](auto& p, auto& c) { return KivDropProcessor::compress(source, KivDropCompressLevel::smallest, p, c); }},
        {"speed", [&](auto& p, auto& c) { return KivDropProcessor::videoTool(source, KivDropVideoTool::speed(2), p, c); }},
        {"wav", [&](auto& p, auto& c) { return KivDropProcessor::exportMedia(source, KivDropMediaFormat::wav, p, c); }},
        {"gif", [&](auto& p, auto& c) { return KivDropProcessor::makeGIF(source, p, c); }},
    };
    for (const auto& c : cases) {
        // A new token for each row; one already cancelled by the row before would stop the next
        // run before it made progress.
        CancelToken cancel;
        double last = 0;
        // The first report of real progress stops the run, part-way through.
        const KivDropResult r = c.run(
            [&](double f) {
                last = f;
                // A report of 0.05 lets the run go on, one of 0.2 cancels it. Cancelling from
                // inside the callback makes sure that work has begun.
                if (f > 0.1)
                    cancel.cancel();
            },
            cancel);
        ASSERT_FALSE(r) << c.what;
        EXPECT_TRUE(r.error().isCancelled()) << c.what << ": " << why(r);
        // A last report of 1.0 would mean the run had finished before the cancel took effect.
        EXPECT_LT(last, 1.0) << c.what;
        EXPECT_EQ(workFiles(), QStringList{"long.mov"}) << c.what;
    }
}

TEST_F(KivDropProcessorMedia, outputsNeverReplaceWhatIsThere)
{
    const QUrl source = clip(QStringLiteral("clip.mov"));
    // Read before the conversion, so the comparison at the end can show that the source was not
    // altered.
    const QByteArray before = readAll(inWork(QStringLiteral("clip.mov")));
    writeFile(QStringLiteral("Work/clip.mp4"), "mine");
    writeFile(QStringLiteral("Work/clip 2.mp4"), "mine too");
    const KivDropResult r = KivDropProcessor::convert(source);
    ASSERT_TRUE(r) << why(r);
    // Both "clip.mp4" and "clip 2.mp4" are taken, so the numbering has to go on to the first free
    // name.
    EXPECT_EQ(nameOf(r), QStringLiteral("clip 3.mp4"));
    EXPECT_EQ(readAll(inWork(QStringLiteral("clip.mp4"))), QByteArray("mine"));
    EXPECT_EQ(readAll(inWork(QStringLiteral("clip 2.mp4"))), QByteArray("mine too"));
    EXPECT_EQ(readAll(inWork(QStringLiteral("clip.mov"))), before);
}

TEST_F(KivDropProcessorMedia, gifTakesTenFramesASecondOfTheOpeningFifteenSeconds)
{
    // One second at ten frames a second gives 10 frames. The second row would come to 0.8 of a
    // frame, and must still give a picture.
    const struct {
        double seconds;
        int frames;
    } cases[] = {{1.0, 10}, {0.08, 1}};
    for (const auto& c : cases) {
        const KivDropResult r = KivDropProcessor::exportMedia(clip(QStringLiteral("short.mp4"), {.seconds = c.seconds, .width = 640, .height = 360}),
                                                              KivDropMediaFormat::gif);
        ASSERT_TRUE(r) << why(r);
        EXPECT_EQ(nameOf(r), QStringLiteral("short.gif"));
        const auto info = MediaProbe::probe(pathOf(r));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->videoCodec, QStringLiteral("gif"));
        // The 640 × 360 clip is scaled by 0.75 to 480 wide, and 360 × 0.75 = 270 keeps its shape.
        EXPECT_EQ(info->displaySize, QSize(480, 270));
        QImageReader reader(pathOf(r));
        EXPECT_EQ(reader.imageCount(), c.frames) << c.seconds;
        EXPECT_EQ(reader.loopCount(), -1) << "loops for ever";
        // Both files go before the next row, which uses the same names; otherwise its GIF would be
        // called "short 2.gif".
        QFile::remove(pathOf(r));
        QFile::remove(inWork(QStringLiteral("short.mp4")));
    }
}

TEST_F(KivDropProcessorMedia, gifOfLongVideoStopsAtFifteenSeconds)
{
    const KivDropResult r =
        KivDropProcessor::makeGIF(clip(QStringLiteral("long.mp4"), {.seconds = 16, .width = 64, .height = 48, .sound = false}));
    ASSERT_TRUE(r) << why(r);
    QImageReader reader(pathOf(r));
    // All 16 seconds would give 160 frames; 15 seconds at ten a second give 150.
    EXPECT_EQ(reader.imageCount(), 150);
}
