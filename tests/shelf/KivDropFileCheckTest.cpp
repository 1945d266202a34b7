/*
 * Checks how a shelf notices that the files behind its items were renamed, trashed, deleted or
 * lost with a drive, and what it tells the user. The shelf tests open a shelf, let one check run
 * so that the files are remembered, change the disk, then check again and read the titles, the
 * last toast or the last log line. The Trash folder and the mounted drives come from the fixture
 * through a static hook, so the results don't depend on the machine. A second on the fake clock
 * starts the check, which then runs in the background and has to be waited for.
 */
#include "ShelfFixture.h"

#include "shelf/KivDropController.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropFileCheck.h"
#include "shelf/KivDropShakeLog.h"
#include "shelf/KivDropShelf.h"
#include "ui/KivDropActionToast.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
using V = KivDropFileCheck::Verdict;

namespace {

KivDropItem fileItem(const QString& path) { return KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(path)}); }

class KivDropFileCheckTest : public ShelfControllerFixture {
protected:
    void SetUp() override
    {
        ShelfControllerFixture::SetUp();
        trash = home() + "/.local/share/Trash/files";
        QDir().mkpath(trash);
        // Asks the fixture at the time of the call, so a change to `mounted` would count for later
        // checks. The hook is static and holds `this`, so TearDown must clear it.
        KivDropShelf::fileCheckSurroundings = [this] { return surroundings(); };
    }
    void TearDown() override
    {
        KivDropShelf::fileCheckSurroundings = nullptr;
        // This state is shared between tests. A source left set would keep the next test's shelf
        // from checking its files.
        KivDropDragState::source() = nullptr;
        ShelfControllerFixture::TearDown();
    }
    KivDropFileCheck::Surroundings surroundings() const { return {{trash}, mounted}; }
    KivDropShelf* open(QList<KivDropItem> items)
    {
        KivDropShelf* s = controller->show(std::nullopt, std::move(items), std::nullopt, false);
        queue->runPending();
        return s;
    }
    // One second of the shelf's timer, and the background check it starts.
    void check(KivDropShelf* s)
    {
        // Lets a check that is already running finish first, so the one awaited below started
        // after the caller's change to the disk.
        waitFor([&] { return !s->checkingFiles(); });
        advance(1.0);
        waitFor([&] { return !s->checkingFiles(); });
    }
    static QStringList titles(KivDropShelf* s)
    {
        QStringList out;
        for (const KivDropItem& i : s->items())
            out << i.title();
        return out;
    }
    std::optional<KivDropActionToast::Shown> toast() const { return KivDropActionToast::shared().lastShown(); }
    static QString lastLogLine()
    {
        QFile f(KivDropShakeLog::path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        const QString last = lines.isEmpty() ? QString() : lines.last();
        // Drops what stands before the first two spaces in a row: "stamp  took 1" becomes "took
        // 1".
        return last.mid(last.indexOf("  ") + 2);
    }
    QString trash;
    QStringList mounted{"/"};
};

TEST_F(KivDropFileCheckTest, aRenamedFileIsFollowedQuietly)
{
    const QString a = writeFile("Docs/draft.txt", "words");
    KivDropShelf* s = open({fileItem(a)});
    // Without the bookmark this check makes, the next one would know just the old path, and a
    // renamed file would look deleted.
    check(s);
    ASSERT_TRUE(s->bookmarks().contains(s->items()[0].id)) << "the first check remembers the file";
    ASSERT_TRUE(QFile::rename(a, home() + "/Docs/final.txt"));
    check(s);
    EXPECT_EQ(titles(s), QStringList{"final.txt"});
    EXPECT_FALSE(toast());
}

TEST_F(KivDropFileCheckTest, aTrashedFileLeavesWithOneToastAndOneLogLine)
{
    const QString report = writeFile("Report.pdf", "%PDF");
    const QString kept = writeFile("kept.txt", "k");
    KivDropShelf* s = open({fileItem(report), fileItem(kept), KivDropItem::make(KivDropItem::Text{"note"})});
    check(s);
    // This is a rename like the one in the test above, but a file that ends up in the Trash folder
    // is taken off instead of followed.
    ASSERT_TRUE(QFile::rename(report, trash + "/Report.pdf"));
    check(s);
    EXPECT_EQ(titles(s), (QStringList{"kept.txt", "note"}));
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->kind, "failure");
    EXPECT_EQ(toast()->title, "Removed from the shelf");
    EXPECT_EQ(toast()->detail, "Report.pdf was moved to the Trash, so it's no longer available and was taken off the shelf.");
    EXPECT_EQ(lastLogLine(), "took 1 missing item(s) off a shelf (trash)");
}

TEST_F(KivDropFileCheckTest, mixedReasonsAndDrivesThatWentAway)
{
    const QString trashed = writeFile("a.png", "a"), deleted = writeFile("b.png", "b");
    KivDropShelf* s = open({fileItem(trashed), fileItem(deleted)});
    check(s);
    ASSERT_TRUE(QFile::rename(trashed, trash + "/a.png"));
    ASSERT_TRUE(QFile::remove(deleted));
    check(s);
    EXPECT_TRUE(s->items().isEmpty());
    // Two files found missing by one check share one toast, which counts them instead of giving
    // their names.
    EXPECT_EQ(toast()->title, "2 items removed from the shelf");
    EXPECT_EQ(toast()->detail, "2 files were deleted or moved to the Trash, so they're no longer available and were taken off the shelf.");
    EXPECT_EQ(lastLogLine(), "took 2 missing item(s) off a shelf (deleted, trash)");

    // Files under a drive's mount point: ejected when the drive is gone, deleted while it is there.
    const KivDropFileCheck::Surroundings unplugged{{trash}, {"/"}}, plugged{{trash}, {"/", "/media/user/USB"}};
    // Without a bookmark the verdict rests on the path and the list of mounts, so the same request
    // can be judged both ways below.
    const KivDropFileCheck::Request onDrive{QUuid::createUuid(), QUrl::fromLocalFile("/media/user/USB/clip.mov"), std::nullopt};
    EXPECT_EQ(KivDropFileCheck::classify(onDrive, unplugged).verdict, V::ejected);
    EXPECT_EQ(KivDropFileCheck::classify(onDrive, plugged).verdict, V::deleted);
    const QSet<QString> ejected{"ejected"};
    EXPECT_EQ(KivDropFileCheck::detail("x", 2, ejected),
              "2 files were on a drive that was disconnected, so they're no longer available and were taken off the shelf.");
    EXPECT_EQ(KivDropFileCheck::icon(ejected), "externaldrive.badge.xmark");
    EXPECT_EQ(KivDropFileCheck::icon({"trash"}), "trash.fill");
    // The drive icon needs "ejected" to be the sole reason; mixed with another it gives way to the
    // Trash icon.
    EXPECT_EQ(KivDropFileCheck::icon({"ejected", "deleted"}), "trash.fill");
}

TEST_F(KivDropFileCheckTest, filesDraggedOutGoQuietlyForFifteenSeconds)
{
    const QString a = writeFile("out/a.txt", "a"), b = writeFile("out/b.txt", "b");
    KivDropShelf* s = open({fileItem(a), fileItem(b)});
    check(s);
    // dragOutEnded takes the dragged items from this shared state, so they must be set before the
    // call.
    KivDropDragState::items() = {s->items()[0]};
    s->dragOutEnded(true, false);
    ASSERT_TRUE(QFile::remove(a));
    check(s);
    EXPECT_EQ(titles(s), QStringList{"b.txt"});
    EXPECT_FALSE(toast()) << "went where it was dropped";

    KivDropDragState::items() = {s->items()[0]};
    s->dragOutEnded(true, true);
    // The file is still there while these 15 s pass. It is deleted afterwards and found by a check
    // one second later, 16 s after the drag, when the quiet time is over.
    advance(15.0);
    ASSERT_TRUE(QFile::remove(b));
    check(s);
    EXPECT_TRUE(s->items().isEmpty());
    ASSERT_TRUE(toast()) << "15 s after the drag it is reported";
}

TEST_F(KivDropFileCheckTest, nothingIsCheckedDuringJobsOrDragsOrWithoutFiles)
{
    const QString a = writeFile("a.txt", "a");
    KivDropShelf* s = open({fileItem(a)});
    check(s);
    ASSERT_TRUE(QFile::remove(a));
    s->setJob(KivDropJob{"Working", std::nullopt});
    check(s);
    // Set before the job is cleared, so there is no moment without a reason to hold the check
    // back. The file is missing all along, and the item goes once both are cleared.
    KivDropDragState::source() = s;
    s->setJob(std::nullopt);
    check(s);
    EXPECT_EQ(s->items().size(), 1);
    KivDropDragState::source() = nullptr;
    check(s);
    EXPECT_TRUE(s->items().isEmpty());

    KivDropShelf* words = open({KivDropItem::make(KivDropItem::Text{"t"}), KivDropItem::make(KivDropItem::Link{QUrl("https://a.b")})});
    // Calls advance directly, because check() would wait for a running check to end and so hide
    // that one had started.
    advance(1.0);
    EXPECT_FALSE(words->checkingFiles());
}

TEST(KivDropFileCheckNotes, newFilesFromAWatchedFolder)
{
    // These paths needn't exist, since the kind is told from the extension. An archive has no
    // wording of its own, and several files are just counted.
    EXPECT_EQ(KivDropFileCheck::newFilesNote({fileItem("/in/a.pdf")}, "Inbox"), "New PDF in Inbox");
    EXPECT_EQ(KivDropFileCheck::newFilesNote({}, "Inbox"), "New file in Inbox");
    EXPECT_EQ(KivDropFileCheck::newFilesNote({fileItem("/in/a.m4a")}, "Inbox"), "New audio file in Inbox");
    EXPECT_EQ(KivDropFileCheck::newFilesNote({fileItem("/in/a.zip")}, "Inbox"), "New file in Inbox");
    EXPECT_EQ(KivDropFileCheck::newFilesNote({fileItem("/a"), fileItem("/b"), fileItem("/c")}, "Downloads"), "3 new files in Downloads");
}

} // namespace
