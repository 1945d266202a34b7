/*
 * Drives a shelf through keys, scrolls, real window events and hovering, then checks the
 * selection, the card on top and the items left. Tests put a shelf up through the fixture's
 * controller and run the queue so that it counts as presented; helpers translate between item ids
 * and list positions. Timed card flights are stepped with advance(), while trashing needs
 * waitFor() because its result comes from another thread. The anonymous namespace closes and
 * reopens around the later includes, since headers must not land inside it.
 */
#include "ShelfFixture.h"

#include "shelf/KivDropController.h"
#include "shelf/KivDropShelf.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

KivDropItem textItem(const QString& t) { return KivDropItem::make(KivDropItem::Text{t}); }

class KivDropShelfKeysTest : public ShelfControllerFixture {
protected:
    // Item i is titled "item i", so no two texts are equal. The controller keeps the shelf; tests
    // hold a plain pointer and must not delete it.
    KivDropShelf* open(int count)
    {
        QList<KivDropItem> items;
        for (int i = 0; i < count; ++i)
            items << textItem(QString("item %1").arg(i));
        KivDropShelf* s = controller->show(std::nullopt, items, std::nullopt, false);
        queue->runPending();
        return s;
    }
    // Walks the items rather than the unordered id set, so the indexes come out ascending and can
    // be compared with a literal list.
    static QList<int> selected(KivDropShelf* s)
    {
        QList<int> out;
        for (int i = 0; i < s->items().size(); ++i)
            if (s->selection().contains(s->items()[i].id))
                out << i;
        return out;
    }
    // Indexes are positions in items() at the time of the call and must be in range. The selection
    // itself holds ids, so it does not shift when items are removed later.
    static void select(KivDropShelf* s, QList<int> indexes)
    {
        QSet<QUuid> ids;
        for (int i : indexes)
            ids.insert(s->items()[i].id);
        s->setSelection(ids);
    }
    static KivDropKey key(int code, QString chars = {}, bool command = false) { return {code, std::move(chars), command}; }
    // One trackpad event. A gesture is a began, any number of changed and an ended event, and the
    // shelf adds up dx across them.
    static KivDropScroll swipe(KivDropScroll::Phase phase, double dx)
    {
        KivDropScroll e;
        e.precise = true;
        e.phase = phase;
        e.dx = dx;
        e.inverted = true;
        return e;
    }
    // A mouse wheel notch: precise and phase keep their defaults, which is what sets it apart from
    // swipe().
    static KivDropScroll wheel(double dy)
    {
        KivDropScroll e;
        e.dy = dy;
        return e;
    }
};

// In the list a step is one item; in the grid, up and down step by a row of three. Both clamp at
// the ends instead of wrapping, and a move from several selected items leaves just one.
TEST_F(KivDropShelfKeysTest, arrowsWalkTheListAndTheGrid)
{
    KivDropShelf* s = open(7);
    EXPECT_TRUE(s->moveSelection(KivDropKey::down));
    EXPECT_EQ(selected(s), QList<int>{0}) << "nothing selected: the first";
    EXPECT_EQ(s->keyboardFocus(), s->items()[0].id);
    s->moveSelection(KivDropKey::up);
    EXPECT_EQ(selected(s), QList<int>{0});
    select(s, {2, 4});
    s->moveSelection(KivDropKey::right);
    EXPECT_EQ(selected(s), QList<int>{4}) << "list mode: right reselects the last selected alone";
    s->moveSelection(KivDropKey::down);
    EXPECT_EQ(selected(s), QList<int>{5}) << "from the later of two";

    // The selection stays on item 5 across the switch to the grid, and the next step starts from
    // there.
    defaults().set("quavelinKivDropGrid", true);
    s->setShowingItems(true);
    s->moveSelection(KivDropKey::down);
    EXPECT_EQ(selected(s), QList<int>{6}) << "5 + 3 clamped to the last";
    select(s, {1});
    // From index 1 a row up would be 1 - 3 = -2, which clamps to 0.
    s->moveSelection(KivDropKey::up);
    EXPECT_EQ(selected(s), QList<int>{0});
    s->moveSelection(KivDropKey::right);
    EXPECT_EQ(selected(s), QList<int>{1});
    // Space is no direction, so it has to be reported as unused.
    EXPECT_FALSE(s->moveSelection(KivDropKey::space));
}

// The result of handleKey tells the caller whether the key was used. A true for an unused key
// would swallow it, so the refusals matter as much as the actions.
TEST_F(KivDropShelfKeysTest, keysAnswerOnlyWhatTheyUse)
{
    KivDropShelf* s = open(3);
    EXPECT_TRUE(s->handleKey(key(0, "A", true), false)) << "Command-Shift-A";
    EXPECT_EQ(selected(s), (QList<int>{0, 1, 2}));
    EXPECT_FALSE(s->handleKey(key(KivDropKey::down), false)) << "arrows need the list or the preview";
    EXPECT_FALSE(s->handleKey(key(0, "z", true), false));
    EXPECT_FALSE(s->handleKey(key(0, "x"), false));

    // With both the list and the menu open, each Escape closes one layer: list, then menu, then
    // nothing, which returns false.
    s->setShowingItems(true);
    s->showMoreMenu();
    EXPECT_TRUE(s->handleKey(key(KivDropKey::escape), false));
    EXPECT_FALSE(s->showingItems());
    EXPECT_TRUE(s->isMoreMenuOpen()) << "the list went first";
    EXPECT_TRUE(s->handleKey(key(KivDropKey::escape, {}, true), false)) << "Command-Escape is Escape";
    EXPECT_FALSE(s->isMoreMenuOpen());
    EXPECT_FALSE(s->handleKey(key(KivDropKey::escape), false)) << "nothing left to close";

    // Delete on text items takes them off at once.
    select(s, {1});
    EXPECT_TRUE(s->handleKey(key(KivDropKey::deleteKey), false));
    EXPECT_EQ(s->items().size(), 2);
    EXPECT_TRUE(s->handleKey(key(0, "w", true), false));
    EXPECT_FALSE(s->presented());
}

// Distance decides at release: 40 points spring back, a throw past the limit flies off. The offset
// follows 175 * tanh(sum / 175), so it tracks the finger at first and never passes 175.
TEST_F(KivDropShelfKeysTest, aLongSwipeThrowsTheTopCardAndAShortOneSpringsBack)
{
    KivDropShelf* s = open(3);
    const QUuid top = s->stackOrder().last().id;
    s->stackScrolled(swipe(KivDropScroll::Phase::began, 10));
    s->stackScrolled(swipe(KivDropScroll::Phase::changed, 30));
    EXPECT_EQ(s->swipeCard(), top);
    // The two events add up to 10 + 30 = 40, which the curve turns into about 39.3.
    EXPECT_NEAR(s->swipeOffset(), 175 * std::tanh(40.0 / 175), 1e-9);
    s->stackScrolled(swipe(KivDropScroll::Phase::ended, 0));
    EXPECT_EQ(s->swipeCard(), std::nullopt) << "40 points: back";
    EXPECT_EQ(s->swipeOffset(), 0);
    EXPECT_EQ(s->stackShift(), 0);

    s->stackScrolled(swipe(KivDropScroll::Phase::began, -5000));
    EXPECT_LE(std::abs(s->swipeOffset()), 175);
    KivDropScroll momentum = swipe(KivDropScroll::Phase::changed, 900);
    momentum.momentum = true;
    s->stackScrolled(momentum);
    EXPECT_LT(s->swipeOffset(), -170) << "momentum is ignored";
    // Letting go hands the card to a timed flight in the direction of the swipe. The order of the
    // stack changes only when that flight ends, between 0.23 and 0.25 s later.
    s->stackScrolled(swipe(KivDropScroll::Phase::ended, 0));
    EXPECT_EQ(s->swipeOffset(), -150);
    EXPECT_EQ(s->flyDirection(), -1);
    advance(0.23);
    EXPECT_EQ(s->stackShift(), 0);
    advance(0.02);
    EXPECT_EQ(s->stackShift(), 1);
    EXPECT_EQ(s->swipeCard(), std::nullopt);
    EXPECT_NE(s->stackOrder().last().id, top) << "the next card is on top";
}

// A notch that arrives while a card is flying is dropped, not queued. Of the three upward notches,
// sent at 0, 0 and 0.1 s, only the first counts, so the shift at 0.3 s is -1 and not -3.
TEST_F(KivDropShelfKeysTest, wheelNotchesFlipOneCardAtATime)
{
    KivDropShelf* s = open(3);
    const QUuid bottom = s->stackOrder().first().id;
    s->stackScrolled(wheel(1));
    EXPECT_EQ(s->flyingCard(), bottom) << "wheel up brings the bottom card";
    s->stackScrolled(wheel(1));
    advance(0.1);
    s->stackScrolled(wheel(1));
    advance(0.2);
    EXPECT_EQ(s->stackShift(), -1) << "one flip per 0.24 s";
    EXPECT_EQ(s->flyingCard(), std::nullopt);
    advance(0.1);
    // The earlier flight is over by now, so this notch is accepted and takes the shift from -1
    // back to 0.
    s->stackScrolled(wheel(-1));
    advance(0.3);
    EXPECT_EQ(s->stackShift(), 0);
    s->stackScrolled(wheel(0));
    EXPECT_EQ(s->flyingCard(), std::nullopt);

    // With one card there is nothing to bring forward, so neither kind of scroll may start a
    // movement.
    KivDropShelf* one = open(1);
    one->stackScrolled(wheel(-1));
    one->stackScrolled(swipe(KivDropScroll::Phase::began, 80));
    EXPECT_EQ(one->flyingCard(), std::nullopt);
    EXPECT_EQ(one->swipeCard(), std::nullopt);
}

} // namespace

#include "shelf/KivDropPanel.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Sends real Qt key events, so the route from window to shelf is covered too, with Control
// standing for Command.
TEST_F(KivDropShelfKeysTest, keysInTheShelfWindowReachTheShelfAndTypingReachesAField)
{
    KivDropShelf* s = open(2);
    QWidget* window = s->window();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(s), (QList<int>{0, 1})) << "Control-A on the shelf selects all";
    // Emptied so that the check after the typing can tell whether Control-A in the field leaked to
    // the shelf.
    s->setSelection({});

    // A field on one of the shelf's panels keeps what is typed into it.
    KivDropPanel dialog(s);
    // Declared after its parent on purpose: locals are destroyed in reverse, so the field leaves
    // the dialog before the dialog deletes its children.
    QLineEdit field(&dialog);
    dialog.show();
    field.setFocus();
    QTest::keyClicks(&field, "a b");
    EXPECT_EQ(field.text(), "a b") << "Space did not open the preview";
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "a ");
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, "x");
    EXPECT_EQ(field.text(), "x") << "Control-A selected the field's text";
    EXPECT_TRUE(s->selection().isEmpty());
    EXPECT_EQ(s->items().size(), 2) << "Delete in the field removed no item";

    // The same key on the shelf's own window does ask for a preview. The shelf holds just text, so
    // a message answers instead.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(s->message(), "Quick Look shows files on this shelf.");
}

} // namespace

#include "platform/fakes/FakeWindowServer.h"

namespace {

// Hovering lends the keyboard to the shelf and must give it back to the window that was active
// before, here 77. While the left button is down the loan is refused.
TEST_F(KivDropShelfKeysTest, hoveringTakesTheKeyboardButNotDuringADrag)
{
    auto& windows = Platform::current().installNew<WindowServer, FakeWindowServer>();
    windows.active = 77; // another application's window
    KivDropShelf* s = open(1);
    watcher->leftDown = true;
    s->hoverFocus(true);
    EXPECT_FALSE(s->window()->isKey()) << "a drag is on its way: the source keeps the keyboard";
    EXPECT_TRUE(s->window()->testAttribute(Qt::WA_ShowWithoutActivating));

    watcher->leftDown = false;
    s->hoverFocus(true);
    EXPECT_FALSE(s->window()->testAttribute(Qt::WA_ShowWithoutActivating)) << "the shelf may take the keyboard now";
    s->hoverFocus(false);
    EXPECT_TRUE(s->window()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(windows.activated, QList<quint64>{77}) << "the keyboard goes back to whoever had it";
}

} // namespace

#include "platform/fakes/FakeFileManager.h"
#include "shelf/KivDropConfirmDialog.h"
#include "ui/KivDropActionToast.h"

namespace {

// Files need a confirmation, plain text does not, and a mixed selection waits for the answer as a
// whole: cancelling keeps the text item too.
TEST_F(KivDropShelfKeysTest, deletingFilesAsksFirstAndTrashesOnlyWhenConfirmed)
{
    auto& files = Platform::current().installNew<FileManager, FakeFileManager>();
    const QString a = writeFile("a.txt", "a"), b = writeFile("b.txt", "b");
    KivDropShelf* s = controller->show(std::nullopt,
                                       {KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(a)}),
                                        KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(b)}), textItem("note")},
                                       std::nullopt, false);
    queue->runPending();
    select(s, {0, 2});
    ASSERT_TRUE(s->handleKey(key(KivDropKey::forwardDelete), false));
    ASSERT_TRUE(KivDropConfirmDialog::shared().current());
    // Two items are selected, but the title names one file, because the note does not go to the
    // Trash.
    EXPECT_EQ(KivDropConfirmDialog::shared().current()->title, QString::fromUtf8("Move \u201Ca.txt\u201D to the Trash?"));
    KivDropConfirmDialog::shared().cancel();
    EXPECT_EQ(s->items().size(), 3) << "cancelled: nothing changes";
    EXPECT_TRUE(files.trashed.isEmpty());

    s->handleKey(key(KivDropKey::forwardDelete), false);
    files.trashSucceeds = true;
    KivDropConfirmDialog::shared().confirm();
    // The Trash is worked off the main thread; its result comes back through the queue.
    ASSERT_TRUE(waitFor([&] {
        queue->runPending();
        return s->items().size() == 1;
    }));
    EXPECT_EQ(files.trashed, QStringList{a});
    EXPECT_EQ(s->items()[0].title(), "b.txt") << "the trashed file and the selected text left";
    EXPECT_TRUE(KivDropActionToast::shared().hasUndoAction()) << "its toast can put it back";

    files.trashSucceeds = false;
    // With nothing selected the key acts on what the shelf holds, here the remaining b.txt.
    s->setSelection({});
    s->handleKey(key(KivDropKey::deleteKey), false);
    KivDropConfirmDialog::shared().confirm();
    // The item count stays at 1 on failure and cannot signal the end of the work, so the wait is
    // for the toast.
    ASSERT_TRUE(waitFor([&] {
        queue->runPending();
        const auto shown = KivDropActionToast::shared().lastShown();
        return shown && shown->title == QStringLiteral("Nothing was moved to the Trash");
    }));
    EXPECT_EQ(s->items().size(), 1) << "a file that could not be trashed stays";
}

} // namespace
