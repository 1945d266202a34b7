/*
 * Drives the toast presenter through simulated time and checks what the panel shows, how opaque it
 * is and which callbacks run. Nothing fades or times out until a test calls queue->advance, so the
 * steps add up to exact moments on one timeline. Result, progress and hold toasts share one panel,
 * and root() is the view currently in it. After a replacement it still returns the old view until
 * the fade-out is over, so the tests advance about 0.2 s before they look at the new one. Haptics
 * and shelf notifications collect in the fixture, and the expected counts cover the whole test.
 */
#include "KivToastTestFixture.h"

#include "ui/KivTheme.h"
#include "ui/views/KivDropHoldToastRoot.h"
#include "ui/views/KivDropProgressToastRoot.h"
#include "ui/views/KivDropResultToastRoot.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
using Haptic = KivDropActionToast::Haptic;

namespace {

// Sets the kind to app, so the switch for shelf toasts does not apply to these results. A test
// about another kind must change or reset it.
KivToastResult result(const QString& title, std::function<void()> undo = {})
{
    KivToastResult r;
    r.title = title;
    r.detail = QStringLiteral("Details of ") + title;
    r.undo = std::move(undo);
    r.kind = KivToastKind::app;
    return r;
}

// Gives an empty string when the panel holds a progress or hold view, so a comparison with a title
// fails cleanly instead of dereferencing null.
QString shownTitle(KivToastRootView* root)
{
    auto* r = qobject_cast<KivDropResultToastRoot*>(root);
    return r ? r->content().title : QString();
}

} // namespace

class KivDropActionToastTest : public KivToastTest {};

TEST_F(KivDropActionToastTest, resultToastFadesInStaysItsDurationAndFadesOut)
{
    toast->show(result(QStringLiteral("Saved")));
    EXPECT_TRUE(toast->isPresenting());
    EXPECT_TRUE(visible());
    // The panel is already presented and visible at opacity 0. The fade-in needs time to advance.
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 0);
    EXPECT_EQ(toast->lastShown(), (KivDropActionToast::Shown{"success", "Saved", "Details of Saved"}));
    EXPECT_EQ(haptics, std::vector<Haptic>{Haptic::click});

    // Halfway through the fade-in the opacity is tested as a range, so the test does not depend on
    // the exact easing curve.
    queue->advance(0.18);
    EXPECT_GT(toast->panelAlpha(), 0.3);
    EXPECT_LT(toast->panelAlpha(), 0.7);
    queue->advance(0.2);
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);

    queue->advance(2.6); // 2.98 s
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    queue->advance(0.05); // fading since 3 s
    EXPECT_LT(toast->panelAlpha(), 1);
    EXPECT_TRUE(toast->isPresenting());
    // The shelves are told when the toast is gone, not when it starts to fade.
    EXPECT_EQ(shelvesChanged, 0);
    queue->advance(0.3); // 3.33 s, nearly through the 0.36 s
    EXPECT_TRUE(visible());
    // The total is now 3.38 s, just past the end of the fade at 3 + 0.36 = 3.36 s.
    queue->advance(0.05);
    EXPECT_FALSE(visible());
    EXPECT_FALSE(toast->isPresenting());
    EXPECT_EQ(shelvesChanged, 1);

    EXPECT_EQ(toast->lastCapsuleWidth(), root()->cardSize().width());
    // The scale follows a height of 875 on the built-in screen: 0.91 * 875 / 1080 is about 0.737.
    EXPECT_NEAR(toast->lastDisplayScale(), 0.91 * 875 / 1080, 1e-9);
}

TEST_F(KivDropActionToastTest, aNewToastFadesTheVisibleOneOutFirstAndOnlyItsOwnTimerCounts)
{
    toast->show(result(QStringLiteral("First")));
    queue->advance(0.1);
    toast->show(result(QStringLiteral("Second")));
    // The old toast has been fading for 0.17 s and is nearly transparent, yet its view is still in
    // the panel. The views are swapped between here and 0.2 s.
    queue->advance(0.17);
    EXPECT_EQ(shownTitle(root()), QStringLiteral("First"));
    EXPECT_LT(toast->panelAlpha(), 0.05);
    queue->advance(0.03);
    EXPECT_EQ(shownTitle(root()), QStringLiteral("Second"));

    // Full opacity here also shows that the second toast's 3 s start when it comes in. Counted
    // from the call at 0.1 s, it would be fading since 3.1 s.
    queue->advance(2.95); // 3.25 s: the first toast's timer has passed
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    // At 3.75 s the second toast is gone: it came in by 0.3 s, stayed 3 s and needed 0.36 s to
    // fade, which ends by 3.66 s.
    queue->advance(0.5);
    EXPECT_FALSE(visible());
    EXPECT_EQ(shelvesChanged, 1); // the replaced toast posts nothing for itself

    // Ordered out: the next toast comes in at once.
    toast->show(result(QStringLiteral("Third")));
    EXPECT_EQ(shownTitle(root()), QStringLiteral("Third"));
}

TEST_F(KivDropActionToastTest, resultProgressAndHoldToastsTakeTurnsInTheOnePanel)
{
    KivToastResult moved = result(QStringLiteral("Moved"), [] {});
    moved.reveal = QUrl::fromLocalFile(QStringLiteral("/tmp/out/a.png"));
    toast->show(moved);
    queue->advance(1);
    EXPECT_FALSE(root()->controlRect(QStringLiteral("Show in Finder")).isEmpty());
    // Kept to show later that a change of toast type swaps the view inside this widget and does
    // not create a second window.
    QWidget* panel = toast->panel();

    int cancelled = 0;
    toast->showProgress(QStringLiteral("Making ZIP…"), QStringLiteral("a.png"), std::nullopt, nullptr,
                        [&] { ++cancelled; }, QStringLiteral("Stop this. Nothing more is changed."));
    EXPECT_TRUE(qobject_cast<KivDropResultToastRoot*>(root())); // fading away first
    queue->advance(0.2);
    ASSERT_TRUE(qobject_cast<KivDropProgressToastRoot*>(root()));
    queue->advance(0.4);
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    click(root(), QStringLiteral("Cancel"));
    EXPECT_EQ(cancelled, 1);

    toast->showHold(QStringLiteral("Hold to delete"), QStringLiteral("2 items"), 2);
    // The progress state ends with the call itself, although the progress view is still fading out
    // in the panel.
    EXPECT_FALSE(toast->isShowingProgress());
    queue->advance(0.2);
    ASSERT_TRUE(qobject_cast<KivDropHoldToastRoot*>(root()));
    EXPECT_EQ(toast->panel(), panel);
    queue->advance(0.5);
    // A hold toast fades like a result toast: still visible after 0.35 s, gone after 0.4 s.
    toast->endHold();
    queue->advance(0.35);
    EXPECT_TRUE(visible());
    queue->advance(0.05);
    EXPECT_FALSE(visible());
    // Three toasts were shown, but the replaced ones notify nobody, so one notification is left
    // for the last.
    EXPECT_EQ(shelvesChanged, 1);
}

TEST_F(KivDropActionToastTest, switchedOffResultToastsLeaveNoTraceButEndProgress)
{
    set("quavelinToastsEnabled", false);
    KivToastResult storage = result(QStringLiteral("Cleaned"));
    storage.kind = KivToastKind::storage;
    toast->show(storage);
    EXPECT_FALSE(toast->isPresenting());
    EXPECT_FALSE(toast->lastShown());
    EXPECT_TRUE(haptics.empty());

    // The last argument lets progress show in spite of the switch. It is needed here to have a
    // progress toast that the suppressed result can end.
    toast->showProgress(QStringLiteral("Cleaning"), QStringLiteral("Caches"), 0.5, nullptr, {}, {}, true);
    queue->advance(0.5);
    toast->show(storage);
    // The result itself is suppressed, but its arrival still means the work is over. Without this
    // the progress toast would stay up, as it has no timer of its own.
    EXPECT_FALSE(toast->isShowingProgress());
    queue->advance(0.4);
    EXPECT_FALSE(visible());
    // lastShown still names the progress toast, because a suppressed result leaves no record.
    EXPECT_EQ(toast->lastShown()->kind, QStringLiteral("progress"));

    // Undo or an outcome always shows.
    storage.undo = [] {};
    toast->show(storage);
    EXPECT_EQ(toast->lastShown()->title, QStringLiteral("Cleaned"));
    // Clears the undo again, so that the outcome alone has to get the toast past the switch.
    storage.undo = {};
    storage.title = QStringLiteral("Deleted");
    storage.outcome = KivDropOutcome{{QStringLiteral("a.log")}, {}, QStringLiteral("was deleted"), {}};
    toast->show(storage);
    EXPECT_EQ(toast->lastShown()->title, QStringLiteral("Deleted"));
}

TEST_F(KivDropActionToastTest, aToastWithoutKindFollowsItsCallersFile)
{
    // This file's name begins with "KivDrop", so its toasts are shelf toasts.
    set("quavelinKivDropActionToasts", false);
    KivToastResult r = result(QStringLiteral("Shelf thing"));
    // result() has set a kind, and an explicit kind wins over the calling file's name. It must be
    // reset for the file name to count.
    r.kind.reset();
    toast->show(r);
    EXPECT_FALSE(toast->isPresenting());
    // The same call from the same file now shows, because the app kind is not governed by the
    // shelf switch.
    r.kind = KivToastKind::app;
    toast->show(r);
    EXPECT_TRUE(toast->isPresenting());
}

TEST_F(KivDropActionToastTest, hoveringHoldsTheToastAndLeavingGivesItOneMoreSecond)
{
    toast->show(result(QStringLiteral("Moved")));
    // Hovering has to begin before the 3 s are up; at 2.9 s the toast is still fully opaque.
    queue->advance(2.9);
    const QPointF centre = root()->cardRect().center();
    moveTo(root(), centre);
    EXPECT_TRUE(toast->isHovering());
    // Ten seconds in all, far beyond the normal 3 s, and not even a partial fade has begun.
    queue->advance(7.1);
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    leave(root());
    queue->advance(0.95);
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    // 1.4 s after leaving, the extra second and the 0.36 s fade are both over, as they end at 1.36
    // s.
    queue->advance(0.45);
    EXPECT_FALSE(visible());
}

TEST_F(KivDropActionToastTest, hoveringAHalfFadedToastBringsItBack)
{
    toast->show(result(QStringLiteral("Moved")));
    // The fade began at 3 s, so 0.18 s of its 0.36 s have passed and the opacity is about one
    // half.
    queue->advance(3.18);
    EXPECT_NEAR(toast->panelAlpha(), 0.5, 0.1);
    moveTo(root(), root()->cardRect().center());
    queue->advance(0.21);
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    // The pointer has not left, so the revived toast is held just like one that was hovered before
    // its fade.
    queue->advance(10);
    EXPECT_TRUE(visible());
}

TEST_F(KivDropActionToastTest, onlyTheCapsuleCountsAsHover)
{
    toast->show(result(QStringLiteral("Moved")));
    const QRectF card = root()->cardRect();
    moveTo(root(), card.topLeft() + QPointF(2, 2)); // the rounded corner's outside
    EXPECT_FALSE(toast->isHovering());
    // This point lies in the transparent room around the card. The panel is larger than the
    // capsule, so being inside the panel is not enough.
    moveTo(root(), QPointF(10, 10));
    EXPECT_FALSE(toast->isHovering());
    // Half a card height in from the left edge, at mid-height, is well inside the rounded end.
    moveTo(root(), QPointF(card.left() + card.height() / 2, card.center().y()));
    EXPECT_TRUE(toast->isHovering());
}

TEST_F(KivDropActionToastTest, undoRunsOnceAsTheToastFades)
{
    int undone = 0;
    toast->show(result(QStringLiteral("Trashed"), [&] {
        ++undone;
        // The presenter gives up its undo action before it runs it, so a callback that asks or
        // undoes again cannot start a second run.
        EXPECT_FALSE(toast->hasUndoAction());
    }));
    queue->advance(1);
    click(root(), QStringLiteral("Undo"));
    EXPECT_EQ(undone, 1);
    // The toast is still fading, so its button can be clicked again. Neither this click nor the
    // direct call may repeat the undo.
    click(root(), QStringLiteral("Undo"));
    toast->performUndo();
    EXPECT_EQ(undone, 1);
    queue->advance(0.4); // long before the 3 s were up
    EXPECT_FALSE(visible());
    EXPECT_EQ(shelvesChanged, 1);
}

TEST_F(KivDropActionToastTest, closeDropsTheUndoWithoutRunningIt)
{
    int undone = 0;
    toast->show(result(QStringLiteral("Trashed"), [&] { ++undone; }));
    click(root(), QStringLiteral("Close"));
    queue->advance(0.4);
    EXPECT_FALSE(visible());
    // Close has discarded the action, so a later undo request, for example from a shortcut, finds
    // nothing to run.
    toast->performUndo();
    EXPECT_EQ(undone, 0);
}

TEST_F(KivDropActionToastTest, buttonsOfAToastBeingReplacedDoNothing)
{
    int first = 0, second = 0;
    toast->show(result(QStringLiteral("First"), [&] { ++first; }));
    queue->advance(1);
    // A QPointer because the view belongs to the presenter and may be deleted at the swap. The
    // ASSERT below confirms it is still the current view before it is clicked.
    QPointer<KivToastRootView> old = root();
    toast->show(result(QStringLiteral("Second"), [&] { ++second; }));
    queue->advance(0.05); // the first one is still fading away
    ASSERT_EQ(root(), old.data());
    click(old, QStringLiteral("Undo"));
    moveTo(old, old->cardRect().center());
    // The sum covers both mistakes: running the undo of the toast that is leaving, and running the
    // new toast's undo through the old button.
    EXPECT_EQ(first + second, 0);
    EXPECT_FALSE(toast->isHovering());
    queue->advance(0.2);
    EXPECT_EQ(shownTitle(root()), QStringLiteral("Second"));
    click(root(), QStringLiteral("Undo"));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
}

TEST_F(KivDropActionToastTest, revealAndReceiptButtonsActThenFade)
{
    KivToastResult r = result(QStringLiteral("Converted"));
    r.reveal = QUrl::fromLocalFile(QStringLiteral("/tmp/out/photo.jpg"));
    bool receiptWhileShown = false;
    // The callback records the state at the moment it runs: the receipt must open while the toast
    // is fully opaque, before its fade begins.
    r.receipt = [&] { receiptWhileShown = toast->panelAlpha() == 1 && toast->isPresenting(); };
    toast->show(r);
    // Without an undo the toast offers neither Undo nor Close.
    EXPECT_TRUE(root()->controlRect(QStringLiteral("Undo")).isEmpty());
    EXPECT_TRUE(root()->controlRect(QStringLiteral("Close")).isEmpty());
    queue->advance(0.5);
    click(root(), QStringLiteral("Show in Finder"));
    EXPECT_EQ(revealed, QList<QUrl>{r.reveal});
    queue->advance(0.4);
    EXPECT_FALSE(visible());

    toast->show(r);
    queue->advance(0.5);
    click(root(), QStringLiteral("Receipt"));
    EXPECT_TRUE(receiptWhileShown);
    queue->advance(0.4);
    EXPECT_FALSE(visible());

    r.success = false;
    toast->show(r);
    // The view can be read at once because the previous toast has faded out completely. A failed
    // result hides the reveal button even though its URL is still set.
    EXPECT_TRUE(root()->controlRect(QStringLiteral("Show in Finder")).isEmpty());
    EXPECT_EQ(haptics.back(), Haptic::bump);
}

TEST_F(KivDropActionToastTest, showInFinderHandsTheFileToTheFileManager)
{
    KivDropActionToast own; // with the default hand-off
    KivToastResult r = result(QStringLiteral("Converted"));
    r.reveal = QUrl::fromLocalFile(QStringLiteral("/tmp/out/photo.jpg"));
    own.show(r);
    // No time has advanced since show(), so the button already works while the toast is fading in.
    click(own.currentRoot(), QStringLiteral("Show in Finder"));
    EXPECT_EQ(workspace->revealed, (QList<QList<QUrl>>{{QUrl::fromLocalFile(QStringLiteral("/tmp/out/photo.jpg"))}}));
}

TEST_F(KivDropActionToastTest, goldTintedSuccessTicks)
{
    KivToastResult r = result(QStringLiteral("Off"));
    r.tint = KivTheme::gold;
    toast->show(r);
    // The tint alone decides here, since both results are successful. The taps come with the
    // calls, so the second is recorded before its view has replaced the first.
    r.tint = KivTheme::blue;
    toast->show(r);
    EXPECT_EQ(haptics, (std::vector<Haptic>{Haptic::tick, Haptic::click}));
}

TEST_F(KivDropActionToastTest, progressUpdatesInPlaceUntilEnded)
{
    toast->showProgress(QStringLiteral("Making ZIP…"), QStringLiteral("shot.png"), 0.2, nullptr, {},
                        QStringLiteral("Stop this."));
    KivToastRootView* first = root();
    queue->advance(0.5);
    toast->showProgress(QStringLiteral("Making ZIP…"), QStringLiteral("shot-2.png"), 0.6);
    // The same view is still in the panel: the second call updates the model and does not fade the
    // toast out and in. That is also why there is just one tick.
    EXPECT_EQ(root(), first);
    EXPECT_EQ(toast->progressModel().fraction(), 0.6);
    EXPECT_EQ(toast->lastShown()->detail, QStringLiteral("shot-2.png"));
    EXPECT_EQ(haptics, std::vector<Haptic>{Haptic::tick});

    queue->advance(30); // progress never fades by itself
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    toast->endProgress();
    queue->advance(0.4);
    EXPECT_FALSE(visible());
    // Ending twice must be harmless: the second call brings no further shelf notification.
    toast->endProgress();
    queue->advance(0.4);
    EXPECT_EQ(shelvesChanged, 1);
}

TEST_F(KivDropActionToastTest, progressFollowsTheShelvesSwitchUnlessAlways)
{
    set("quavelinKivDropActionToasts", false);
    toast->showProgress(QStringLiteral("Sending"), QStringLiteral("3 files"), std::nullopt);
    EXPECT_FALSE(toast->isPresenting());
    // A suppressed call must not touch the model either, or its text could turn up in a later
    // toast.
    EXPECT_TRUE(toast->progressModel().title().isEmpty());
    toast->showProgress(QStringLiteral("Sending"), QStringLiteral("3 files"), std::nullopt, nullptr, {}, {}, true);
    EXPECT_TRUE(toast->isPresenting());
}

TEST_F(KivDropActionToastTest, aResultToastEndsTheProgressToastsTurn)
{
    toast->showProgress(QStringLiteral("Zipping"), QStringLiteral("a"), 0.1);
    toast->show(result(QStringLiteral("Zipped")));
    queue->advance(0.5);
    toast->endProgress(); // the result toast is not ended by it
    // 1.5 s after the call the result is well within its 3 s, so a drop in opacity could come only
    // from endProgress().
    queue->advance(1);
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    EXPECT_EQ(shownTitle(root()), QStringLiteral("Zipped"));
}

TEST_F(KivDropActionToastTest, dismissLetsALaterProgressToastShow)
{
    toast->showProgress(QStringLiteral("Zipping"), QStringLiteral("a"), 0.1);
    queue->advance(0.5);
    // dismiss() has to end the progress state as well as hide the panel. Otherwise the next
    // showProgress() could pass for an in-place update of a toast that is gone.
    toast->dismiss();
    queue->advance(0.4);
    EXPECT_FALSE(visible());
    toast->showProgress(QStringLiteral("Zipping"), QStringLiteral("b"), 0.5);
    queue->advance(0.4);
    EXPECT_TRUE(visible());
    EXPECT_DOUBLE_EQ(toast->panelAlpha(), 1);
    toast->endProgress();
    queue->advance(0.4);
    EXPECT_FALSE(visible());
}

TEST_F(KivDropActionToastTest, holdTicksEveryHalfSecondAndFirmerAtTheEnd)
{
    set("quavelinToastsEnabled", false); // holds ignore the switches
    toast->show(result(QStringLiteral("Trashed"), [] {}));
    toast->showHold(QStringLiteral("Hold to delete"), QStringLiteral("3 items"), 2);
    // Starting a hold drops the earlier toast's undo at once, not when the views are swapped.
    EXPECT_FALSE(toast->hasUndoAction());
    // showHold() taps once itself. Clearing here leaves just the taps that come later, at 0.5 s
    // and 1 s.
    haptics.clear();
    queue->advance(0.5);
    EXPECT_EQ(haptics, std::vector<Haptic>{Haptic::tick});
    queue->advance(0.5);
    EXPECT_EQ(haptics, (std::vector<Haptic>{Haptic::tick, Haptic::click}));
    queue->advance(0.2);
    toast->endHold();
    // The 2 s hold would have tapped again at 1.5 s. Ending it at 1.2 s cancels that tap.
    queue->advance(2);
    EXPECT_EQ(haptics, (std::vector<Haptic>{Haptic::tick, Haptic::click}));
    EXPECT_FALSE(visible());

    // The lists include the tap at the start. For 2 s the taps come at 0, 0.5, 1 and 1.5 s, and
    // those with 1 s or less to go are clicks. For 0.6 s the one at 0.5 s is left out, being just
    // 0.1 s before the end, while at 0.61 s it stays.
    const struct {
        double seconds;
        std::vector<Haptic> ticks;
    } cases[] = {
        {2, {Haptic::tick, Haptic::tick, Haptic::click, Haptic::click}},
        {0.6, {Haptic::tick}},
        {0.61, {Haptic::tick, Haptic::click}},
        {3, {Haptic::tick, Haptic::tick, Haptic::tick, Haptic::tick, Haptic::click, Haptic::click}},
    };
    for (const auto& c : cases) {
        haptics.clear();
        toast->showHold(QStringLiteral("Hold"), {}, c.seconds);
        queue->advance(c.seconds + 5);
        EXPECT_EQ(haptics, c.ticks) << c.seconds;
        EXPECT_TRUE(visible()) << "a hold toast waits to be ended";
    }
}

TEST_F(KivDropActionToastTest, toastsGoToTheChosenScreensBottomCentre)
{
    // Pointer on the built-in screen: its visible frame starts at y 0.
    toast->show(result(QStringLiteral("Here")));
    // The card's centre is at x 400 in the panel, so 320 puts it at 720, the middle of a 1440-wide
    // screen. Screen frames count y upwards and Qt downwards, hence the subtraction from the
    // screen height of 900.
    EXPECT_EQ(toast->panel()->pos(), QPoint(320, 900 - 28 - 260));
    EXPECT_NEAR(root()->displayScale(), 0.91 * 875 / 1080, 1e-9);

    // A point on the external display, whose visible frame starts at y 40.
    KivToastResult there = result(QStringLiteral("There"));
    there.screenPoint = QPointF(2000, 500);
    toast->show(there);
    queue->advance(0.5);
    // The external screen starts at x 1440 and its centre is 1280 further on. Its frame begins 40
    // higher, so 28 becomes 68 and y is 900 - 68 - 260 = 572.
    EXPECT_EQ(toast->panel()->pos(), QPoint(1440 + 1280 - 400, 900 - 68 - 260));
    EXPECT_DOUBLE_EQ(root()->displayScale(), 0.82);

    // A window on the external display wins over the pointer.
    QWidget shelf(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    shelf.setGeometry(2000, 0, 200, 200); // Qt coordinates: the external screen's top
    shelf.show();
    toast->showProgress(QStringLiteral("Near"), {}, std::nullopt, &shelf);
    queue->advance(0.5);
    EXPECT_EQ(toast->panel()->pos(), QPoint(2320, 572));
    EXPECT_DOUBLE_EQ(root()->displayScale(), 0.82);
}

TEST_F(KivDropActionToastTest, displayScaleFollowsTheScreensHeight)
{
    // The scale is 0.91 * height / 1080 between two limits. The upper one is 0.91 on a built-in
    // screen and 0.82 on an external one; the lower one is 0.7098. A height of 700 would give 0.59
    // and is raised to it, while 900 gives 0.758 on either.
    const struct {
        double height;
        bool builtIn;
        double scale;
    } cases[] = {
        {1080, true, 0.91}, {1600, true, 0.91}, {900, true, 0.91 * 900 / 1080}, {700, true, 0.7098},
        {1440, false, 0.82}, {900, false, 0.91 * 900 / 1080}, {600, false, 0.7098},
    };
    for (const auto& c : cases) {
        ScreenInfo s = FakeScreens::make(QStringLiteral("s"), QRectF(0, 0, 1920, c.height));
        s.builtIn = c.builtIn;
        screens->setScreens({s});
        EXPECT_NEAR(KivDropActionToast::displayScale(nullptr, std::nullopt), c.scale, 1e-9) << c.height;
    }
    // With no screen and no main index there is nothing to measure. The scale falls back to 0.91,
    // and show() must still present.
    screens->setScreens({});
    screens->setMainIndex(-1);
    EXPECT_DOUBLE_EQ(KivDropActionToast::displayScale(nullptr, std::nullopt), 0.91);
    toast->show(result(QStringLiteral("Nowhere")));
    EXPECT_TRUE(toast->isPresenting());
}
