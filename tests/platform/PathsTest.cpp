/*
 * Checks where the application keeps its folders, how a preview run is recognised, how screen
 * coordinates are flipped, and that the virtual display helper starts a usable X server. The path
 * tests run against a temporary home, while the environment test changes the real process
 * environment and undoes its own changes.
 */
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/ScreenGeometry.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quavelin;

class PathsTest : public test::TestHome {};

TEST_F(PathsTest, everyFolderLivesUnderTheTestHome)
{
    const QString h = home();
    EXPECT_EQ(Paths::preferencesFile(QStringLiteral("d")), h + "/.config/Glimmerfold/d.plist");
    EXPECT_EQ(Paths::applicationSupport(), h + "/.local/share/Glimmerfold/Quavelin");
    EXPECT_EQ(Paths::caches(), h + "/.cache/com.glimmerfold.quavelin");
    EXPECT_EQ(Paths::logs(), h + "/.local/state/Quavelin/Logs");
    EXPECT_EQ(Paths::downloads(), h + "/Downloads");
    // The second downloads() call must see a file that appeared after the first, with $HOME
    // expanded to the test home.
    writeFile(QStringLiteral(".config/user-dirs.dirs"), "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    EXPECT_EQ(Paths::downloads(), h + "/Fetched");
}

TEST(Environment, previewRunIsAnyVariableWithThePrefix)
{
    unsetenv("QUAVELIN_PREVIEW_SOMETHING");
    // The surrounding environment may already hold a variable with the prefix, so later checks
    // compare with this value instead of assuming false.
    const bool before = Environment::isPreviewRun();
    // An empty value counts: the name alone decides.
    setenv("QUAVELIN_PREVIEW_SOMETHING", "", 1);
    EXPECT_TRUE(Environment::isPreviewRun());
    unsetenv("QUAVELIN_PREVIEW_SOMETHING");
    EXPECT_EQ(Environment::isPreviewRun(), before);
    // The prefix must start the name, so a leading X rules it out.
    setenv("XQUAVELIN_PREVIEW", "1", 1);
    EXPECT_EQ(Environment::isPreviewRun(), before);
    unsetenv("XQUAVELIN_PREVIEW");
}

TEST(ScreenGeometry, convertsBetweenBottomLeftAndTopLeft)
{
    // A 1440 x 900 primary screen with a second one to its right, 200 lower.
    const ScreenGeometry g{QRectF(0, 0, 1440, 900)};
    EXPECT_EQ(g.fromQt(QPointF(0, 0)), QPointF(0, 900));
    EXPECT_EQ(g.fromQt(QRectF(0, 25, 1440, 875)), QRectF(0, 0, 1440, 875));
    // A rectangle's new y is the primary height minus its old bottom edge: 900 - (200 + 1080) =
    // -380.
    EXPECT_EQ(g.fromQt(QRectF(1440, 200, 1920, 1080)), QRectF(1440, -380, 1920, 1080));
    const QRectF r(100, 50, 300, 200);
    EXPECT_EQ(g.toQt(g.fromQt(r)), r);
    const ScreenGeometry shifted{QRectF(100, 50, 800, 600)};
    EXPECT_EQ(shifted.toQt(shifted.fromQt(QPointF(130, 70))), QPointF(130, 70));
    // The origin is the primary screen's bottom-left corner: x is 100 - 100 = 0 and y is 50 + 600
    // - 650 = 0.
    EXPECT_EQ(shifted.fromQt(QPointF(100, 650)), QPointF(0, 0));
}

#include "support/VirtualDisplay.h"

#include <xcb/xcb.h>

TEST(VirtualDisplay, startsAServerThatClientsReach)
{
    test::VirtualDisplay display({640, 480, false});
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    xcb_connection_t* c = xcb_connect(display.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    // The screen data belongs to the connection, so it must be read before xcb_disconnect.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    EXPECT_EQ(screen->width_in_pixels, 640);
    xcb_disconnect(c);
}
