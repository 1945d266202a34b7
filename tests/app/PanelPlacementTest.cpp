/*
 * Checks the panel's size and position as plain numbers, with no window: a table of visible
 * frames, status item frames and a centring flag goes through QuavelinPanelPlacement::frame, and
 * each result must equal the listed rectangle. The rectangles have their origin at the bottom
 * left, so a larger y lies higher.
 */
#include "app/QuavelinPanel.h"

#include <gtest/gtest.h>

using namespace quavelin;

struct PlacementCase {
    const char* name;
    std::optional<QRectF> visible;
    std::optional<QRectF> anchor;
    bool centered;
    QRectF expected;
};

TEST(QuavelinPanelPlacement, sizesAndPlacesThePanel)
{
    const QRectF laptop(0, 0, 1440, 875); // 1440 x 900 with a 25 point bar on top
    const QRectF big(0, 0, 2000, 1400);
    // The full size is 680 x 1060, and a panel that has to shrink keeps 9 points above and below:
    // 875 - 18 = 857, and 680 * 857 / 1060 rounds to 550.
    const PlacementCase cases[] = {
        {"short screen scales by height", laptop, std::nullopt, true, QRectF(445, 9, 550, 857)},
        {"tall screen keeps the full size", QRectF(0, 0, 696, 1078), std::nullopt, true, QRectF(8, 9, 680, 1060)},
        {"no status item: 8 below the top, centred", big, std::nullopt, false, QRectF(660, 332, 680, 1060)},
        {"status item in the bar: 8 below the top", big, QRectF(1000, 1402, 22, 22), false, QRectF(671, 332, 680, 1060)},
        {"status item lower down: 7 below it", big, QRectF(1000, 1300, 22, 22), false, QRectF(671, 233, 680, 1060)},
        {"status item at the right edge", big, QRectF(1990, 1402, 22, 22), false, QRectF(1312, 332, 680, 1060)},
        {"status item at the left edge", big, QRectF(0, 1402, 22, 22), false, QRectF(8, 332, 680, 1060)},
        {"never closer than 8 to the bottom", big, QRectF(1000, 500, 22, 22), false, QRectF(671, 8, 680, 1060)},
        {"no screen at all", std::nullopt, std::nullopt, true, QRectF(349, 9, 502, 782)},
        {"tiny screen stops at the minimum scale", QRectF(0, 0, 10, 10), std::nullopt, true, QRectF(1.5, -0.5, 7, 11)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuavelinPanelPlacement::frame(c.visible, c.anchor, c.centered), c.expected);
    }
}
