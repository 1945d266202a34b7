#include "platform/DragWatcher.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/ManualMainQueue.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropPlacement.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include <QElapsedTimer>

#include <xcb/xtest.h>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

// A real X server: the pointer is moved with XTest (relative moves make raw
// events), a second client plays the drag source by taking XdndSelection,
// and time on our side is the manual clock, advanced between moves.
class KivDropShakeX11Test : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        display = std::make_unique<test::VirtualDisplay>(test::VirtualDisplay::Options{1440, 900, false});
        if (!display->isRunning())
            GTEST_SKIP() << "no X server: " << display->failure().toStdString();
        ours = X11Connection::open(display->display());
        source = X11Connection::open(display->display());
        ASSERT_TRUE(ours && source);
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        ScreenInfo screen = FakeScreens::make(QStringLiteral("screen"), QRectF(0, 0, 1440, 900));
        screen.number = 1;
        Platform::current().installNew<Screens, FakeScreens>(QList<ScreenInfo>{screen});
        Platform::current().installNew<Workspace, FakeWorkspace>();
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
        watcher = &Platform::current().installNew<DragWatcher, X11DragWatcher>(ours.get());
        if (!watcher->isAvailable())
            GTEST_SKIP() << "the X server offers no XInput2";
        QObject::connect(watcher, &DragWatcher::leftMouseDragged, [this](QPointF p, std::optional<double>) {
            ++samples;
            last = p;
        });
        controller = std::make_unique<KivDropController>();
        ASSERT_TRUE(controller->isMonitoring());

        // The drag source's window.
        xcb_connection_t* c = source->connection();
        sourceWindow = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, sourceWindow, source->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        source->flush();
    }
    void TearDown() override
    {
        controller.reset();
        Platform::current().reset();
        source.reset();
        ours.reset();
        display.reset();
        TestHome::TearDown();
    }

    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
    {
        xcb_connection_t* c = source->connection();
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY && detail == 0 ? source->root() : XCB_NONE, x,
                            y, 0);
        xcb_flush(c);
        // A round trip, so the server has handled the request before we look.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // Waits (bounded) until our connection has delivered the sample of this move.
    void moveBy(int dx, int dy)
    {
        const int before = samples;
        fake(XCB_MOTION_NOTIFY, 1, int16_t(dx), int16_t(dy));
        QElapsedTimer t;
        t.start();
        while (samples == before && t.elapsed() < 2000)
            ours->dispatchPending();
        ASSERT_GT(samples, before) << "no raw motion arrived";
    }
    // Handles everything the server has sent us so far.
    void sync()
    {
        xcb_connection_t* c = ours->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        ours->dispatchPending();
    }
    void pressAt(int x, int y)
    {
        fake(XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y));
        sync(); // the move to the start is not part of the press
        fake(XCB_BUTTON_PRESS, 1);
        sync();
    }
    void release()
    {
        fake(XCB_BUTTON_RELEASE, 1);
        QElapsedTimer t;
        t.start();
        while (controller->pressActive() && t.elapsed() < 2000)
            ours->dispatchPending();
    }
    void takeDragSelection()
    {
        xcb_set_selection_owner(source->connection(), sourceWindow, source->atom("XdndSelection"), XCB_CURRENT_TIME);
        xcb_flush(source->connection());
        free(xcb_get_input_focus_reply(source->connection(), xcb_get_input_focus(source->connection()), nullptr));
        sync();
    }
    // Legs of `length` pixels in 10-pixel steps, `dt` seconds apart.
    void shake(int legs, int length, double dt)
    {
        for (int leg = 0; leg < legs; ++leg) {
            const int dir = leg % 2 == 0 ? 1 : -1;
            for (int done = 0; done < length; done += 10) {
                queue->advance(dt);
                moveBy(dir * 10, 0);
            }
        }
    }

    std::unique_ptr<test::VirtualDisplay> display;
    std::unique_ptr<X11Connection> ours;
    std::unique_ptr<X11Connection> source;
    ManualMainQueue* queue = nullptr;
    DragWatcher* watcher = nullptr;
    std::unique_ptr<KivDropController> controller;
    xcb_window_t sourceWindow = 0;
    int samples = 0;
    QPointF last;
};

} // namespace

TEST_F(KivDropShakeX11Test, aShakeDuringADragOpensAShelfAtThePointer)
{
    pressAt(700, 450);
    takeDragSelection();
    EXPECT_EQ(watcher->dragChangeCount(), 1u);
    shake(5, 60, 0.02);
    EXPECT_TRUE(controller->shelves().isEmpty()) << "five legs are not yet a shake";
    EXPECT_TRUE(watcher->isLeftButtonDown());
    queue->advance(0.02);
    moveBy(-10, 0);
    ASSERT_EQ(controller->shelves().size(), 1) << "the sixth leg, 0.62 s into the drag";
    EXPECT_EQ(controller->realDragBy(), QStringLiteral("pasteboard (before)"));

    // Under the pointer, in our bottom-left coordinates (the X pointer is at y 450 of 900).
    EXPECT_EQ(last, QPointF(750, 450));
    const KivDropShelf* s = controller->shelves().first();
    const QRectF square = KivDropPlacement::squareFrame(s->window()->frame(), s->scale());
    EXPECT_NEAR(square.left(), 756, 1e-6);
    EXPECT_NEAR(s->window()->frame().center().y(), 450, 1e-6);

    release();
    EXPECT_FALSE(controller->pressActive());
    queue->advance(0.45 + KivDropShelf::closeDelay + 0.01);
    EXPECT_TRUE(controller->shelves().isEmpty()) << "empty after the release, it closes";
}

TEST_F(KivDropShakeX11Test, slowOrSingleReversalsAndPlainPressesOpenNothing)
{
    // A real drag, but a reversal only every 0.3 s: five never fit in one second.
    pressAt(700, 450);
    takeDragSelection();
    shake(8, 60, 0.05);
    EXPECT_TRUE(controller->shelves().isEmpty());
    release();

    // One reversal only.
    pressAt(700, 450);
    takeDragSelection();
    shake(2, 60, 0.02);
    EXPECT_TRUE(controller->shelves().isEmpty());
    release();

    // A quick shake with the button held but no drag source: not a drag-and-drop.
    pressAt(700, 450);
    shake(8, 60, 0.02);
    queue->advance(0.2);
    EXPECT_FALSE(controller->pasteboardUpdated());
    EXPECT_TRUE(controller->shelves().isEmpty());
    release();
}
