#include "KitFixture.h"

#include "ui/KivDropIconTile.h"

using namespace quavelin;
using namespace quavelin::test;

class KivDropIconTileTest : public KitTest {};

TEST_F(KivDropIconTileTest, aTileRunsFromItsTopColourToItsBottomColourAndCastsItsShadowBelow)
{
    // 40 points with its 10-point shadow room, at two pixels a point.
    const QImage img = KivDropIconTile::render(QStringLiteral("trash.fill"), KivDropIconPalette::teal, 40, 2);
    ASSERT_EQ(img.size(), QSize(120, 120));
    const auto at = [&](double x, double y) { return img.pixelColor(int(x * 2), int(y * 2)); };
    // Bottom right, below the gloss and away from the glow: close to the deep colour.
    EXPECT_LT(colourDistance(at(10 + 36, 10 + 33), kivPaletteBottom(KivDropIconPalette::teal)), 30);
    // Top left is lighter: the light colour, glow and gloss.
    EXPECT_GT(at(10 + 6, 10 + 6).lightness(), at(10 + 36, 10 + 33).lightness() + 30);
    // The symbol is white in the middle of the tile.
    EXPECT_GT(at(30, 30).lightness(), 200);
    // Beyond the rounded corner only the shadow lies, tinted with the deep colour.
    const QColor shadow = at(30, 52);
    EXPECT_GT(shadow.alpha(), 10);
    EXPECT_GT(shadow.green(), shadow.red());
    EXPECT_EQ(at(1, 1).alpha(), 0);
}
