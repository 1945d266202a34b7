/*
 * Checks how a shelf action becomes work. The first two tests ask the dispatch functions for
 * plans, which carry the accepted inputs, the title and the wording of the result, or an error
 * when nothing fits. The fixture tests go through a real shelf: perform() or a side option's run()
 * starts a job, hands the contents to another service, or leaves a message on the shelf. Encoder
 * candidates, archive runners and the rename dialog are global state, so the fixture resets them
 * around the tests.
 */
#include "ShelfActionFixture.h"

#include "platform/fakes/FakeSharingService.h"
#include "shelf/KivDropArchiveRunners.h"
#include "shelf/KivDropDispatch.h"
#include "shelf/KivDropMP3.h"
#include "shelf/views/KivDropRenameDialog.h"
#include "shelf/views/KivDropRenameView.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

using Contents = KivDropDispatch::Contents;
using A = KivDropAction;

// The paths need not exist on disk. QUrl keeps a trailing slash, so "Folder/" gives a folder-style
// URL.
QList<QUrl> urls(const QStringList& names)
{
    QList<QUrl> out;
    for (const QString& n : names)
        out << QUrl::fromLocalFile(QStringLiteral("/work/") + n);
    return out;
}

Contents contents(const QStringList& names) { return namedContents(names); }

QStringList names(const QList<QUrl>& list)
{
    QStringList out;
    // cleanPath drops a trailing slash first; without that, fileName() of "/work/Folder/" would be
    // empty.
    for (const QUrl& u : list)
        out << QFileInfo(QDir::cleanPath(u.toLocalFile())).fileName();
    return out;
}

// Keeps two results apart: nullopt means the action has no side options for these contents, while
// an empty list means it has them but no choice is left.
std::optional<QStringList> ids(A action, const QStringList& given)
{
    const auto options = action.sideOptions(contents(given));
    if (!options)
        return std::nullopt;
    QStringList out;
    for (const KivDropSideOption& o : *options)
        out << o.id;
    return out;
}

class KivDropDispatchTest : public ShelfActionFixture {
protected:
    void SetUp() override
    {
        ShelfActionFixture::SetUp();
        // The fake goes into the platform that is current after the base SetUp, so the base has to
        // run first.
        sharing = &Platform::current().installNew<SharingService, FakeSharingService>();
        // An empty candidate list means no MP3 encoder is found, so the option lists don't depend
        // on what the computer has installed.
        KivDropMP3::setCandidatesForTesting(QStringList{});
    }
    void TearDown() override
    {
        // nullopt removes the override altogether, unlike the empty list in SetUp, which is itself
        // an override.
        KivDropMP3::setCandidatesForTesting(std::nullopt);
        // A runner installed by a test may capture that test's local variables by reference, so it
        // must not outlive the test.
        KivDropArchiveRunners::install({}, {});
        KivDropRenameDialog::shared().close();
        ShelfActionFixture::TearDown();
    }
    void withMP3Encoder()
    {
        const QString lame = writeFile(QStringLiteral("bin/lame"), "#!/bin/sh\n");
        // setPermissions replaces the whole set, so read and write are listed again beside the
        // execute right. The script does nothing; it only has to be found as an encoder.
        QFile::setPermissions(lame, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        KivDropMP3::setCandidatesForTesting(QStringList{lame});
    }
    // Starts the job's work and stops the job again, leaving its title.
    QString startedJob(KivDropShelf* shelf)
    {
        // The title is copied before the job is cancelled. With no job running it is empty, so a
        // launcher that didn't start fails the comparison instead of crashing on a null job.
        const QString title = shelf->job() ? shelf->job()->title : QString();
        shelf->cancelJob();
        finished(shelf);
        return title;
    }

    // Set anew by each SetUp and not deleted here; tests use it to script refusals and read what
    // was shared.
    FakeSharingService* sharing = nullptr;
};

} // namespace

TEST(KivDropDispatchPlans, theProcessingGroupTakesTheFilesEachActionAccepts)
{
    // inputs holds what should be left of files once the action has dropped what it can't take.
    // did is the result sentence with "x" standing in for the file's name.
    struct Case {
        A action;
        QStringList files;
        QStringList inputs;
        const char* title;
        const char* heading;
        const char* did;
        bool sizes;
    };
    // Compress drops the folder but keeps photo and video, and convert drops only the PDF. The
    // sendToMac row shows the fallback wording, built from the action's name: "…", "finished" and
    // "Ran … on".
    const Case cases[] = {
        {A::compress, {"photo.jpg", "Folder/", "clip.mov"}, {"photo.jpg", "clip.mov"}, "Reducing size…", "Size reduced", "Made x smaller", true},
        {A::extractAudio, {"clip.mov", "song.m4a"}, {"clip.mov"}, "Extracting audio…", "Audio extracted", "Pulled the sound out of x", false},
        {A::convert, {"a.png", "clip.mov", "song.m4a", "doc.pdf"}, {"a.png", "clip.mov", "song.m4a"}, "Converting…", "Converted", "Converted x", false},
        {A::extractText, {"a.jpg", "doc.pdf"}, {"a.jpg", "doc.pdf"}, "Reading text…", "Text extracted", "Read the text in x", false},
        {A::removeBackground, {"dog.jpg", "doc.pdf"}, {"dog.jpg"}, "Removing background…", "Background removed",
         "Removed the background from x", false},
        {A::removeMetadata, {"a.heic"}, {"a.heic"}, "Removing metadata…", "Metadata removed",
         "Removed the location, camera and other hidden details from x", false},
        {A::sendToMac, {"a.txt"}, {"a.txt"}, "Send to Mac…", "Send to Mac finished", "Ran Send to Mac on x", false},
    };
    for (const Case& c : cases) {
        const KivDropLaunch plan = KivDropDispatch::processingJob(c.action, urls(c.files));
        // This must be an assertion that stops the test, since the lines below dereference the
        // plan.
        ASSERT_TRUE(plan) << c.title;
        EXPECT_EQ(names(plan->inputs), c.inputs) << c.title;
        EXPECT_EQ(plan->title, QString::fromUtf8(c.title));
        EXPECT_EQ(plan->story.heading(), QString::fromUtf8(c.heading));
        EXPECT_EQ(plan->story.did(QStringLiteral("x")), QString::fromUtf8(c.did));
        EXPECT_EQ(plan->story.sizes, c.sizes) << c.title;
        // A processing job leaves the subject unset; combined jobs fill it with a count such as "3
        // files".
        EXPECT_FALSE(plan->story.subject);
    }
    const KivDropLaunch stray = KivDropDispatch::processingJob(A::sendToMac, urls({"a.txt"}));
    // An action without a processing step still gets a plan. The error only comes out when the
    // work is run on an input.
    EXPECT_EQ(stray->work(stray->inputs.first(), {}, {}).error(), KivDropActionError::unsupported(QStringLiteral("Unsupported action.")));

    // The wording depends on the cause: files that are all of the wrong kind give "this file
    // type", while no files at all give "this item".
    EXPECT_EQ(KivDropDispatch::processingJob(A::compress, urls({"Folder/"})).error(),
              QStringLiteral("Reduce Size doesn't work with this file type."));
    EXPECT_EQ(KivDropDispatch::processingJob(A::compress, {}).error(), QStringLiteral("Reduce Size doesn't work with this item."));
    EXPECT_EQ(KivDropDispatch::processingJob(A::removeMetadata, urls({"clip.mov"})).error(),
              QStringLiteral("Remove Metadata doesn't work with this file type."));
}

TEST(KivDropDispatchPlans, combinedJobsMakeOneFileFromSeveral)
{
    KivDropLaunch zip = KivDropDispatch::combinedJob(A::zip, urls({"a.txt", "Folder/", "b.jpg"}));
    ASSERT_TRUE(zip);
    // Only the first file is listed as input, so the job's work runs once; the whole set shows in
    // the subject, where the folder counts too and makes 3.
    EXPECT_EQ(names(zip->inputs), QStringList{"a.txt"});
    EXPECT_EQ(zip->title, QStringLiteral("Making ZIP…"));
    EXPECT_EQ(zip->story.heading(), QStringLiteral("ZIP made"));
    EXPECT_EQ(zip->story.subject, QStringLiteral("3 files"));
    EXPECT_EQ(zip->story.did(*zip->story.subject), QStringLiteral("Zipped 3 files into one ZIP"));

    KivDropLaunch pdf = KivDropDispatch::combinedJob(A::makePDF, urls({"a.jpg", "doc.pdf", "b.png"}));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(names(pdf->inputs), QStringList{"a.jpg"});
    EXPECT_EQ(pdf->title, QStringLiteral("Creating PDF…"));
    // The count covers only what goes in: doc.pdf is passed over, which leaves 2 photos. The merge
    // below likewise skips a.jpg and counts 2 PDFs.
    EXPECT_EQ(pdf->story.did(*pdf->story.subject), QStringLiteral("Put 2 photos into one PDF"));

    KivDropLaunch merge = KivDropDispatch::combinedJob(A::mergePDF, urls({"one.pdf", "a.jpg", "two.pdf"}));
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->story.heading(), QStringLiteral("PDFs merged"));
    EXPECT_EQ(merge->story.did(*merge->story.subject), QStringLiteral("Merged 2 PDFs into one PDF"));

    EXPECT_EQ(KivDropDispatch::combinedJob(A::zip, {}).error(), QStringLiteral("ZIP works with files."));
    EXPECT_EQ(KivDropDispatch::combinedJob(A::makePDF, urls({"doc.pdf"})).error(), QStringLiteral("Create PDF works with photos."));
    // Three files are given, but the minimum of two is counted after filtering, and only one is a
    // PDF.
    EXPECT_EQ(KivDropDispatch::combinedJob(A::mergePDF, urls({"one.pdf", "a.jpg", "b.jpg"})).error(),
              QStringLiteral("Merge PDFs needs two or more PDFs."));
}

TEST_F(KivDropDispatchTest, sideOptionsOfferTheChoicesTheContentsAllow)
{
    using L = QStringList;
    // PDFs alone get no quality choices; one photo among the files is enough to bring them back.
    EXPECT_EQ(ids(A::compress, {"one.pdf", "two.pdf"}), std::nullopt);
    EXPECT_EQ(ids(A::compress, {"one.pdf", "a.jpg"}), (L{"best", "balanced", "smallest"}));
    EXPECT_EQ(ids(A::extractText, {"a.jpg"}), (L{"copy", "file"}));
    EXPECT_EQ(ids(A::removeBackground, {"a.jpg"}), (L{"clear", "white"}));
    EXPECT_EQ(ids(A::zip, {"a.txt"}), (L{"zip", "7z", "lock", "more"}));
    EXPECT_EQ(ids(A::videoTools, {"clip.mov"}), (L{"mute", "frame", "fast", "slow"}));
    EXPECT_EQ(ids(A::audioTools, {"song.m4a"}), (L{"smaller", "mono"}));
    EXPECT_EQ(ids(A::pdfPages, {"doc.pdf"}), (L{"png", "jpeg"}));
    // A photo format is left out when every photo already has it: two PNGs lose "png", but a PNG
    // with a JPEG keeps both, as each is new to one of them.
    EXPECT_EQ(ids(A::convert, {"a.png", "b.png"}), (L{"jpeg", "heic", "tiff"}));
    EXPECT_EQ(ids(A::convert, {"a.png", "b.jpg"}), (L{"png", "jpeg", "heic", "tiff"}));
    EXPECT_EQ(ids(A::convert, {"clip.mov"}), (L{"mp4", "gif", "m4a", "wav"}));
    EXPECT_EQ(ids(A::convert, {"song.m4a"}), (L{"wav", "flac", "aiff"}));
    EXPECT_EQ(ids(A::convert, {"song.aif"}), (L{"m4a", "wav", "flac"}));
    // Audio is stricter: a format goes as soon as one file has it, so four files in four formats
    // leave an empty list rather than nullopt.
    EXPECT_EQ(ids(A::convert, {"a.m4a", "b.wav", "c.flac", "d.aiff"}), L{});
    EXPECT_EQ(ids(A::extractAudio, {"clip.mov"}), (L{"m4a", "wav", "flac"}));
    for (A plain : {A::add, A::airdrop, A::messages, A::mail, A::resize, A::removeMetadata, A::makePDF, A::copyPath, A::getInfo, A::rename,
                    A::trash, A::mergePDF, A::extract, A::sendToMac})
        EXPECT_EQ(ids(plain, {"a.jpg"}), std::nullopt) << plain.rawValue().toStdString();

    // From here on an encoder is found, so "mp3" joins the lists; the expectations above rely on
    // its absence.
    withMP3Encoder();
    EXPECT_EQ(ids(A::convert, {"clip.mp4"}), (L{"mov", "gif", "mp3", "m4a", "wav"}));
    EXPECT_EQ(ids(A::extractAudio, {"clip.mov"}), (L{"mp3", "m4a", "wav", "flac"}));

    // The texts of a few choices as the flyout shows them.
    const auto video = *A(A::videoTools).sideOptions(contents({"clip.mov"}));
    EXPECT_EQ(video[1].title, QStringLiteral("Save Frame"));
    EXPECT_EQ(video[1].help, QStringLiteral("Save a full-resolution PNG of a frame near the start."));
    EXPECT_EQ(video[3].title, QStringLiteral("½× Speed"));
    const auto audio = *A(A::extractAudio).sideOptions(contents({"clip.mov"}));
    // Index 1 is M4A only because the encoder put "mp3" first. The help joins the action's
    // sentence with the format's description.
    EXPECT_EQ(audio[1].help, QStringLiteral("Save the sound as M4A. M4A (AAC) audio, small and high quality."));
    const auto photo = *A(A::convert).sideOptions(contents({"a.png"}));
    EXPECT_EQ(photo[0].title, QStringLiteral("JPEG"));
    EXPECT_EQ(photo[0].help, QStringLiteral("Convert photos to JPEG."));
}

TEST_F(KivDropDispatchTest, aChoiceStartsItsOwnLauncher)
{
    const QString clip = file(QStringLiteral("clip.mov"));
    const QString photo = file(QStringLiteral("a.png"));
    KivDropShelf* shelf = open({item(clip), item(photo)});
    // Runs the option with the given id just as picking it would, then returns the started job's
    // title. An unknown id starts nothing and yields an empty title; options must not be nullopt,
    // as it is dereferenced unchecked.
    const auto choose = [&](A action, const QString& id, const Contents& on) {
        const auto options = action.sideOptions(on);
        for (const KivDropSideOption& o : *options)
            if (o.id == id)
                o.run(*shelf, on);
        return startedJob(shelf);
    };
    EXPECT_EQ(choose(A::videoTools, QStringLiteral("fast"), {content(clip)}), QStringLiteral("Changing speed…"));
    EXPECT_EQ(choose(A::convert, QStringLiteral("gif"), {content(clip)}), QStringLiteral("Saving GIF…"));
    EXPECT_EQ(choose(A::convert, QStringLiteral("tiff"), {content(photo)}), QStringLiteral("Converting to TIFF…"));
    EXPECT_EQ(choose(A::compress, QStringLiteral("smallest"), {content(photo)}), QStringLiteral("Reducing size…"));
    EXPECT_EQ(choose(A::extractText, QStringLiteral("file"), {content(photo)}), QStringLiteral("Reading text…"));
}

TEST_F(KivDropDispatchTest, plainActionsStartTheirJobWithTheDefaultOption)
{
    const QString photo = file(QStringLiteral("photo.jpg"));
    QDir().mkpath(home() + QStringLiteral("/files/Folder"));
    KivDropShelf* shelf = open({item(photo)});
    // Only the photo suits the actions below; the folder and the link must be passed over without
    // blocking the job.
    const Contents mixed{content(photo), KivDropItem::File{url(home() + QStringLiteral("/files/Folder/"))},
                         KivDropItem::Link{QUrl(QStringLiteral("https://example.org"))}};

    shelf->perform(A::compress, mixed);
    // Read before startedJob() cancels the job, while the toast still shows its progress.
    EXPECT_EQ(toast().progressModel().detail(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(startedJob(shelf), QStringLiteral("Reducing size…"));
    shelf->perform(A::resize, mixed);
    EXPECT_EQ(startedJob(shelf), QStringLiteral("Resizing…"));
    shelf->perform(A::videoTools, {content(file(QStringLiteral("clip.mov")))});
    // Without a choice, video tools remove the sound and audio tools make the file smaller,
    // matching the first entries of their side options, "mute" and "smaller".
    EXPECT_EQ(startedJob(shelf), QStringLiteral("Removing sound…"));
    shelf->perform(A::audioTools, {content(file(QStringLiteral("song.m4a")))});
    EXPECT_EQ(startedJob(shelf), QStringLiteral("Reducing size…"));
    shelf->perform(A::pdfPages, {content(file(QStringLiteral("doc.pdf")))});
    EXPECT_EQ(startedJob(shelf), QStringLiteral("Saving pages…"));

    shelf->perform(A::compress, {KivDropItem::Text{QStringLiteral("words")}});
    EXPECT_EQ(shelf->message(), QStringLiteral("Reduce Size doesn't work with this item."));
    shelf->perform(A::mergePDF, {content(file(QStringLiteral("one.pdf"))), content(photo)});
    EXPECT_EQ(shelf->message(), QStringLiteral("Merge PDFs needs two or more PDFs."));
    // Each earlier job was cancelled by startedJob(), so a job here could only come from the two
    // refused actions.
    EXPECT_FALSE(shelf->job());
}

TEST_F(KivDropDispatchTest, makeZIPPacksEveryFileIntoOneBesideTheFirst)
{
    const QString a = file(QStringLiteral("a.txt"), "alpha");
    const QString b = file(QStringLiteral("b.txt"), "beta");
    const QString c = file(QStringLiteral("c.txt"), "gamma");
    KivDropShelf* shelf = open({item(a), item(b), item(c)});
    shelf->perform(A::zip, {content(a), content(b), content(c)});
    // This time the job runs to its end, because the checks below need the file on disk.
    ASSERT_TRUE(finished(shelf));
    const QString zip = home() + QStringLiteral("/files/KivDrop 3 items.zip");
    EXPECT_TRUE(QFileInfo(zip).size() > 0);
    EXPECT_EQ(shelf->items().last().fileURL(), url(zip));
    // The toast joins the plan's result sentence with the name of the new file.
    EXPECT_EQ(toast().lastShown()->detail, QStringLiteral("Zipped 3 files into one ZIP. KivDrop 3 items.zip is now on your shelf."));
}

TEST_F(KivDropDispatchTest, handOffsGoToTheTrashTheFileManagerTheRenameSheetAndTheArchives)
{
    const QString a = file(QStringLiteral("a.jpg"));
    const QString b = file(QStringLiteral("b.jpg"));
    const QString archive = file(QStringLiteral("photos.zip"));
    const QString elsewhere = file(QStringLiteral("elsewhere.jpg"));
    KivDropShelf* shelf = open({item(a), item(b), item(archive)});

    shelf->perform(A::add, {content(a), content(elsewhere), KivDropItem::Text{QStringLiteral("note")}});
    // The shelf held three items. a.jpg is already there and isn't added twice, so only
    // elsewhere.jpg and the note bring it to 5.
    ASSERT_EQ(shelf->items().size(), 5);

    shelf->perform(A::trash, {KivDropItem::Link{QUrl(QStringLiteral("https://example.org"))}});
    EXPECT_EQ(shelf->message(), QStringLiteral("Move to Trash works with files."));

    shelf->perform(A::getInfo, {KivDropItem::Text{QStringLiteral("note")}});
    EXPECT_EQ(shelf->message(), QStringLiteral("Get Info works with files."));
    shelf->perform(A::getInfo, {content(a), content(b)});
    // Both files go out in one request: the outer list holds a single call with two URLs.
    EXPECT_EQ(files->shownProperties, (QList<QList<QUrl>>{{url(a), url(b)}}));
    // Makes the fake report failure, which must reach the user as a message.
    files->propertiesShown = false;
    shelf->perform(A::getInfo, {content(a)});
    EXPECT_EQ(shelf->message(), QStringLiteral("Finder couldn't open Get Info."));

    // Batch Rename takes the shelf's own items, in shelf order.
    shelf->perform(A::rename, {content(home() + QStringLiteral("/files/not-here.jpg"))});
    EXPECT_EQ(shelf->message(), QStringLiteral("Batch Rename works with files on the shelf."));
    shelf->perform(A::rename, {content(b), content(a), KivDropItem::Text{QStringLiteral("note")}});
    ASSERT_TRUE(KivDropRenameDialog::shared().view());
    QStringList targets;
    for (const auto& f : KivDropRenameDialog::shared().view()->files())
        targets << f.url.fileName();
    // The files were passed as b, a, yet come out in shelf order; the note is dropped though it is
    // on the shelf as well.
    EXPECT_EQ(targets, (QStringList{"a.jpg", "b.jpg"}));

    shelf->perform(A::extract, {content(a)});
    EXPECT_EQ(shelf->message(), QStringLiteral("Extract works with ZIP, 7Z, RAR, TAR and GZIP archives."));
    QList<QUrl> extracted;
    KivDropArchiveRunners::install([&](KivDropShelf&, const QList<QUrl>& archives) { extracted = archives; }, {});
    shelf->perform(A::extract, {content(a), content(archive)});
    EXPECT_TRUE(extracted.isEmpty()) << "the runner starts on the next turn";
    // The runner is called through the queue, so nothing arrives until the pending work is run.
    // a.jpg has been filtered out by then.
    queue->runPending();
    EXPECT_EQ(extracted, QList<QUrl>{url(archive)});

    // Without the archive feature the shelf unpacks on its own.
    KivDropArchiveRunners::install({}, {});
    shelf->perform(A::extract, {content(archive)});
    queue->runPending();
    ASSERT_TRUE(shelf->job());
    EXPECT_EQ(shelf->job()->title, QStringLiteral("Extracting…"));
    finished(shelf);

    // Called directly, without perform(), so quickArchive must turn away contents without files
    // itself, even with no runner installed.
    KivDropArchiveRunners::quickArchive(*shelf, KivDropArchiveRunners::Format::zip, {KivDropItem::Text{QStringLiteral("note")}});
    EXPECT_EQ(shelf->message(), QStringLiteral("Archives work with files."));
}

TEST_F(KivDropDispatchTest, copyPathPutsOnePathPerLineOnTheClipboard)
{
    const QString a = file(QStringLiteral("a.jpg"));
    const QString b = file(QStringLiteral("b c.jpg"));
    KivDropShelf* shelf = open({item(a), item(b)});
    shelf->perform(A::copyPath, {content(a), KivDropItem::Text{QStringLiteral("skip")}, content(b)});
    // The text item is skipped and adds no blank line; the space in "b c.jpg" is neither quoted
    // nor escaped.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), a + QLatin1Char('\n') + b);
    EXPECT_EQ(shelf->message(), QStringLiteral("2 paths copied, one per line."));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"success", "2 paths copied", "Paste it anywhere with Ctrl-V."}));
    shelf->perform(A::copyPath, {content(a)});
    EXPECT_EQ(shelf->message(), QStringLiteral("Path copied."));
    EXPECT_EQ(toast().lastShown()->title, QStringLiteral("Path copied"));
    shelf->perform(A::copyPath, {KivDropItem::Text{QStringLiteral("only text")}});
    EXPECT_EQ(shelf->message(), QStringLiteral("Copy Path works with files."));
}

TEST_F(KivDropDispatchTest, sharingHandsItemsToTheServiceOrSaysItIsUnavailable)
{
    const QString a = file(QStringLiteral("a.jpg"));
    KivDropShelf* shelf = open({item(a)});
    // The reason is set for one target only, so mail below still works. A refused target must show
    // the reason and share nothing.
    sharing->reasons[SharingService::Target::airDrop] = QStringLiteral("This sharing service is unavailable.");
    shelf->perform(A::airdrop, {content(a)});
    EXPECT_EQ(shelf->message(), QStringLiteral("This sharing service is unavailable."));
    EXPECT_TRUE(sharing->shared.isEmpty());

    shelf->perform(A::mail, {content(a), KivDropItem::Text{QStringLiteral("see attached")},
                             KivDropItem::Link{QUrl(QStringLiteral("https://example.org/x"))}});
    ASSERT_EQ(sharing->shared.size(), 1);
    EXPECT_EQ(sharing->shared[0].target, SharingService::Target::mail);
    EXPECT_EQ(sharing->shared[0].files, QList<QUrl>{url(a)});
    // Files travel as URLs, while notes and links are both flattened to text, in the order given.
    EXPECT_EQ(sharing->shared[0].texts, (QStringList{"see attached", "https://example.org/x"}));
    EXPECT_EQ(shelf->items().size(), 1) << "shared items are not added to the shelf";

    // Here the failure comes from the service's problem rather than a reason set for the target;
    // its text is shown unchanged.
    sharing->problem = QStringLiteral("No email app is set up on this computer, so Mail can't open.");
    shelf->perform(A::mail, {content(a)});
    EXPECT_EQ(shelf->message(), QStringLiteral("No email app is set up on this computer, so Mail can't open."));
    shelf->perform(A::messages, {});
    // The problem is still set, so this message shows that the check for empty contents wins over
    // it.
    EXPECT_EQ(shelf->message(), QStringLiteral("Add something to the shelf first."));
}
