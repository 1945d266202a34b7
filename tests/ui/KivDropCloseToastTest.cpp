/*
 * Checks the toasts that report a closed shelf, an undoable shelf change or a tool switched on or
 * off. They all end up in the presenter the fixture watches as toast, so timing, fading and panel
 * position behave as for other results. The tests look at the wording, the choice of screen, the
 * switches that apply and how often an undo may run. Simulated time moves only through
 * queue->advance.
 */
#include "KivToastTestFixture.h"

#include "ui/KivDropCloseToast.h"
#include "ui/KivTheme.h"
#include "ui/views/KivDropResultToastRoot.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
using Haptic = KivDropActionToast::Haptic;

namespace {

// Returns a reference into the view, valid as long as that view is in the panel. The static
// fallback keeps the reference valid when the view has another type. EXPECT is used because ASSERT
// cannot return from a function with a result.
const KivDropResultToastRoot::Content& shown(KivToastRootView* root)
{
    auto* r = qobject_cast<KivDropResultToastRoot*>(root);
    EXPECT_TRUE(r);
    static const KivDropResultToastRoot::Content none;
    return r ? r->content() : none;
}

} // namespace

class KivDropCloseToastTest : public KivToastTest {
protected:
    // The shared instance outlives a single test, so a reference is enough and nothing here
    // deletes it.
    KivDropCloseToast& close = KivDropCloseToast::shared();
};

TEST_F(KivDropCloseToastTest, closedShelfDetailCountsItsItems)
{
    EXPECT_EQ(KivDropCloseToast::closedDetail(1), QStringLiteral("1 item was on it. Reopen Shelf brings it back where it was."));
    EXPECT_EQ(KivDropCloseToast::closedDetail(3), QStringLiteral("3 items were on it. Reopen Shelf brings it back where it was."));
    // Zero takes the plural, so the singular wording is for exactly one item.
    EXPECT_EQ(KivDropCloseToast::closedDetail(0), QStringLiteral("0 items were on it. Reopen Shelf brings it back where it was."));
}

TEST_F(KivDropCloseToastTest, closedShelfToastShowsWhereTheShelfStoodEvenWithToastsOff)
{
    set("quavelinToastsEnabled", false);
    int reopened = 0;
    // Confirms that no toast is left on the shared instance before the first one is shown.
    EXPECT_FALSE(close.isShowingToast());
    close.show(KivDropClosedShelf{2, 2500, 900}, [&] { ++reopened; });
    EXPECT_TRUE(close.isShowingToast());
    EXPECT_EQ(toast->lastShown()->title, QStringLiteral("Shelf closed"));
    const auto& c = shown(root());
    EXPECT_EQ(c.detail, KivDropCloseToast::closedDetail(2));
    EXPECT_EQ(c.icon, QStringLiteral("square.stack.3d.up.fill"));
    EXPECT_EQ(c.undoTitle, QStringLiteral("Reopen Shelf"));
    EXPECT_EQ(c.undoHelp, QStringLiteral("Bring the shelf back with all its items, where it was."));
    EXPECT_EQ(haptics, std::vector<Haptic>{Haptic::click});
    // (2600, 1000) lies on the external screen, while the pointer is on the built-in one.
    EXPECT_EQ(toast->panel()->pos(), QPoint(2320, 572));

    queue->advance(1);
    // The control keeps the name Undo, whatever title the button displays. Here the visible title
    // is Reopen Shelf.
    click(root(), QStringLiteral("Undo"));
    click(root(), QStringLiteral("Undo")); // again, during the fade
    EXPECT_EQ(reopened, 1);
    queue->advance(0.4);
    EXPECT_FALSE(close.isShowingToast());
    // The fade that follows the undo notifies the shelves once. The second click adds nothing.
    EXPECT_EQ(shelvesChanged, 1);
}

TEST_F(KivDropCloseToastTest, dismissTellsAtOnceAndAgainWhenFaded)
{
    int reopened = 0;
    close.show(KivDropClosedShelf{1, 100, 100}, [&] { ++reopened; });
    queue->advance(1);
    close.dismiss();
    // dismiss() notifies at once, while the toast is still on screen, and the finished fade
    // notifies again. Listeners must therefore cope with two notifications for one toast.
    EXPECT_EQ(shelvesChanged, 1);
    EXPECT_TRUE(close.isShowingToast());
    queue->advance(0.4);
    EXPECT_EQ(shelvesChanged, 2);
    EXPECT_FALSE(close.isShowingToast());
    // The reopen action stays with the presenter.
    close.performUndo();
    // Unlike the Close button, dismiss() keeps the reopen action, so it can still run after the
    // toast has gone. The first call uses it up and this one does nothing.
    close.performUndo();
    EXPECT_EQ(reopened, 1);
}

TEST_F(KivDropCloseToastTest, undoableShelfResultsAlwaysShowWithTheirOwnUndo)
{
    set("quavelinKivDropActionToasts", false);
    int restored = 0;
    // The undo is what gets this past the switched-off shelf toasts. The point (100, 100) lies on
    // the built-in screen and decides where the panel goes.
    close.showUndoable(QStringLiteral("Renamed 4 files"), QStringLiteral("Numbered by date."),
                       QStringLiteral("character.textbox"), QStringLiteral("Restore Names"),
                       QStringLiteral("Give the files their old names again."), QPointF(100, 100), [&] { ++restored; });
    const auto& c = shown(root());
    EXPECT_EQ(c.undoTitle, QStringLiteral("Restore Names"));
    // The caller passes no icon for the button, so this one is the default.
    EXPECT_EQ(c.undoIcon, QStringLiteral("arrow.uturn.backward"));
    EXPECT_EQ(toast->panel()->pos(), QPoint(320, 612));
    // Called directly instead of through the button, and still limited to one run.
    close.performUndo();
    close.performUndo();
    EXPECT_EQ(restored, 1);
}

TEST_F(KivDropCloseToastTest, toolToastsSayOnOrOffUnderTheirSwitch)
{
    KivToast::tinkrel(QStringLiteral("KivWindows"), true, QStringLiteral("macwindow"));
    EXPECT_EQ(toast->lastShown()->title, QStringLiteral("KivWindows is on"));
    EXPECT_EQ(shown(root()).detail, QStringLiteral("You can turn it off any time on the Tinkrels page."));
    EXPECT_EQ(qobject_cast<KivDropResultToastRoot*>(root())->accent(), KivTheme::green);
    // These toasts carry no undo, so they have no buttons and, unlike the shelf toasts above, obey
    // the switches.
    EXPECT_TRUE(root()->controls().isEmpty());

    KivToast::tinkrel(QStringLiteral("KivWindows"), false, QStringLiteral("macwindow"));
    // The first toast is still visible and has to fade out before root() shows the second.
    queue->advance(0.5);
    EXPECT_EQ(toast->lastShown()->title, QStringLiteral("KivWindows is off"));
    EXPECT_EQ(shown(root()).detail, QStringLiteral("Its settings are saved for when you turn it back on."));
    EXPECT_EQ(shown(root()).icon, QStringLiteral("macwindow"));
    EXPECT_EQ(qobject_cast<KivDropResultToastRoot*>(root())->accent(), KivTheme::gold);
    // Switching on has a green accent and clicks; switching off has a gold accent and ticks.
    EXPECT_EQ(haptics, (std::vector<Haptic>{Haptic::click, Haptic::tick}));

    // Lets the previous toast disappear, so that isPresenting() below can be true only because of
    // a new one.
    queue->advance(5);
    set("quavelinToasts_tinkrels", false);
    KivToast::tinkrel(QStringLiteral("KivSelect"), true, QStringLiteral("character.cursor.ibeam"));
    EXPECT_FALSE(toast->isPresenting());
    set("quavelinToasts_tinkrels", true);
    set("quavelinToastsEnabled", false);
    KivToast::tinkrel(QStringLiteral("KivSelect"), false, QStringLiteral("character.cursor.ibeam"));
    // The tools switch is on again here, so the general switch alone must be enough to suppress
    // the toast.
    EXPECT_FALSE(toast->isPresenting());
}
