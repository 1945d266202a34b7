/*
 * Drives the rename sheet through its widgets and compares the previewed names, the files on disk
 * and the shelf's message. SetUp puts three files and one text item on a shelf, show() opens the
 * sheet for the first items of that shelf, and planned() reads the preview back. The sheet is one
 * shared object, so TearDown closes it before the next test starts. Tests call queue->runPending()
 * before they check that the sheet is gone, because closing goes through queued work.
 */
#include "ShelfActionFixture.h"

#include "shelf/KivDropPanel.h"
#include "shelf/views/KivDropRenameDialog.h"
#include "shelf/views/KivDropRenameView.h"
#include "ui/KivPillButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

using Mode = KivDropRenameRule::Mode;

class KivDropRenameDialogTest : public ShelfActionFixture {
protected:
    void SetUp() override
    {
        ShelfActionFixture::SetUp();
        // shot.png has no "IMG_" in its name, so the find and replace tests also have a file that
        // the search text misses.
        for (const char* n : {"IMG_1.jpg", "IMG_2.jpg", "shot.png"})
            paths << file(QString::fromLatin1(n));
        QList<KivDropItem> items;
        for (const QString& p : paths)
            items << item(p);
        // The note has no file behind it. show() passes its id along by default, and the subtitle
        // must still count three files.
        items << KivDropItem::make(KivDropItem::Text{QStringLiteral("a note")});
        shelf = open(items);
    }
    void TearDown() override
    {
        // Closed before the base class tears down, because the sheet was opened on this fixture's
        // shelf.
        KivDropRenameDialog::shared().close();
        ShelfActionFixture::TearDown();
    }
    // Takes ids from the front of the shelf, so 3 leaves the note out and 4 includes it. A count
    // above the number of items would index past the end of the list.
    KivDropRenameView* show(int count = 4)
    {
        QList<QUuid> ids;
        for (int i = 0; i < count; ++i)
            ids << shelf->items()[i].id;
        KivDropRenameDialog::shared().show(*shelf, ids);
        return KivDropRenameDialog::shared().view();
    }
    // Puts a problem in brackets behind its name, as in "Beach 2.jpg [Already exists]", so a
    // single list comparison checks names, order and problems.
    static QStringList planned(KivDropRenameView* v)
    {
        QStringList out;
        for (const auto& e : v->plan())
            out << e.name + (e.problem ? QStringLiteral(" [") + *e.problem + QLatin1Char(']') : QString());
        return out;
    }
    // Sorted with capitals before small letters, which is why "Trip 02.jpg" comes before
    // "shot.png" in the expected lists.
    QStringList folder() const { return QDir(home() + QStringLiteral("/files")).entryList(QDir::Files, QDir::Name); }

    QStringList paths;
    KivDropShelf* shelf = nullptr;
};

} // namespace

TEST_F(KivDropRenameDialogTest, theSheetPreviewsNumberedNamesAsTheUserTypes)
{
    KivDropRenameView* v = show();
    ASSERT_TRUE(v);
    // The expected frame works out as x = (1440 - 560) / 2 = 440 and y = 25 + (850 - 600) / 2 =
    // 150.
    KivDropPanel* panel = KivDropRenameDialog::shared().panel();
    // Centred on the visible part of the shelf's screen (0, 25, 1440, 850).
    EXPECT_EQ(panel->frame(), QRectF(440, 150, 560, 600));
    EXPECT_EQ(v->subtitle(), QStringLiteral("3 files. Extensions always stay the same."));
    EXPECT_EQ(v->focusedField(), KivDropRenameView::Field::name);

    // The defaults give bare numbers, ready to rename.
    EXPECT_EQ(planned(v), (QStringList{"01.jpg", "02.jpg", "03.png"}));
    EXPECT_EQ(v->status(), QStringLiteral("3 files will be renamed."));
    EXPECT_TRUE(v->renameButton()->isEnabled());

    QTest::keyClicks(v->nameField(), QStringLiteral("Trip"));
    EXPECT_EQ(planned(v), (QStringList{"Trip 01.jpg", "Trip 02.jpg", "Trip 03.png"}));

    // The start number begins at 1. The first click takes it to 0 and the second must leave it
    // there, since it can't go below zero.
    v->minusButton()->click();
    v->minusButton()->click();
    EXPECT_EQ(v->rule().start, 0);
    for (int i = 0; i < 99; ++i)
        v->plusButton()->click();
    // Counting up from 0, 99 clicks give 99. The three files then run to 101, so the first number
    // is padded to three digits as well.
    EXPECT_EQ(v->rule().start, 99);
    EXPECT_EQ(planned(v), (QStringList{"Trip 099.jpg", "Trip 100.jpg", "Trip 101.png"}));

    // Switching modes moves the keyboard and keeps what was typed.
    v->modeButton(Mode::replace)->click();
    EXPECT_EQ(v->focusedField(), KivDropRenameView::Field::find);
    // The find field is still empty, so the rule matches nothing and the plan shows the current
    // names.
    EXPECT_EQ(planned(v), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "shot.png"}));
    EXPECT_EQ(v->status(), QStringLiteral("Nothing changes yet."));
    EXPECT_FALSE(v->renameButton()->isEnabled());
    // Return doesn't go through the disabled button, so it has to be refused separately. The
    // folder listing shows that it renamed nothing.
    QTest::keyClick(v->findField(), Qt::Key_Return);
    EXPECT_EQ(folder(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "shot.png"}));
    v->modeButton(Mode::format)->click();
    EXPECT_EQ(v->focusedField(), KivDropRenameView::Field::name);
    EXPECT_EQ(v->nameField()->text(), QStringLiteral("Trip"));
    EXPECT_EQ(v->rule().start, 99);
}

TEST_F(KivDropRenameDialogTest, blockedNamesAreMarkedAndCannotBeRenamed)
{
    // This file is on disk but not on the shelf, so it can only block a name by being in the
    // folder.
    file(QStringLiteral("Beach 2.jpg"), "already here");
    KivDropRenameView* v = show(3);
    v->modeButton(Mode::replace)->click();
    // Lower case finds "IMG_" because case is ignored by default. IMG_2.jpg then wants "Beach
    // 2.jpg", which is taken.
    QTest::keyClicks(v->findField(), QStringLiteral("img_"));
    QTest::keyClicks(v->replaceField(), QStringLiteral("Beach "));
    EXPECT_EQ(planned(v), (QStringList{"Beach 1.jpg", "Beach 2.jpg [Already exists]", "shot.png"}));
    EXPECT_EQ(v->status(), QStringLiteral("Fix the names marked in red first."));
    // One blocked name holds up the whole batch, even though "Beach 1.jpg" is free.
    EXPECT_FALSE(v->renameButton()->isEnabled());
    QTest::keyClick(v->replaceField(), Qt::Key_Return);
    EXPECT_EQ(folder(), (QStringList{"Beach 2.jpg", "IMG_1.jpg", "IMG_2.jpg", "shot.png"}));

    // With case respected, "img_" matches none of the names, so the clash disappears along with
    // the changes.
    v->caseButton()->click();
    EXPECT_TRUE(v->rule().caseSensitive);
    EXPECT_EQ(v->status(), QStringLiteral("Nothing changes yet."));

    // Escape closes without renaming.
    QTest::keyClick(v, Qt::Key_Escape);
    queue->runPending();
    EXPECT_FALSE(KivDropRenameDialog::shared().view());
    EXPECT_EQ(folder(), (QStringList{"Beach 2.jpg", "IMG_1.jpg", "IMG_2.jpg", "shot.png"}));
}

TEST_F(KivDropRenameDialogTest, renamingClosesTheSheetAndRestoreNamesPutsThemBack)
{
    KivDropRenameView* v = show();
    QTest::keyClicks(v->nameField(), QStringLiteral("Trip"));
    QTest::keyClick(v->nameField(), Qt::Key_Return);
    queue->runPending();
    EXPECT_FALSE(KivDropRenameDialog::shared().view());
    EXPECT_EQ(folder(), (QStringList{"Trip 01.jpg", "Trip 02.jpg", "Trip 03.png"}));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"success", "Renamed 3 files", "Restore Names puts the old names back"}));
    ASSERT_TRUE(toastHas(QStringLiteral("Undo")));

    clickToast(QStringLiteral("Undo"));
    EXPECT_EQ(folder(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "shot.png"}));
    EXPECT_EQ(shelf->message(), QStringLiteral("Old names are back."));
}

TEST_F(KivDropRenameDialogTest, aRenameThatCannotCompleteRenamesNothing)
{
    KivDropRenameView* v = show(2);
    QTest::keyClicks(v->nameField(), QStringLiteral("Trip"));
    // Something takes a planned name after the preview.
    file(QStringLiteral("Trip 02.jpg"), "late");
    // Calls apply() directly, so the test doesn't depend on the state of the button.
    v->apply(v->plan());
    queue->runPending();
    // "Trip 01.jpg" was free, yet IMG_1.jpg keeps its old name too, because the batch succeeds or
    // fails as a whole.
    EXPECT_EQ(folder(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "Trip 02.jpg", "shot.png"}));
    EXPECT_EQ(shelf->message(), QStringLiteral("Nothing was renamed. IMG_2.jpg couldn't take its new name, so every file kept its own."));
}

TEST_F(KivDropRenameDialogTest, openingAgainStartsAFreshSheet)
{
    KivDropRenameView* first = show();
    QTest::keyClicks(first->nameField(), QStringLiteral("Trip"));
    // A QPointer turns null when its object is destroyed, so it shows that the first view is
    // really deleted and not just hidden.
    QPointer<KivDropRenameView> old(first);
    KivDropRenameView* second = show(1);
    queue->runPending();
    // No event loop runs inside the test, so deletions requested with deleteLater() have to be
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
    EXPECT_EQ(second->rule(), KivDropRenameRule{});
    EXPECT_EQ(second->subtitle(), QStringLiteral("1 file. Extensions always stay the same."));

    // An item taken off the shelf leaves the preview.
    QPointer<KivDropRenameView> third(show(3));
    // Taking out the second item renumbers the rest while the sheet stays open: shot.png moves
    // from 03 to 02.
    shelf->remove({shelf->items()[1].id}, false);
    EXPECT_EQ(planned(third), (QStringList{"01.jpg", "02.png"}));
}
