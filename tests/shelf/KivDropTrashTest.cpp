/*
 * Checks moving shelf files to the Trash at two levels: the wording built by the static report,
 * and the whole trip through a live shelf over a fake file manager. The fixture writes three files
 * and opens a shelf holding them. Its helper then asks for the move and turns the manual queue
 * until the toast signals a result. After that the tests read the disk, the shelf's items and the
 * toast, and some go on to undo the move.
 */
#include "ShelfActionFixture.h"

#include "platform/NotificationCenter.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropTrash.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropTrashTest : public ShelfActionFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because file() needs the temporary home, and open() needs
        // the controller and the manual queue.
        ShelfActionFixture::SetUp();
        a = file(QStringLiteral("a.txt"), "a");
        b = file(QStringLiteral("b.txt"), "b");
        c = file(QStringLiteral("c.txt"), "c");
        shelf = open({item(a), item(b), item(c)});
    }
    void trash(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << url(p);
        int shown = 0;
        // Connected before the move is asked for, so a result that arrives at once is still
        // counted.
        const auto watch = QObject::connect(&toast(), &KivDropActionToast::hapticPlayed, [&] { ++shown; });
        shelf->moveToTrash(urls);
        const bool reported = pump([&] { return shown > 0; });
        // Disconnected before the assertion, which returns from this function on failure; the
        // lambda refers to the local counter and must not outlive it.
        QObject::disconnect(watch);
        ASSERT_TRUE(reported);
    }
    // Keeps the shelf's own order, so comparisons check position as well as presence.
    QStringList itemNames() const
    {
        QStringList out;
        for (const KivDropItem& i : shelf->items())
            out << i.title();
        return out;
    }

    QString a, b, c;
    KivDropShelf* shelf = nullptr;
};

} // namespace

TEST(KivDropTrashReport, namesWhatMovedAndWhatCouldNot)
{
    using P = KivDropTrash::Pair;
    const P one{QUrl::fromLocalFile("/w/a.txt"), QUrl::fromLocalFile("/t/a.txt")};
    const P two{QUrl::fromLocalFile("/w/b.txt"), QUrl::fromLocalFile("/t/b.txt")};

    KivToastResult t = KivDropTrash::report({one}, {}, QPointF(10, 20));
    EXPECT_TRUE(t.success);
    EXPECT_EQ(t.title, QStringLiteral("Moved to the Trash"));
    EXPECT_EQ(t.detail, QStringLiteral("Put Back returns it to where it was"));
    EXPECT_EQ(t.undoHelp, QStringLiteral("Take it out of the Trash and back to where it was, and onto the shelf."));
    EXPECT_EQ(t.undoTitle, QStringLiteral("Put Back"));
    EXPECT_EQ(t.icon, QStringLiteral("trash.fill"));
    EXPECT_EQ(t.screenPoint, QPointF(10, 20));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(t.outcome, (KivDropOutcome{{"a.txt"}, {}, "is in the Trash", "couldn't be moved"}));

    // Two pairs moved, so the wording turns plural. A failure line reads "name: reason", and the
    // outcome keeps just the part before the colon, here "c.txt".
    t = KivDropTrash::report({one, two}, {QStringLiteral("c.txt: You don't have permission to move it to the Trash.")}, std::nullopt);
    EXPECT_EQ(t.detail, QStringLiteral("Put Back returns them to where they were"));
    EXPECT_EQ(t.undoHelp, QStringLiteral("Take them out of the Trash and back to where they were, and onto the shelf."));
    EXPECT_EQ(t.outcome, (KivDropOutcome{{"a.txt", "b.txt"}, {"c.txt"}, "are in the Trash", "couldn't be moved"}));

    // With no pair moved the result is a failure with no detail. A line without a colon is kept
    // whole as the name.
    t = KivDropTrash::report({}, {QStringLiteral("a.txt: gone"), QStringLiteral("no colon here")}, std::nullopt);
    EXPECT_FALSE(t.success);
    EXPECT_EQ(t.title, QStringLiteral("Nothing was moved to the Trash"));
    EXPECT_TRUE(t.detail.isEmpty());
    EXPECT_EQ(t.icon, QStringLiteral("trash.slash.fill"));
    EXPECT_EQ(t.outcome, (KivDropOutcome{{}, {"a.txt", "no colon here"}, "", "couldn't be moved"}));
}

TEST_F(KivDropTrashTest, trashedFilesLeaveTheShelfAndPutBackReturnsThem)
{
    trash({b});
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_EQ(itemNames(), (QStringList{"a.txt", "c.txt"}));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"success", "Moved to the Trash", "Put Back returns it to where it was"}));
    ASSERT_TRUE(toastHas(QStringLiteral("Undo")));

    clickToast(QStringLiteral("Undo"));
    EXPECT_TRUE(QFileInfo::exists(b));
    // The returned file goes to the end: a, b, c became a, c, and is now a, c, b.
    EXPECT_EQ(itemNames(), (QStringList{"a.txt", "c.txt", "b.txt"}));
    EXPECT_EQ(shelf->message(), QStringLiteral("Put back."));
}

TEST_F(KivDropTrashTest, filesThatCannotBeTrashedStayAndOnlyTheOthersMove)
{
    // Failures are matched by file name, not by full path. Of the four paths asked for, b.txt and
    // the file that was never on the shelf move, so the toast speaks of "them" although the shelf
    // loses one item.
    files->failing = {QStringLiteral("a.txt"), QStringLiteral("c.txt")};
    const QString elsewhere = file(QStringLiteral("not-on-shelf.txt"));
    trash({a, b, c, elsewhere});
    EXPECT_EQ(itemNames(), (QStringList{"a.txt", "c.txt"}));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(toast().lastShown()->title, QStringLiteral("Moved to the Trash"));
    EXPECT_EQ(toast().lastShown()->detail, QStringLiteral("Put Back returns them to where they were"));

    files->failing = {QStringLiteral("a.txt")};
    trash({a});
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"failure", "Nothing was moved to the Trash", ""}));
    EXPECT_FALSE(toastHas(QStringLiteral("Undo")));
    EXPECT_EQ(itemNames(), (QStringList{"a.txt", "c.txt"}));
}

TEST_F(KivDropTrashTest, anEmptiedShelfClosesAndPutBackOpensANewOne)
{
    trash({a, b, c});
    EXPECT_TRUE(shelf->items().isEmpty());

    // Counting starts once the files are gone, so the minimum of two checked below covers the old
    // shelf closing and another one opening.
    int changes = 0;
    NotificationCenter::defaultCenter().observe(QString::fromLatin1(KivDropController::shelvesChangedNotification), nullptr,
                                                [&](const Notification&) { ++changes; });
    // The empty shelf closes on its own.
    advance(16);
    ASSERT_TRUE(controller->shelves().isEmpty());

    // Something new took the place of one file meanwhile: it is not replaced.
    file(QStringLiteral("a.txt"), "newer");
    toast().performUndo();
    queue->runPending();
    ASSERT_EQ(controller->shelves().size(), 1);
    // The fixture's pointer stands for the shelf that closed, so the new one is taken from the
    // controller.
    KivDropShelf* back = controller->shelves().first();
    EXPECT_GE(changes, 2);
    QStringList returned;
    for (const KivDropItem& i : back->items())
        returned << i.title();
    EXPECT_EQ(returned, (QStringList{"b.txt", "c.txt"}));
    // Three files were trashed, but the path of a.txt is taken again, which leaves two to return.
    EXPECT_EQ(back->message(), QStringLiteral("Put back 2 of 3."));
    // The bytes tell the two files apart: the fixture wrote "a" and the later file holds "newer".
    QFile kept(a);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "newer");
}

TEST_F(KivDropTrashTest, anEmptyRequestIsRefused)
{
    // Calls the shelf directly rather than through trash(), which would wait for a toast; the
    // refusal is read from the shelf's message line at once.
    shelf->moveToTrash({});
    EXPECT_EQ(shelf->message(), QStringLiteral("Move to Trash works with files."));
    EXPECT_TRUE(files->trashed.isEmpty());
}
