/*
 * Checks the shelf's measures and its live view. The first tests call static functions for radius,
 * inset, border and card pose with plain numbers and need no window. The later ones open a shelf
 * through the controller, let queued work and time run, then feed in pointer positions or shelf
 * calls and read the view's getters.
 */
#include "ShelfFixture.h"

#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropControls.h"
#include "shelf/views/KivDropDragSource.h"
#include "shelf/views/KivDropShelfView.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
using Pose = KivDropStackPose::Pose;

namespace {

class KivDropShelfViewTest : public ShelfControllerFixture {
protected:
    // Opens a shelf holding `count` text notes and returns its view. The queue must run and a
    // second must pass before the window is searched. findChild gives null when there is no such
    // child, so a caller should check before using the result. Each call also points `shelf` at
    // the shelf it just opened.
    KivDropShelfView* open(int count)
    {
        QList<KivDropItem> items;
        for (int i = 0; i < count; ++i)
            items << KivDropItem::make(KivDropItem::Text{QString("note %1").arg(i)});
        shelf = controller->show(std::nullopt, items, std::nullopt, false);
        queue->runPending();
        advance(1);
        return shelf->window()->findChild<KivDropShelfView*>();
    }
    KivDropShelf* shelf = nullptr;
};

TEST(KivDropShelfViewMeasures, radiusInsetAndBorderFollowTheirSettings)
{
    // The rows fit a radius held between 16 and 120, and an inset of 6 plus 0.3 times that radius
    // but at least 14. Radius 60 gives 6 + 18 = 24 and 120 gives 42, while 16 would give 10.8 and
    // so reads 14.
    const std::tuple<double, double, double> radii[] = {{0, 16, 14}, {16, 16, 14}, {26.67, 26.67, 14.001}, {60, 60, 24}, {500, 120, 42}};
    for (const auto& [setting, radius, inset] : radii) {
        EXPECT_DOUBLE_EQ(KivDropShelfView::cornerRadiusFor(setting), radius) << setting;
        EXPECT_NEAR(KivDropShelfView::contentInsetFor(setting), inset, 1e-9) << setting;
    }
    // With the flag true the setting is held between 1.5 and 6. With it false even a setting of 9
    // leaves the border at 1.5.
    EXPECT_DOUBLE_EQ(KivDropShelfView::borderFor(0.5, true), 1.5);
    EXPECT_DOUBLE_EQ(KivDropShelfView::borderFor(9, true), 6);
    EXPECT_DOUBLE_EQ(KivDropShelfView::borderFor(9, false), 1.5);
}

TEST(KivDropShelfViewMeasures, cardsRestFlyAndSwipeByTheTable)
{
    const double s = 0.5;
    EXPECT_EQ(KivDropStackPose::pose(2, 3, s, false, false, 1, false, 0), Pose{}) << "the top card sits straight";
    // Card 0 of 3: depth 2, even index tilts left.
    const Pose under = KivDropStackPose::pose(0, 3, s, false, false, 1, false, 0);
    EXPECT_DOUBLE_EQ(under.rotation, -8);
    EXPECT_DOUBLE_EQ(under.x, -13 * s);
    EXPECT_DOUBLE_EQ(under.y, -4.4 * s);
    // The spread flag widens tilt and offset by 1.25: card 1 tilts 8.75 instead of 7 and moves 7.5
    // instead of 6. Its odd index tilts it right.
    const Pose spread = KivDropStackPose::pose(1, 3, s, true, false, 1, false, 0);
    EXPECT_DOUBLE_EQ(spread.rotation, 7 * 1.25);
    EXPECT_DOUBLE_EQ(spread.x, 12 * s * 1.25);
    // Card 1 of 20 lies 18 deep, where tilt and offset have reached their limits of 13 and 18 * s
    // = 9.
    const Pose deep = KivDropStackPose::pose(1, 20, s, false, false, 1, false, 0);
    EXPECT_DOUBLE_EQ(deep.rotation, 13);
    EXPECT_DOUBLE_EQ(deep.x, 18 * s);
    EXPECT_EQ(KivDropStackPose::pose(2, 3, s, false, true, -1, false, 0), (Pose{-13, -118 * s, -6 * s, 0.94}));
    const Pose swiped = KivDropStackPose::pose(2, 3, s, false, false, 1, true, 300);
    EXPECT_DOUBLE_EQ(swiped.rotation, 26);
    EXPECT_DOUBLE_EQ(swiped.x, 240 * s);
    EXPECT_DOUBLE_EQ(swiped.y, -6 * s) << "capped at 150";
    // The scale shows the cap too: a swipe of 300 counts as 150, so it loses 150 / 2500 = 0.06 and
    // ends at 0.94.
    EXPECT_DOUBLE_EQ(swiped.scale, 1 - 150.0 / 2500);
}

TEST_F(KivDropShelfViewTest, atMostEightCardsButADragCarriesEverything)
{
    KivDropShelfView* view = open(10);
    ASSERT_TRUE(view);
    const QList<KivDropItem> cards = view->shownCards();
    ASSERT_EQ(cards.size(), 8);
    // Ten items less eight cards leaves out stack positions 0 and 1, so the first card shown is
    // position 2.
    EXPECT_EQ(cards.first().id, shelf->stackOrder()[2].id) << "the last eight in stack order";
    EXPECT_TRUE(view->dragSource()->isVisibleTo(view));
    EXPECT_EQ(view->dragSource()->items().size(), 10);
    EXPECT_EQ(view->footerText(), "10 items");
    // The side slots keep the square centred (the window's sides are rounded to whole points).
    EXPECT_NEAR(view->squareRect().center().x(), QRectF(view->rect()).center().x(), 0.5);
    EXPECT_NEAR(view->squareRect().center().y(), QRectF(view->rect()).center().y(), 0.5);
}

TEST_F(KivDropShelfViewTest, anEmptyShelfHasNoDragSurfaceAndFlashesInTheFooter)
{
    KivDropShelfView* view = open(0);
    EXPECT_FALSE(view->dragSource()->isVisibleTo(view));
    EXPECT_EQ(view->footerText(), "");
    shelf->flash("Extract Audio doesn't work with this file type.");
    EXPECT_EQ(view->footerText(), "Extract Audio doesn't work with this file type.");
    shelf->add(KivDropItem::Text{"one"});
    // Four seconds let the flashed message run out, so the footer goes back to the count, in the
    // singular for one item.
    advance(4);
    EXPECT_EQ(view->footerText(), "1 item");
    EXPECT_TRUE(view->dragSource()->isVisibleTo(view));
}

TEST_F(KivDropShelfViewTest, hoveringTheSquareShowsTheBorderAndTheHeaderBandThePin)
{
    KivDropShelfView* view = open(2);
    EXPECT_DOUBLE_EQ(view->squareBorder(), 1.5);
    view->pointerAt(view->stackRect().center());
    EXPECT_TRUE(view->isHovering());
    EXPECT_TRUE(view->isStackHovering());
    EXPECT_DOUBLE_EQ(view->squareBorder(), 3);
    EXPECT_FALSE(view->showPin());
    // A point 20 below the middle of the square's top edge, which falls in the header band.
    view->pointerAt(view->squareRect().topLeft() + QPointF(view->squareRect().width() / 2, 20));
    EXPECT_TRUE(view->showPin());
    view->pointerAt(std::nullopt);
    // The waits add up to 0.7 and then 0.9 s, one on each side of the 0.8 s limit.
    advance(0.7);
    EXPECT_TRUE(view->showPin());
    advance(0.2);
    EXPECT_FALSE(view->showPin()) << "0.8 s after the pointer left";
    EXPECT_FALSE(view->isHovering());
}

TEST_F(KivDropShelfViewTest, theMoveAreaDocksAndTheTipsStopAfterFourShelves)
{
    KivDropShelfView* view = open(1);
    EXPECT_FALSE(view->moveHelp().isEmpty()) << "the first shelves explain moving";
    view->moveArea()->onDoubleClick();
    EXPECT_TRUE(shelf->docked());
    view->moveArea()->onDoubleClick();
    EXPECT_FALSE(shelf->docked());

    // Stored before the next shelf opens, so the new view is built with four shelves already seen.
    defaults().set("quavelinKivDropShelvesSeen", 4);
    KivDropShelfView* later = open(1);
    EXPECT_TRUE(later->moveHelp().isEmpty());
}

} // namespace
