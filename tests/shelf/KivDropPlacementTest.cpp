/*
 * Checks the arithmetic that places shelf windows: scale, window size, start corner, stepping
 * aside, clamping and the choice of screen. Coordinates have y growing upwards, so a smaller y is
 * lower on the screen and QRectF::top() is the lower edge. A window is larger than the square
 * drawn in it. At scale 1 the square is 304 wide with a margin of 116 at the left and right and 36
 * above and below, and most rules hold for the square while the results are window origins. The
 * expected numbers follow from these sizes.
 */
#include "shelf/KivDropPlacement.h"

#include <gtest/gtest.h>

using namespace quavelin;
namespace P = KivDropPlacement;

namespace {
// The usable part of a 1440 wide screen: it starts 25 points above the bottom and ends at y = 25 +
// 850 = 875.
const QRectF visible(0, 25, 1440, 850);
void expectPoint(QPointF actual, double x, double y, const char* what)
{
    EXPECT_NEAR(actual.x(), x, 1e-6) << what;
    EXPECT_NEAR(actual.y(), y, 1e-6) << what;
}
} // namespace

TEST(KivDropPlacement, displayScaleAndWindowSize)
{
    // The scale is 0.91 × height / 1080, held between 0.78 × 0.91 = 0.7098 and 0.91, or 0.82 on an
    // external display. A height of 864 gives 0.91 × 0.8 = 0.728. The window is 536 × 376 times
    // the scale, rounded to whole points: at 0.91 that is 487.76 × 342.16, so 488 × 342.
    const struct {
        double height;
        bool builtIn;
        double scale;
        double w, h;
    } cases[] = {
        {800, true, 0.7098, 380, 267}, {864, true, 0.728, 390, 274}, {1080, true, 0.91, 488, 342},
        {1400, true, 0.91, 488, 342},  {1080, false, 0.82, 440, 308}, {800, false, 0.7098, 380, 267},
    };
    for (const auto& c : cases) {
        const double s = P::displayScale(QRectF(0, 0, 1920, c.height), c.builtIn);
        EXPECT_NEAR(s, c.scale, 1e-9) << c.height << " " << c.builtIn;
        EXPECT_EQ(P::windowSize(s), QSizeF(c.w, c.h)) << c.height;
    }
    ScreenInfo unknown;
    unknown.visibleFrame = QRectF(0, 0, 1920, 1080);
    EXPECT_NEAR(P::displayScale(unknown), 0.91, 1e-9); // an unknown display counts as built in
}

TEST(KivDropPlacement, defaultOriginsKeepTheSquare14PointsIn)
{
    // For topRight the square's right edge is at 1440 - 14 = 1426. The window starts (116 + 304) ×
    // 0.91 = 382.2 further left, at 1043.8. In height, 875 - 14 - (36 + 304) × 0.91 = 551.6. At
    // the left, 14 - 105.56 = -91.56: the margin may leave the screen. "cursor" has no fixed place
    // here and lands where topRight does, as an unknown name does.
    const struct {
        const char* location;
        double x, y;
    } cases[] = {{"topRight", 1043.8, 551.6},  {"topLeft", -91.56, 551.6}, {"bottomRight", 1043.8, 6.24},
                 {"bottomLeft", -91.56, 6.24}, {"center", 476.12, 278.92}, {"cursor", 1043.8, 551.6},
                 {"nonsense", 1043.8, 551.6}};
    for (const auto& c : cases)
        expectPoint(P::defaultOrigin(visible, P::locationFrom(QString::fromLatin1(c.location)), 0.91), c.x, c.y, c.location);
}

TEST(KivDropPlacement, overlapStepsDownThenTowardsTheMiddle)
{
    const double s = 0.91;
    const QPointF first = P::defaultOrigin(visible, P::Location::topRight, s);
    // A taken area is a shelf's square grown by 12 points on each side, not its whole window.
    const QRectF taken = P::squareFrame(QRectF(first, P::windowSize(s)), s).adjusted(-12, -12, 12, 12);
    const QPointF second = P::avoidOverlap(first, visible, s, {taken});
    // One step is (304 + 20) × 0.91 = 294.84, which leaves 18.2 points between the squares and so
    // clears the 12 kept around the first.
    expectPoint(second, first.x(), first.y() - 294.84, "one step down");

    // Two shelves down the right edge: the third has no room below and moves left.
    const QRectF below = P::squareFrame(QRectF(second, P::windowSize(s)), s).adjusted(-12, -12, 12, 12);
    const QPointF third = P::avoidOverlap(first, visible, s, {taken, below});
    // A second step down would put the square's lower edge at 289.52 - 294.84 = -5.32, below the
    // usable 25. The step sideways is (304 + 100) × 0.91 = 367.64.
    expectPoint(third, first.x() - 367.64, first.y(), "sideways, back at the first height");
    EXPECT_EQ(P::avoidOverlap(first, visible, s, {}), first);
}

TEST(KivDropPlacement, pointerPlacementKeepsTheSquareInside)
{
    const double s = 0.91;
    const QSizeF size = P::windowSize(s);
    const QPointF mid = P::pointerOrigin(QPointF(700, 450), visible, size, s);
    const QRectF sq = P::squareFrame(QRectF(mid, size), s);
    // The square begins 6 points to the right of the pointer, at 700 + 6, and the window is
    // centred on the pointer's height.
    EXPECT_NEAR(sq.left(), 706, 1e-9);
    EXPECT_NEAR(mid.y(), 450 - size.height() / 2, 1e-9);

    // At the right edge the window's margin stands out, the square stays 4 points in.
    const QPointF edge = P::pointerOrigin(QPointF(1439, 450), visible, size, s);
    const QRectF edgeSquare = P::squareFrame(QRectF(edge, size), s);
    EXPECT_NEAR(edgeSquare.right(), 1440 - 4, 0.5);
    EXPECT_GT(edge.x() + size.width(), 1440);
    // The margin is 116 × 0.91 = 105.56 wide and the square stays 4 points in, so about 101.56
    // stand out. The half point allows for the rounded window size.
    EXPECT_LE(edge.x() + size.width() - 1440, 116 * s - 4 + 0.5);
}

TEST(KivDropPlacement, sideButtonsFollowThePositionWithABand)
{
    const double s = 0.91, side = 304 * s;
    // A square whose centre lies at the given fraction of the screen's width.
    auto squareAt = [&](double fraction) { return QRectF(1440 * fraction - side / 2, 300, side, side); };
    // The last argument is the side in use now. In the middle it is kept, so the buttons don't
    // flicker while a shelf is dragged across; at 0.61 and 0.39 the position decides against it.
    EXPECT_FALSE(P::sideOnLeft(squareAt(0.5), visible, s, false));
    EXPECT_TRUE(P::sideOnLeft(squareAt(0.5), visible, s, true));
    EXPECT_TRUE(P::sideOnLeft(squareAt(0.61), visible, s, false));
    EXPECT_FALSE(P::sideOnLeft(squareAt(0.39), visible, s, true));
    // No room on the right: left, whatever the band says; no room on the left: right.
    EXPECT_TRUE(P::sideOnLeft(QRectF(1440 - side - 10, 300, side, side), visible, s, false, false));
    EXPECT_FALSE(P::sideOnLeft(QRectF(10, 300, side, side), visible, s, true, true));
}

TEST(KivDropPlacement, bringingIntoACornerAndClamping)
{
    const double s = 0.91;
    // The point lies 1 point in from the lower left corner of the usable area. The square is held
    // 4 points inside it: x = 4 and y = 25 + 4 = 29.
    const QPointF o = P::bringOrigin(QPointF(1, 26), visible, s);
    const QRectF sq = P::squareFrame(QRectF(o, P::windowSize(s)), s);
    EXPECT_NEAR(sq.left(), 4, 1e-9);
    EXPECT_NEAR(sq.top(), 29, 1e-9);
    const QSizeF size = P::windowSize(s);
    // Here the window itself counts, and it may stand out by 30 points: x stops at -30 and y at
    // 875 - 342 + 30 = 563.
    expectPoint(P::clampedOrigin(QPointF(-500, 5000), size, visible), -30, 875 - size.height() + 30, "clamped");
}

TEST(KivDropPlacement, theScreenHoldingAnOriginIsTheOneOverlappingMost)
{
    ScreenInfo left, right;
    left.name = QStringLiteral("L");
    left.frame = left.visibleFrame = QRectF(0, 0, 1280, 1024);
    right.name = QStringLiteral("R");
    right.frame = right.visibleFrame = QRectF(1280, 0, 1280, 1024);
    // A width of 300 points is measured from the origin: 1100 to 1400 has 180 on L and 120 on R.
    // From 1200 it is 80 against 220, so R wins.
    EXPECT_EQ(P::screenHolding(QPointF(1100, 100), {left, right})->name, QStringLiteral("L"));
    EXPECT_EQ(P::screenHolding(QPointF(1200, 100), {left, right})->name, QStringLiteral("R"));
    EXPECT_FALSE(P::screenHolding(QPointF(5000, 5000), {left, right}));
    // x = 1280 is the border of both screens and belongs to the right one, so a point on it has
    // one owner.
    EXPECT_EQ(P::screenContaining(QPointF(1280, 10), {left, right})->name, QStringLiteral("R"));
}

namespace {
ScreenInfo screen(const char* name, QRectF frame, QRectF visible)
{
    ScreenInfo s;
    s.name = QString::fromLatin1(name);
    s.frame = frame;
    s.visibleFrame = visible;
    return s;
}
} // namespace

TEST(KivDropPlacement, screenEdgesAndTheOriginTenPointsBeforeABorder)
{
    const ScreenInfo a = screen("A", QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800));
    const ScreenInfo b = screen("B", QRectF(1280, 0, 1280, 800), QRectF(1280, 0, 1280, 800));
    // y grows upwards, so 800 is the top edge. Counting one edge and not the opposite one gives a
    // shared border a single screen.
    EXPECT_EQ(P::screenContaining(QPointF(100, 800), {a})->name, "A") << "the top edge belongs";
    EXPECT_FALSE(P::screenContaining(QPointF(100, 0), {a})) << "the bottom edge does not";
    EXPECT_EQ(P::screenContaining(QPointF(0, 10), {a})->name, "A") << "the left edge belongs";
    EXPECT_EQ(P::screenHolding(QPointF(1270, 100), {a, b})->name, "B") << "290 of 300 points";
}

TEST(KivDropPlacement, theDockScreenAndWhereNewShelvesOpen)
{
    const ScreenInfo flat = screen("flat", QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875));    // menu bar only
    // The dock shows as the space missing at the side or the bottom: 1510 - 1440 = 70 here and 940
    // - 900 = 40 on the next screen. The 25 points missing at the top are the menu bar's and don't
    // count, so the flat screen has no dock.
    const ScreenInfo docked = screen("docked", QRectF(1440, 0, 1920, 1080), QRectF(1510, 0, 1850, 1055)); // dock on the left
    const ScreenInfo bottom = screen("bottom", QRectF(0, 900, 1440, 900), QRectF(0, 940, 1440, 835));
    EXPECT_FALSE(P::dockScreen({flat}));
    EXPECT_EQ(P::dockScreen({flat, docked})->name, "docked");
    EXPECT_EQ(P::dockScreen({docked, bottom})->name, "docked") << "70 points beat 40";

    const QPointF onFlat(100, 100), nowhere(-5000, -5000);
    struct Case {
        QList<ScreenInfo> screens;
        QPointF pointer;
        QString setting;
        const char* expected;
    } cases[] = {
        {{flat, docked}, onFlat, "dock", "docked"},
        {{flat, docked}, onFlat, "pointer", "flat"},
        {{flat, docked}, onFlat, "", "flat"},
        {{flat}, onFlat, "dock", "flat"},          // no dock: the pointer's screen
        {{flat, docked}, nowhere, "", "docked"},
        {{flat}, nowhere, "dock", "flat"},          // neither: the first
    };
    // "dock" asks for the dock's screen first, other settings for the pointer's. If the first
    // choice finds nothing the other one is tried, then the first screen in the list.
    for (const Case& c : cases)
        EXPECT_EQ(P::screenForNewShelf(c.screens, c.pointer, c.setting)->name, c.expected) << c.setting.toStdString();
    // No screens means no answer, so a caller has to be ready for an empty result.
    EXPECT_FALSE(P::screenForNewShelf({}, onFlat, "dock"));
}

TEST(KivDropPlacement, locationsAreMatchedExactly)
{
    EXPECT_EQ(P::locationFrom("center"), P::Location::center);
    // Matching is case-sensitive, and whatever isn't recognised becomes topRight.
    EXPECT_EQ(P::locationFrom("Center"), P::Location::topRight);
    EXPECT_EQ(P::locationFrom(""), P::Location::topRight);
    EXPECT_EQ(P::locationFrom("cursor"), P::Location::cursor);
    EXPECT_NEAR(P::displayScale(QRectF(0, 0, 1500, 956), true), 0.91 * 956 / 1080, 1e-9);
    // 0.91 × 956 / 1080 is about 0.8055. That is below the external limit of 0.82, so both kinds
    // of display agree; at 1200 the limit applies.
    EXPECT_NEAR(P::displayScale(QRectF(0, 0, 1500, 956), false), 0.91 * 956 / 1080, 1e-9);
    EXPECT_NEAR(P::displayScale(QRectF(0, 0, 1500, 1200), false), 0.82, 1e-9);
    EXPECT_NEAR(P::displayScale(QRectF(0, 0, 1500, 800), false), 0.7098, 1e-9);
}
