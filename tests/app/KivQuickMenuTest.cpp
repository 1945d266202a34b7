/*
 * Tests the quick menu from placement to closing. Most tests use a fixture with a hand-driven
 * queue, fake screens, fake haptics and a settable pointer, so fades and positions do not depend
 * on the real desktop. They open the shared menu, send Qt events straight to widgets and look at
 * the result at once. The last test instead sends real clicks from a second X client and has to
 * wait for them.
 */
#include "app/KivQuickMenu.h"
#include "app/KivQuickMenuView.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"
#include "platform/fakes/FakeHapticPerformer.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"
#include "ui/KivHaptics.h"
#include "ui/KivTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <xcb/xtest.h>

#include <cmath>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

// Screen coordinates here run upward from the bottom-left corner, so a bar on top shortens the
// height and leaves the origin at zero.
constexpr QRectF laptop(0, 0, 1440, 875); // 1440 x 900 with a 25-point bar on top

// The two rows differ on purpose: the first has a detail line and is harmless, the second has no
// detail and is marked destructive. Either action may be left empty.
QList<KivQuickMenuEntry> entries(std::function<void()> first = {}, std::function<void()> second = {})
{
    return {{QStringLiteral("Open in Advanced View"), QStringLiteral("See every folder"), QStringLiteral("internaldrive.fill"),
             KivDropIconPalette::blue, false, std::move(first)},
            {QStringLiteral("Empty Trash"), std::nullopt, QStringLiteral("trash.fill"), KivDropIconPalette::red, true,
             std::move(second)}};
}

// A window of this application that counts the presses it gets.
class OtherWindow : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// sendEvent delivers before it returns and passes the application's event filters on the way, so
// the effect can be checked on the next line.
void press(QWidget* w, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void key(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void hover(QWidget* w, bool enter)
{
    if (enter) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

class KivQuickMenuTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Time in the menu moves only when a test advances this queue. The raw pointers refer to
        // objects handed over to the platform and are not deleted here.
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        haptics = &Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
        screens = &Platform::current().installNew<Screens, FakeScreens>(
            QList<ScreenInfo>{FakeScreens::make(QStringLiteral("eDP-1"), QRectF(0, 0, 1440, 900), laptop)});
        // The throttle is shared by the process; a tap in the previous test could otherwise affect
        // the first one here.
        KivHaptics::resetThrottle();
        // The locator reads the member at each call, so a test can move the pointer. It captures
        // this fixture and must be cleared in TearDown.
        KivQuickMenu::setPointerLocator([this] { return pointer; });
    }
    void TearDown() override
    {
        // The menu outlives the tests, so it is closed first, while the fakes and the locator it
        // may use still exist.
        menu().close();
        KivQuickMenu::setPointerLocator({});
        TestHome::TearDown();
    }
    static KivQuickMenu& menu() { return KivQuickMenu::shared(); }
    void open(std::function<void()> first = {}, std::function<void()> second = {})
    {
        menu().show(QStringLiteral("Trash"), QStringLiteral("2.4 GB on this Mac"), KivTheme::red, entries(first, second));
    }

    ManualMainQueue* queue = nullptr;
    FakeHapticPerformer* haptics = nullptr;
    FakeScreens* screens = nullptr;
    QPointF pointer{700, 500};
};

} // namespace

// The expected origin is the card's bottom-left corner. An 18-point margin surrounds the card, so
// x is 700 - 18 = 682 and y is 500 + 18 - 250 = 268 for a pointer at (700, 500).
TEST(KivQuickMenuPlacement, opensDownAndRightOfThePointerAndStaysFourPointsInside)
{
    const QSizeF size(300, 250);
    // The limits in numbers: at x = 1400 the plain result 1382 is pulled back to 1136, at y = 100
    // the result -132 is raised to 4, and at y = 890 the result 658 is lowered to 621. In the
    // oversized case the right and top limits win over the left and bottom ones, giving -104 for
    // both.
    const struct {
        const char* name;
        QPointF pointer;
        QRectF visible;
        QPointF origin;
    } cases[] = {
        {"the card's corner at the pointer", {700, 500}, laptop, {682, 268}},
        {"near the right edge", {1400, 500}, laptop, {1440 - 4 - 300, 268}},
        {"near the bottom", {700, 100}, laptop, {682, 4}},
        {"in the menu bar", {700, 890}, laptop, {682, 875 - 4 - 250}},
        {"bigger than the screen: right and top stay on it", {50, 50}, QRectF(0, 0, 200, 150), {200 - 4 - 300, 150 - 4 - 250}},
        {"a second screen to the left", {-800, 300}, QRectF(-1920, 0, 1920, 1080), {-818, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KivQuickMenu::origin(c.pointer, size, c.visible), c.origin);
    }
}

TEST_F(KivQuickMenuTest, theScreenUnderThePointerOrElseTheMainScreenBoundsTheMenu)
{
    ScreenInfo left = FakeScreens::make(QStringLiteral("HDMI-1"), QRectF(-1920, 0, 1920, 1080), QRectF(-1920, 0, 1920, 1050));
    screens->setScreens({FakeScreens::make(QStringLiteral("eDP-1"), QRectF(0, 0, 1440, 900), laptop), left});
    EXPECT_EQ(KivQuickMenu::visibleFrameAt({-10, 500}), left.visibleFrame);
    EXPECT_EQ(KivQuickMenu::visibleFrameAt({700, 500}), laptop);
    // In a gap between screens the menu is still kept on a screen.
    screens->setMainIndex(1);
    // A y of 1500 lies above both screens, so the main screen answers, which is now the one at
    // index 1.
    EXPECT_EQ(KivQuickMenu::visibleFrameAt({700, 1500}), left.visibleFrame);
    // With no screens at all the answer is an empty rectangle.
    screens->setScreens({});
    EXPECT_EQ(KivQuickMenu::visibleFrameAt({700, 500}), QRectF());
}

TEST_F(KivQuickMenuTest, opensAtThePointerFadingInAndAnEmptyListOnlyCloses)
{
    open();
    ASSERT_TRUE(menu().isOpen());
    QWidget* panel = menu().panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), 300);
    const double h = panel->height();
    // Apart from the heading this is 36 + 24 + 96 = 156, where the last term is two rows of 42
    // with 6 added for each. The sum is rounded up to whole pixels.
    EXPECT_EQ(h, std::ceil(2 * 18 + 2 * 12 + KivQuickMenuView::headingHeight(true) + 2 * (42 + 6)));
    // Bottom-left (682, 500 - h + 18) is Qt's (682, 900 - 500 - 18).
    EXPECT_EQ(panel->pos(), QPoint(682, 382));
    // Nothing has advanced the queue yet, so the fade is still at its start.
    EXPECT_EQ(menu().panelAlpha(), 0);
    // After 0.08 s the fade must be under way, and after 0.17 s complete. The wide bounds leave
    // the exact curve open.
    queue->advance(0.08);
    EXPECT_GT(menu().panelAlpha(), 0.3);
    EXPECT_LT(menu().panelAlpha(), 0.7);
    queue->advance(0.09);
    EXPECT_EQ(menu().panelAlpha(), 1);

    // An empty list still closes the menu that was open, and its watches go with it.
    menu().show(QStringLiteral("Nothing"), std::nullopt, KivTheme::blue, {});
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(menu().monitorCount(), 0);
    menu().close(); // closing a closed menu does nothing
}

TEST_F(KivQuickMenuTest, aClickElsewhereInTheApplicationClosesItAndStillArrives)
{
    OtherWindow main;
    main.resize(200, 200);
    main.show();

    open();
    // At least one, not an exact count, because a second watch depends on what the X server
    // offers.
    EXPECT_GE(menu().monitorCount(), 1);
    KivQuickMenuView* view = menu().view();
    // The heading is the card's but no row's: the menu stays.
    press(view, view->cardRect().topLeft() + QPointF(40, 16));
    EXPECT_TRUE(menu().isOpen());
    // The right button closes the menu as well, not just the left one.
    press(&main, QPointF(50, 50), Qt::RightButton);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(main.presses, 1) << "the click reaches its target";
    EXPECT_EQ(menu().monitorCount(), 0);

    open();
    // The keys go to the other window, so the menu has to notice them without holding the focus.
    key(&main, Qt::Key_A);
    EXPECT_TRUE(menu().isOpen()) << "other keys leave it open";
    key(&main, Qt::Key_Escape);
    EXPECT_FALSE(menu().isOpen());
}

TEST_F(KivQuickMenuTest, theLitRowFollowsThePointerWithATapForEach)
{
    open();
    KivQuickMenuView* view = menu().view();
    QWidget* first = view->row(0);
    QWidget* second = view->row(1);
    hover(first, true);
    EXPECT_EQ(view->lit(), 0);
    queue->advance(0.1);
    hover(second, true); // the next row reports its entry before the last one's exit
    // The late exit of the first row must not put out the second, which is already lit.
    hover(first, false);
    EXPECT_EQ(view->lit(), 1);
    EXPECT_EQ(haptics->patterns(), (std::vector<HapticPattern>{HapticPattern::alignment, HapticPattern::levelChange}))
        << "a tick, then a click for the destructive row";
    hover(second, false);
    EXPECT_FALSE(view->lit());
    EXPECT_EQ(haptics->performed.size(), 2u) << "leaving taps nothing";

    // Lit rows are drawn brighter, the destructive one edged in red.
    hover(second, true);
    // Lets 0.25 s pass on the manual queue, so the picture is not taken at the moment of entry.
    queue->advance(0.25);
    QImage img(view->size(), QImage::Format_ARGB32_Premultiplied);
    // Only child widgets are drawn below, so this black ground shows through the translucent parts
    // and makes the brightness comparable.
    img.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is saved and its pixels are read.
        QPainter p(&img);
        view->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    if (const char* dir = std::getenv("QUAVELIN_SCREENSHOT_DIR"))
        img.save(QString::fromLocal8Bit(dir) + QStringLiteral("/quick-menu.png"));
    const QRect a = first->geometry(), b = second->geometry();
    // Both samples sit at the same offset in their rows, so the two fills are compared like for
    // like.
    const QColor restFill = img.pixelColor(a.right() - 20, a.top() + 6);
    const QColor litFill = img.pixelColor(b.right() - 20, b.top() + 6);
    EXPECT_GT(litFill.lightness(), restFill.lightness() + 8);
    // Red has to exceed blue by more than 60, which a merely brighter grey edge would not do.
    const QColor edge = img.pixelColor(b.left() + 1, b.center().y());
    EXPECT_GT(edge.red(), edge.blue() + 60);
}

// The action opens a menu of its own. If the closing came after the action, it would take that new
// menu down.
TEST_F(KivQuickMenuTest, choosingARowClosesTheMenuBeforeItsActionRuns)
{
    // Starts as true, so the test also fails if the action never runs.
    bool openDuringRun = true;
    open([&] {
        openDuringRun = menu().isOpen();
        menu().show(QStringLiteral("Next"), std::nullopt, KivTheme::blue, entries());
    });
    // Kept only to compare addresses; it is not dereferenced after the click.
    QWidget* oldPanel = menu().panel();
    auto* row = menu().view()->row(0);
    row->click();
    EXPECT_FALSE(openDuringRun);
    ASSERT_TRUE(menu().isOpen()) << "the action's own menu is a fresh one";
    EXPECT_NE(menu().panel(), oldPanel);
    EXPECT_EQ(menu().view()->lit(), std::nullopt);
}

// Clicks in other applications, on a real X server: another client's XTest
// presses, seen by the menu's own watch.
TEST_F(KivQuickMenuTest, aClickInAnotherApplicationClosesItButOneOnTheCardDoesNot)
{
    test::VirtualDisplay display({1440, 900, false});
    if (!display.isRunning())
        GTEST_SKIP() << "no X server: " << display.failure().toStdString();
    // A separate connection makes the clicks come from another client, as those of another
    // application would.
    auto other = X11Connection::open(display.display());
    ASSERT_TRUE(other);
    // The extension must be confirmed before any fake input request is sent.
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(other->connection(), &xcb_test_id);
    if (!xi || !xi->present)
        GTEST_SKIP() << "the X server offers no XTest";

    open();
    if (menu().monitorCount() < 2)
        GTEST_SKIP() << "the X server offers no XInput2";
    // Moves the pointer to an absolute position, then presses and releases button 1. The focus
    // query at the end is a round trip: its reply comes only after the server has handled the
    // requests before it. The reply is allocated by xcb and has to be freed.
    auto clickAt = [&](QPointF at) {
        xcb_connection_t* c = other->connection();
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, other->root(), int16_t(at.x()), int16_t(at.y()), 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    // Waits up to 3 seconds for the wanted state and at least 300 ms in all. With true on an open
    // menu the first loop ends at once, so the second one gives a wrong close time to show up.
    auto settle = [&](bool open) {
        QElapsedTimer t;
        t.start();
        while (menu().isOpen() != open && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A little longer, for a close that must not come.
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // The card's rectangle is relative to the view, so the panel's position is added to get screen
    // coordinates for the click.
    const QRectF card = menu().view()->cardRect().translated(menu().panel()->pos());
    clickAt(card.center());
    settle(true);
    EXPECT_TRUE(menu().isOpen()) << "the click was on the card";
    // Counted from the top left, this point is well away from the panel, which starts at (682,
    // 382).
    clickAt(QPointF(100, 100));
    settle(false);
    EXPECT_FALSE(menu().isOpen());
}
