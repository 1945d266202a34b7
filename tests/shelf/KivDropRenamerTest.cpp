/*
 * Runs batches of renames on three real files and compares the folder, the file contents and the
 * shelf items afterwards. Each file holds its own first name as its content, which shows which
 * file ended up under which name. In the default mode a batch that can't be completed is taken
 * back whole, while eachOnItsOwn keeps the renames that worked. The list in outcome.renamed is
 * what undo() later takes to restore the old names.
 */
#include "ShelfActionFixture.h"

#include "shelf/KivDropRenamer.h"
#include "shelf/KivDropShelfSnapshot.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropRenamerTest : public ShelfActionFixture {
protected:
    void SetUp() override
    {
        ShelfActionFixture::SetUp();
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
            paths << file(QString::fromLatin1(n), n);
        QList<KivDropItem> items;
        for (const QString& p : paths)
            items << item(p);
        shelf = open(items);
    }
    // Reads the item's present address, so a request has to be built after any earlier rename of
    // that item. The item must have a file address, because the optional is dereferenced
    // unchecked.
    KivDropRenamer::Request request(int index, const QString& name) const
    {
        return {shelf->items()[index].id, *shelf->items()[index].fileURL(), name};
    }
    // Hidden files are listed too, so a file left under a temporary ".kivdrop-rename-" name would
    // make the comparison fail.
    QStringList folder() const
    {
        return QDir(home() + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Follows the order of the shelf, not of the alphabet, and expects every item to be a file.
    QStringList itemNames() const
    {
        QStringList out;
        for (const KivDropItem& i : shelf->items())
            out << i.fileURL()->fileName();
        return out;
    }
    // A file that can't be opened reads as empty, so a match with non-empty text also proves that
    // the file exists.
    QByteArray contents(const QString& name) const
    {
        QFile f(home() + QStringLiteral("/files/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList paths;
    KivDropShelf* shelf = nullptr;
};

} // namespace

TEST_F(KivDropRenamerTest, aBatchRenamesEveryFileAndTheItemsFollowThem)
{
    // Pinned so that the shelf is saved under pinnedShelvesKey, which lets the test see whether a
    // rename reaches the saved copy.
    shelf->togglePinned();
    const QList<KivDropItem> before = shelf->items();
    const QByteArray savedBefore = defaults().dataValue(QString::fromLatin1(KivDropController::pinnedShelvesKey)).value_or(QByteArray());
    // Swapping two names works: every file leaves its name before any takes a new one.
    const auto outcome = KivDropRenamer::rename({request(0, QStringLiteral("b.jpg")), request(1, QStringLiteral("a.jpg")),
                                                 request(2, QStringLiteral("Trip 03.jpg"))},
                                                *shelf);
    EXPECT_FALSE(outcome.rolledBack);
    EXPECT_TRUE(outcome.stranded.isEmpty());
    ASSERT_EQ(outcome.renamed.size(), 3);
    // A result keeps the item's id with the old and the new address, in that order, which is
    // enough to reverse the rename.
    EXPECT_EQ(outcome.renamed[2], (KivDropRenamer::Result{before[2].id, url(paths[2]), url(home() + QStringLiteral("/files/Trip 03.jpg"))}));
    EXPECT_EQ(folder(), (QStringList{"Trip 03.jpg", "a.jpg", "b.jpg"}));
    // The text "a.jpg" inside b.jpg shows that the files themselves changed places, not only the
    // addresses in the items.
    EXPECT_EQ(contents(QStringLiteral("b.jpg")), "a.jpg");
    EXPECT_EQ(itemNames(), (QStringList{"b.jpg", "a.jpg", "Trip 03.jpg"}));
    // The items are updated, not replaced, so their ids and the times they were added must
    // survive.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shelf->items()[i].id, before[i].id);
        EXPECT_EQ(shelf->items()[i].addedAt, before[i].addedAt);
    }
    const QByteArray savedAfter = defaults().dataValue(QString::fromLatin1(KivDropController::pinnedShelvesKey)).value_or(QByteArray());
    EXPECT_NE(savedAfter, savedBefore);
    // The saved address may write the space as %20 or as a plain space, and both are accepted.
    EXPECT_TRUE(savedAfter.contains("Trip%2003.jpg") || savedAfter.contains("Trip 03.jpg")) << savedAfter.toStdString();
}

TEST_F(KivDropRenamerTest, aBatchWhoseMiddleRenameFailsIsTakenBackWhole)
{
    // A file took the second target after the preview was made.
    file(QStringLiteral("B2.jpg"), "someone else's");
    const auto outcome = KivDropRenamer::rename({request(0, QStringLiteral("A2.jpg")), request(1, QStringLiteral("B2.jpg")),
                                                 request(2, QStringLiteral("C2.jpg"))},
                                                *shelf);
    EXPECT_TRUE(outcome.rolledBack);
    // Names the file that failed by its old name, b.jpg, and not by the B2.jpg it wanted.
    EXPECT_EQ(outcome.failedName, QStringLiteral("b.jpg"));
    EXPECT_TRUE(outcome.renamed.isEmpty());
    EXPECT_TRUE(outcome.stranded.isEmpty());
    // A2.jpg was free, but a.jpg is back under its old name because the second rename failed.
    EXPECT_EQ(folder(), (QStringList{"B2.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(contents(QStringLiteral("B2.jpg")), "someone else's");
    EXPECT_EQ(itemNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));

    // A file that is gone before it could leave its name stops the batch as well.
    QFile::remove(paths[2]);
    // The item is still on the shelf after its file is deleted, so a request for it can be built
    // and only fails during the rename.
    const auto second = KivDropRenamer::rename({request(0, QStringLiteral("A2.jpg")), request(2, QStringLiteral("C2.jpg"))}, *shelf);
    EXPECT_TRUE(second.rolledBack);
    EXPECT_EQ(folder(), (QStringList{"B2.jpg", "a.jpg", "b.jpg"}));
}

TEST_F(KivDropRenamerTest, aFileThatCannotGetItsNameBackIsReportedAndItsItemPointsAtIt)
{
    file(QStringLiteral("taken.jpg"), "in the way");
    // b takes a's old name, then a cannot take its own new name nor its old one.
    const QList<KivDropRenamer::Request> requests{request(1, QStringLiteral("a.jpg")), request(0, QStringLiteral("taken.jpg"))};
    // eachOnItsOwn lets b.jpg keep the name a.jpg, so the other file finds both its target and its
    // old name occupied and stays under its temporary name.
    const auto each = KivDropRenamer::rename(requests, *shelf, KivDropRenamer::Mode::eachOnItsOwn);
    ASSERT_EQ(each.renamed.size(), 1);
    ASSERT_EQ(each.stranded.size(), 1);
    const QString at = each.stranded.first().at.fileName();
    EXPECT_TRUE(at.startsWith(QStringLiteral(".kivdrop-rename-"))) << at.toStdString();
    EXPECT_TRUE(at.endsWith(QStringLiteral("-a.jpg")));
    // Compares lengths only: eight characters stand between the prefix and the old name, whatever
    // they are in this run.
    EXPECT_EQ(at.size(), QStringLiteral(".kivdrop-rename-1A2B3C4D-a.jpg").size());
    // The item must point at the temporary name, or the shelf would lose track of a file that
    // still exists.
    EXPECT_EQ(shelf->items()[0].fileURL(), each.stranded.first().at);
    EXPECT_TRUE(QFileInfo::exists(each.stranded.first().at.toLocalFile()));
    EXPECT_EQ(KivDropRenamer::strandedLine(each.stranded),
              QStringLiteral("a.jpg couldn't get its name back and is now called ") + at + QLatin1Char('.'));
}

TEST_F(KivDropRenamerTest, takingABatchBackGivesEveryFileItsNameAgain)
{
    file(QStringLiteral("taken.jpg"), "in the way");
    // The same requests as in the test before, now in the default mode. The file from b.jpg gives
    // up the name a.jpg again, so both files get their own names back and none is stranded.
    const QList<KivDropRenamer::Request> requests{request(1, QStringLiteral("a.jpg")), request(0, QStringLiteral("taken.jpg"))};
    const auto whole = KivDropRenamer::rename(requests, *shelf);
    EXPECT_TRUE(whole.rolledBack);
    EXPECT_TRUE(whole.stranded.isEmpty());
    EXPECT_EQ(folder(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "taken.jpg"}));
    // Checks the content as well, since the listing would look the same if a.jpg and b.jpg had
    // been mixed up.
    EXPECT_EQ(contents(QStringLiteral("a.jpg")), "a.jpg");
    EXPECT_EQ(itemNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(KivDropRenamerTest, undoPutsTheOldNamesBackAndSaysHowManyCameBack)
{
    auto outcome = KivDropRenamer::rename({request(0, QStringLiteral("x.jpg")), request(1, QStringLiteral("y.jpg")),
                                           request(2, QStringLiteral("z.jpg"))},
                                          *shelf);
    ASSERT_EQ(outcome.renamed.size(), 3);
    KivDropRenamer::undo(outcome.renamed, shelf);
    EXPECT_EQ(folder(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(itemNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(shelf->message(), QStringLiteral("Old names are back."));

    outcome = KivDropRenamer::rename({request(0, QStringLiteral("x.jpg")), request(1, QStringLiteral("y.jpg")),
                                      request(2, QStringLiteral("z.jpg"))},
                                     *shelf);
    // With the shelf gone there is nothing to undo.
    QPointer<KivDropShelf> gone;
    // An empty QPointer stands for a closed shelf. The files keep x, y and z, although their old
    // names are free.
    KivDropRenamer::undo(outcome.renamed, gone);
    EXPECT_EQ(folder(), (QStringList{"x.jpg", "y.jpg", "z.jpg"}));

    // With b.jpg occupied, y.jpg can't go back. The other two still return, so undo isn't all or
    // nothing: the new b.jpg is left untouched, the second item stays at y.jpg and the message
    // counts 2 of 3.
    file(QStringLiteral("b.jpg"), "new b");
    KivDropRenamer::undo(outcome.renamed, shelf);
    EXPECT_EQ(folder(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "y.jpg"}));
    EXPECT_EQ(contents(QStringLiteral("b.jpg")), "new b");
    EXPECT_EQ(itemNames(), (QStringList{"a.jpg", "y.jpg", "c.jpg"}));
    EXPECT_EQ(shelf->message(), QStringLiteral("Put back 2 of 3 names."));
}
