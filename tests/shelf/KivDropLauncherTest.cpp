/*
 * Tests the launcher in two stages. A table of cases first calls the planning functions, which
 * filter the given contents and return either a refusal text or a launch holding inputs, wording
 * and work; the work is checked for presence but not run. The fixture tests then perform launches
 * on an open shelf, so the job really writes files and the shelf shows messages, new items and a
 * toast. A last test covers the rule by which a photo counts as already being in a format, which
 * is what lets a conversion skip it.
 */
#include "ShelfActionFixture.h"

#include "media/MediaFixtures.h"
#include "shelf/KivDropLauncher.h"

#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

using Contents = KivDropLauncher::Contents;

Contents contents(const QStringList& names) { return namedContents(names); }

// Cuts the URLs down to file names in their order, so the expected lists need no folders and a
// changed order still fails the test.
QStringList names(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& u : urls)
        out << u.fileName();
    return out;
}

// One row of the table. An empty refusal marks a row that expects a job, and in a row with a
// refusal the job fields stay empty and are not compared.
struct Case {
    const char* what;
    // Takes the contents alone; each lambda in the table already fixes the operation and its
    // option, such as half size or PNG.
    std::function<KivDropLaunch(const Contents&)> plan;
    QStringList given;
    // Either the refusal, or what the job is made of.
    QString refusal;
    QStringList inputs;
    QString title;
    QString heading;
    QString did; // for the subject "x"
    bool sizes = false;
};

// Prints just the label, because GoogleTest would otherwise dump the raw bytes of the struct,
// function object included.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Leaves the refusal empty, which is how the test body tells that this row must yield a launch.
Case job(const char* what, std::function<KivDropLaunch(const Contents&)> plan, QStringList given, QStringList inputs, QString title,
         QString heading, QString did, bool sizes = false)
{
    return Case{what, std::move(plan), std::move(given), QString(), std::move(inputs), std::move(title), std::move(heading), std::move(did), sizes};
}

// The refusal must not be empty, or the test body would take the row for a job and compare its
// empty fields.
Case refused(const char* what, std::function<KivDropLaunch(const Contents&)> plan, QStringList given, QString refusal)
{
    return Case{what, std::move(plan), std::move(given), std::move(refusal), {}, {}, {}, {}, false};
}

class KivDropLauncherPlans : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(KivDropLauncherPlans, pickTheFilesTheOperationHandlesAndWriteTheJobTexts)
{
    const Case& c = GetParam();
    // Planning needs no shelf and no files on disk, so this suite runs without a fixture.
    const KivDropLaunch launch = c.plan(contents(c.given));
    if (!c.refusal.isEmpty()) {
        // The assertion ends the test here if a launch came back after all, so error() is not read
        // from a success.
        ASSERT_FALSE(launch) << c.what;
        EXPECT_EQ(launch.error(), c.refusal);
        return;
    }
    // The streamed text is evaluated only when the assertion fails, so error() is read only when
    // there is an error.
    ASSERT_TRUE(launch) << c.what << ": " << launch.error().toStdString();
    EXPECT_EQ(names(launch->inputs), c.inputs);
    EXPECT_EQ(launch->title, c.title);
    // The wording comes in three stages: the title shows progress ("Resizing…"), the heading
    // states the result ("Resized"), and did() builds a full sentence around a subject, here "x".
    EXPECT_EQ(launch->story.heading(), c.heading);
    EXPECT_EQ(launch->story.did(QStringLiteral("x")), c.did);
    EXPECT_EQ(launch->story.sizes, c.sizes);
    // The plan leaves the subject unset, which is why the sentence above has to be given one.
    EXPECT_FALSE(launch->story.subject);
    EXPECT_TRUE(launch->work);
}

using L = KivDropLauncher;
// Unsuitable contents are dropped silently as long as one suitable file remains: a.jpg, clip.mov,
// a link, a text and b.png resize as a.jpg and b.png. A refusal comes when nothing is left.
// Conversion also drops photos already in the target format, so a.png and b.jpg to PNG leave
// b.jpg, while a.png alone is refused with "This photo" and two HEIC files with "These photos".
INSTANTIATE_TEST_SUITE_P(
    Launchers, KivDropLauncherPlans,
    ::testing::Values(
        job("resize keeps photos in order", [](const Contents& c) { return L::resize(KivDropResize::half, c); },
             {"a.jpg", "clip.mov", "link:https://example.org", "text:hello", "b.png"}, {"a.jpg", "b.png"}, "Resizing…", "Resized",
             "Resized x to half size", true),
        job("resize to fit", [](const Contents& c) { return L::resize(KivDropResize::max2048, c); }, {"a.jpg"}, {"a.jpg"}, "Resizing…",
             "Resized", "Resized x to fit in 2048 pixels", true),
        refused("resize without photos", [](const Contents& c) { return L::resize(KivDropResize::half, c); }, {"clip.mov"},
             "Resize works with photos."),
        job("reduce size takes PDFs too", [](const Contents& c) { return L::compress(KivDropCompressLevel::best, c); },
             {"a.jpg", "one.pdf", "two.pdf", "song.m4a"}, {"a.jpg", "one.pdf", "two.pdf"}, "Reducing size…", "Size reduced",
             "Made x smaller", true),
        refused("reduce size of sound", [](const Contents& c) { return L::compress(KivDropCompressLevel::balanced, c); }, {"song.m4a"},
             "Reduce Size works with videos and photos."),
        job("GIF takes videos only", [](const Contents& c) { return L::mediaExport(KivDropMediaFormat::gif, c); },
             {"clip.mov", "song.m4a"}, {"clip.mov"}, "Saving GIF…", "Converted to GIF", "Converted x to GIF"),
        refused("MP4 of sound", [](const Contents& c) { return L::mediaExport(KivDropMediaFormat::mp4, c); }, {"song.m4a", "take.wav"},
             "MP4 works with videos."),
        job("M4A takes sound too", [](const Contents& c) { return L::mediaExport(KivDropMediaFormat::m4a, c); }, {"song.m4a", "take.wav"},
             {"song.m4a", "take.wav"}, "Saving M4A…", "Converted to M4A", "Converted x to M4A"),
        refused("MP3 of a document", [](const Contents& c) { return L::mediaExport(KivDropMediaFormat::mp3, c); }, {"notes.txt"},
             "MP3 works with videos and audio."),
        job("convert leaves what is already PNG", [](const Contents& c) { return L::convert(KivDropImageFormat::png, c); },
             {"a.png", "b.jpg"}, {"b.jpg"}, "Converting to PNG…", "Converted to PNG", "Converted x to PNG"),
        refused("convert one PNG to PNG", [](const Contents& c) { return L::convert(KivDropImageFormat::png, c); }, {"a.png"},
             "This photo is already PNG."),
        refused("convert HEIC photos to HEIC", [](const Contents& c) { return L::convert(KivDropImageFormat::heic, c); }, {"a.heic", "b.HEIC"},
             "These photos are already HEIC."),
        refused("convert a clip", [](const Contents& c) { return L::convert(KivDropImageFormat::jpeg, c); }, {"clip.mov"},
             "Convert Format works with photos."),
        job("slower video", [](const Contents& c) { return L::videoTool(KivDropVideoTool::speed(0.5), c); }, {"clip.mov", "a.jpg"}, {"clip.mov"}, "Changing speed…", "Slowed down", "Made x play at ½× speed"),
        job("faster video", [](const Contents& c) { return L::videoTool(KivDropVideoTool::speed(2.0), c); }, {"clip.mov"}, {"clip.mov"}, "Changing speed…", "Sped up", "Made x play at 2× speed"),
        job("silent video", [](const Contents& c) { return L::videoTool(KivDropVideoTool::removeAudio(), c); }, {"clip.mp4"}, {"clip.mp4"}, "Removing sound…", "Sound removed", "Took the sound out of x"),
        job("a frame", [](const Contents& c) { return L::videoTool(KivDropVideoTool::saveFrame(), c); }, {"clip.mp4"}, {"clip.mp4"},
             "Saving frame…", "Frame saved", "Saved a still frame from x"),
        refused("video tools on sound", [](const Contents& c) { return L::videoTool(KivDropVideoTool::saveFrame(), c); }, {"song.m4a"},
             "Video Tools work with videos."),
        job("smaller sound", [](const Contents& c) { return L::audioTool(KivDropAudioTool::smaller, c); }, {"song.m4a", "clip.mov"}, {"song.m4a"}, "Reducing size…", "Size reduced", "Made x smaller", true),
        job("mono", [](const Contents& c) { return L::audioTool(KivDropAudioTool::mono, c); }, {"song.m4a"}, {"song.m4a"},
             "Making mono…", "Made mono", "Mixed x down to one channel (mono)"),
        refused("audio tools on a clip", [](const Contents& c) { return L::audioTool(KivDropAudioTool::mono, c); }, {"clip.mov"},
             "Audio Tools work with audio files."),
        job("pages", [](const Contents& c) { return L::pdfPages(KivDropImageFormat::jpeg, c); }, {"doc.pdf", "a.jpg"}, {"doc.pdf"},
             "Saving pages…", "Pages saved as JPEG", "Saved every page of x as a JPEG image"),
        refused("pages of a photo", [](const Contents& c) { return L::pdfPages(KivDropImageFormat::png, c); }, {"a.jpg"},
             "Pages as Images works with PDFs."),
        job("text of photos and PDFs", [](const Contents& c) { return L::extractText(true, c); }, {"a.jpg", "clip.mov", "doc.pdf"}, {"a.jpg", "doc.pdf"}, "Reading text…", "Text extracted", "Read the text in x"),
        refused("text of a clip", [](const Contents& c) { return L::extractText(false, c); }, {"clip.mov"},
             "Extract Text works with photos and PDFs."),
        job("cut-out on white", [](const Contents& c) { return L::removeBackground(true, c); }, {"dog.jpg"}, {"dog.jpg"},
             "Removing background…", "Background removed", "Removed the background from x and put it on white"),
        job("transparent cut-out", [](const Contents& c) { return L::removeBackground(false, c); }, {"dog.jpg"}, {"dog.jpg"},
             "Removing background…", "Background removed", "Removed the background from x"),
        refused("cut-out of a PDF", [](const Contents& c) { return L::removeBackground(false, c); }, {"doc.pdf"},
             "Remove Background works with photos.")),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "cut-out of a
        // PDF" becomes "cut_out_of_a_PDF". Names must also be unique, so two labels may not differ
        // in punctuation alone.
        QString n = QString::fromLatin1(info.param.what);
        n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return n.toStdString();
    });

namespace {

class KivDropLauncherRuns : public ShelfActionFixture {};

} // namespace

TEST_F(KivDropLauncherRuns, aLaunchWorksTheFilesThroughTheEngineOrSaysWhyNot)
{
    // A real picture is needed here because the job reads it; its 400 by 300 pixels are what the
    // halved size is measured against further down.
    const QString photo = writeImage(home() + QStringLiteral("/files/photo.png"), testPicture(400, 300), "PNG");
    KivDropShelf* shelf = open({item(photo)});

    // A text is no photo, so the refusal ends up as the shelf's message and no job starts.
    KivDropLauncher::performResize(*shelf, KivDropResize::half, {KivDropItem::Text{QStringLiteral("words")}});
    EXPECT_EQ(shelf->message(), QStringLiteral("Resize works with photos."));
    EXPECT_FALSE(shelf->job());
    // The message is still there after 3.4 seconds and gone after 3.6, which brackets its time on
    // screen without fixing the exact moment.
    advance(3.4);
    EXPECT_TRUE(shelf->message());
    advance(0.2);
    EXPECT_FALSE(shelf->message());

    // The job has to be still running when the next launch comes, so nothing may finish it in
    // between.
    KivDropLauncher::performResize(*shelf, KivDropResize::half, {content(photo)});
    ASSERT_TRUE(shelf->job());
    EXPECT_EQ(shelf->job()->title, QStringLiteral("Resizing…"));
    // A second launch on the busy shelf is refused by the job itself.
    KivDropLauncher::performConvert(*shelf, KivDropImageFormat::jpeg, {content(photo)});
    EXPECT_EQ(shelf->message(), QStringLiteral("One action at a time. This shelf is still working."));
    // Waits for the resize to end; until then any further launch on this shelf would be refused as
    // the convert above was.
    ASSERT_TRUE(finished(shelf));

    // The result lands beside the source with the scale added to its name, so the original is not
    // overwritten.
    const QString half = home() + QStringLiteral("/files/photo-50%.png");
    // The source stays on the shelf and the result is appended: one item becomes two, with the new
    // one last.
    ASSERT_EQ(shelf->items().size(), 2);
    EXPECT_EQ(shelf->items().last().fileURL(), url(half));
    EXPECT_EQ(QImageReader(half).size(), QSize(200, 150));
    EXPECT_EQ(toast().lastShown()->title, QStringLiteral("Resized"));

    // The same launch that was refused during the resize is accepted now that the shelf is idle.
    // It takes the original photo, so the result is photo.jpg and carries no "-50%".
    KivDropLauncher::performConvert(*shelf, KivDropImageFormat::jpeg, {content(photo)});
    ASSERT_TRUE(finished(shelf));
    EXPECT_EQ(shelf->items().last().fileURL(), url(home() + QStringLiteral("/files/photo.jpg")));
    // Reads the format from the file itself, so a PNG that had merely been given a new extension
    // would fail.
    EXPECT_EQ(QImageReader(home() + QStringLiteral("/files/photo.jpg")).format(), "jpeg");
}

// DNG and NEF files are built on the TIFF container, so a test for TIFF that accepted related
// types would wrongly leave them out of a conversion. A name without an extension gives no type
// and matches no format here.
TEST(KivDropLauncherFormats, aPhotoIsAlreadyInAFormatByItsTypeAndRawPhotosAreNoTIFFs)
{
    struct Case {
        const char* name;
        KivDropImageFormat format;
        bool already;
    } cases[] = {
        {"scan.tif", KivDropImageFormat::tiff, true},   {"scan.TIFF", KivDropImageFormat::tiff, true},
        {"raw.dng", KivDropImageFormat::tiff, false},   {"raw.nef", KivDropImageFormat::tiff, false},
        {"a.jpeg", KivDropImageFormat::jpeg, true},     {"a.png", KivDropImageFormat::jpeg, false},
        {"noextension", KivDropImageFormat::png, false},
    };
    // Nothing is created under /x/, so the answer has to come from the name.
    for (const Case& c : cases)
        EXPECT_EQ(KivDropLauncher::alreadyIn(QUrl::fromLocalFile(QStringLiteral("/x/") + QLatin1String(c.name)), c.format), c.already)
            << c.name;
}
