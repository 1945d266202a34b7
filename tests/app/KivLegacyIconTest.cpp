/*
 * Checks the padding of an icon by sampling single pixels inside the icon, in its margins and in
 * the shadow.
 */
#include "app/KivLegacyIcon.h"

#include <gtest/gtest.h>

using namespace quavelin;

TEST(KivLegacyIcon, padsTheIconWithMarginsAndAShadowBelow)
{
    // An 824-pixel source fits unscaled: 100 + 824 + 100 = 1024 across, and 94 + 824 + 106 = 1024
    // down.
    QImage source(824, 824, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    const QImage out = KivLegacyIcon::padded(source);
    ASSERT_EQ(out.size(), QSize(1024, 1024));
    // The icon covers x 100..923 and, counted from the top, y 94..917.
    EXPECT_EQ(out.pixelColor(512, 512), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(100, 94), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(923, 917), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(50, 512).alpha(), 0);
    EXPECT_EQ(out.pixelColor(512, 40).alpha(), 0);
    // The shadow falls below the icon, not above it.
    EXPECT_GT(out.pixelColor(512, 925).alpha(), 0);
    EXPECT_LT(out.pixelColor(512, 925).alpha(), 100);
    EXPECT_EQ(out.pixelColor(512, 80).alpha(), 0);

    // At 128 everything shrinks to an eighth, so the side margin is 12.5 pixels and x = 4 lies
    // within it.
    const QImage small = KivLegacyIcon::padded(source, 128);
    EXPECT_EQ(small.size(), QSize(128, 128));
    EXPECT_EQ(small.pixelColor(64, 64), QColor(Qt::white));
    EXPECT_EQ(small.pixelColor(4, 64).alpha(), 0);
}
