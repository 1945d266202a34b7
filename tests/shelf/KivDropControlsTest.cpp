/*
 * Exercises the shelf's small controls one at a time: tap areas, the remove button, the area that
 * moves the panel, list entrances and frosted glass. Pointer input comes in as Qt mouse events or
 * through a control's own callbacks and press, drag and release methods. Animated values are read
 * only after advance() has moved time on, so those expectations depend on the time steps before
 * them.
 */
#include "ShelfFixture.h"

#include "shelf/KivDropPanel.h"
#include "shelf/views/KivDropControls.h"
#include "shelf/views/KivDropFrostedGlass.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
namespace G = KivDropFrostedGlass;

namespace {

class KivDropControlsTest : public ShelfFixture {};

TEST_F(KivDropControlsTest, aTapFiresOnlyWhenReleasedInside)
{
    QWidget host;
    host.resize(100, 100);
    KivDropTapArea tap(&host);
    tap.setGeometry(10, 10, 40, 40);
    int fired = 0;
    QList<bool> presses;
    tap.action = [&] { ++fired; };
    tap.onPress = [&](bool on) { presses << on; };
    host.show();

    QTest::mousePress(&tap, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&tap, QPoint(60, 60));
    QTest::mouseRelease(&tap, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(fired, 0) << "dragged off and released outside";
    QTest::mousePress(&tap, Qt::LeftButton, {}, QPoint(20, 20));
    // Local coordinates run from 0 to 40, so (60, 60) is outside and (5, 5) inside. A move during
    // a drag has no changing button but lists the left one as held.
    QMouseEvent out(QEvent::MouseMove, QPointF(60, 60), tap.mapToGlobal(QPointF(60, 60)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&tap, &out);
    QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), tap.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&tap, &back);
    QTest::mouseRelease(&tap, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(fired, 1) << "dragged off and back in";
    // Each gesture reports one true and one false; leaving and coming back with the button held
    // adds no further pair.
    EXPECT_EQ(presses, (QList<bool>{true, false, true, false}));
}

TEST_F(KivDropControlsTest, theRemoveButtonGrowsOnHoverAndShrinksWhenPressed)
{
    int removed = 0;
    KivDropRemoveButton button(20, "Remove this item.", [&] { ++removed; });
    EXPECT_EQ(button.size(), QSize(32, 32));
    EXPECT_EQ(button.accessibleName(), "Remove from shelf");
    button.tapArea()->onHover(true);
    advance(1);
    EXPECT_DOUBLE_EQ(button.scale(), 1.12);
    button.tapArea()->onPress(true);
    advance(1);
    // Hover is still on, so 0.9 shows that a press replaces the hover scale; multiplying both
    // would give 1.12 × 0.9 = 1.008.
    EXPECT_DOUBLE_EQ(button.scale(), 0.9);
    button.tapArea()->onPress(false);
    button.tapArea()->onHover(false);
    advance(1);
    EXPECT_DOUBLE_EQ(button.scale(), 1);
    button.tapArea()->action();
    EXPECT_EQ(removed, 1);
}

TEST_F(KivDropControlsTest, theMoveAreaMovesTheWindowOnlyPastThreePoints)
{
    KivDropPanel panel(nullptr);
    panel.setFrame(QRectF(100, 100, 400, 300));
    KivDropMoveArea area(&panel);
    area.setGeometry(0, 0, 400, 300);
    QStringList told;
    area.onDragStart = [&] { told << "start"; };
    area.onDragEnd = [&] { told << "end"; };
    area.onMoved = [&] { told << "moved"; };

    area.pressAt({300, 200});
    area.dragTo({302.9, 200});
    area.release();
    EXPECT_EQ(panel.frame().topLeft(), QPointF(100, 100));
    EXPECT_TRUE(told.isEmpty());

    // Grabbed at its right edge, the right edge stays under the pointer.
    area.pressAt({500, 250});
    area.dragTo({520, 250});
    area.dragTo({700, 150});
    // The points spent passing the limit count too: the pointer's 500 to 700 moves the right edge
    // by the full 200, and 250 to 150 lifts the top from 100 to 0.
    EXPECT_EQ(panel.frame().right(), 700);
    EXPECT_EQ(panel.frame().top(), 100 - 100);
    area.release();
    EXPECT_EQ(told, (QStringList{"start", "end", "moved"}));

    KivDropPanel flat(nullptr);
    // With no width or height, a grab position taken as a share of the size would divide by zero;
    // x must stay finite.
    flat.setFrame(QRectF(0, 0, 0, 0));
    KivDropMoveArea none(&flat);
    none.pressAt({10, 10});
    none.dragTo({50, 50});
    EXPECT_TRUE(std::isfinite(flat.frame().x()));
}

TEST_F(KivDropControlsTest, popInsWaitLongerFurtherDownTheList)
{
    EXPECT_DOUBLE_EQ(KivDropPopIn::delay(0), 0.08);
    // The delay stops growing at row 12: 0.08 to 0.62 is 0.54 seconds over twelve rows, 0.045 a
    // row on average.
    EXPECT_DOUBLE_EQ(KivDropPopIn::delay(20), KivDropPopIn::delay(12));
    EXPECT_NEAR(KivDropPopIn::delay(12), 0.62, 1e-12);

    KivDropPopIn pop;
    pop.setShown(true, 3);
    advance(KivDropPopIn::delay(3) - 0.01);
    EXPECT_DOUBLE_EQ(pop.opacity(), 0);
    EXPECT_DOUBLE_EQ(pop.scale(), 0.3);
    // The last 0.01 of the delay, 0.42 for the entrance and 0.05 to spare.
    advance(0.01 + 0.42 + 0.05);
    EXPECT_DOUBLE_EQ(pop.opacity(), 1);
    EXPECT_DOUBLE_EQ(pop.scale(), 1);
    pop.setShown(false, 3);
    advance(0.32 + 0.05);
    EXPECT_DOUBLE_EQ(pop.opacity(), 0) << "leaving has no delay";
}

TEST_F(KivDropControlsTest, glassCornersStayWithinHalfTheShorterSide)
{
    EXPECT_DOUBLE_EQ(G::cornerRadius(G::rounded(40), {60, 30}), 15);
    EXPECT_DOUBLE_EQ(G::cornerRadius(G::circle(), {100, 40}), 20);
    EXPECT_DOUBLE_EQ(G::cornerRadius(G::roundedLeading(12), {200, 80}), 12);
    const QPainterPath leading = G::shape(G::roundedLeading(12), {200, 80});
    // A rounded corner of radius 12 has its centre at (12, 12), about 16.3 from (0.5, 0.5), so
    // that point is cut off.
    EXPECT_TRUE(leading.contains(QPointF(199.5, 0.5))) << "right corners square";
    EXPECT_FALSE(leading.contains(QPointF(0.5, 0.5))) << "left corners round";
    const QPainterPath trailing = G::shape(G::roundedTrailing(12), {200, 80});
    EXPECT_TRUE(trailing.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(trailing.contains(QPointF(199.5, 79.5)));
}

TEST_F(KivDropControlsTest, theBlurRadiusFollowsTheSettingAndEveryNewSize)
{
    KivDropGlassView glass(G::rounded(20));
    glass.show();
    EXPECT_DOUBLE_EQ(glass.appliedRadius(), 14);
    defaults().set(G::blurKey, 0);
    EXPECT_DOUBLE_EQ(glass.appliedRadius(), 0);
    const int before = glass.applications();
    glass.resize(100, 50);
    // Asking for the size the view already has must not apply the blur again.
    glass.resize(100, 50);
    EXPECT_EQ(glass.applications(), before + 1) << "once per new size";
    glass.resize(120, 50);
    EXPECT_EQ(glass.applications(), before + 2);
}

} // namespace
