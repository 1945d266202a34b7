/*
 * Plays scripted pointer paths through a fake drag watcher and checks when shaking makes the
 * controller open, move or dismiss a shelf. A shake counts only during a real drag, which is
 * confirmed by a change of the pasteboard or by a drag image on screen. Each sample moves the
 * test's clock on by its own time step, so delays and timeouts follow from the paths and the
 * explicit waits. Releasing the button ends the press, after which an unused shelf closes. The
 * shake log is read as a second record.
 */
#include "ShelfFixture.h"

#include "shelf/KivDropController.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropPlacement.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropShakeLog.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

QString key(const char* k) { return QString::fromLatin1(k); }

// Legs of `length` points along one axis, drawn in 10-point steps 20 ms apart.
QList<FakeDragWatcher::Sample> shakePath(QPointF start, int legs, double length = 60, bool vertical = false, double dt = 0.02)
{
    QList<FakeDragWatcher::Sample> path{{start, 0}};
    QPointF p = start;
    for (int leg = 0; leg < legs; ++leg) {
        const double dir = leg % 2 == 0 ? 1 : -1;
        // The small slack keeps rounding from adding a step: 60 points must give exactly six.
        for (double done = 0; done < length - 1e-9; done += 10) {
            p += vertical ? QPointF(0, dir * 10) : QPointF(dir * 10, 0);
            path << FakeDragWatcher::Sample{p, dt};
        }
    }
    return path;
}

// Five legs and the first step of the sixth: the Normal shake completes on the last sample.
QList<FakeDragWatcher::Sample> shakeUntilComplete(QPointF start)
{
    // Five legs end at start + 60, heading right. The added step to the left ends at start + 50
    // and supplies the turn that completes the shake, so the pointer still rests where that
    // happened.
    auto path = shakePath(start, 5);
    path << FakeDragWatcher::Sample{path.last().location + QPointF(-10, 0), 0.02};
    return path;
}

class KivDropSummonTest : public test::ShelfFixture {
protected:
    // The frontmost application is set before the controller exists; its name turns up again in
    // the log as "from Files".
    void SetUp() override
    {
        ShelfFixture::SetUp();
        workspace->frontmost = RunningApplication{77, QStringLiteral("Files"), {}, {}};
        controller = std::make_unique<KivDropController>();
    }
    // The controller goes first, while the fixture it works on is still there. The drag source and
    // the loading count are static and would otherwise carry over into the next test.
    void TearDown() override
    {
        controller.reset();
        KivDropDragState::source().clear();
        KivDropReceiver::loading = 0;
        ShelfFixture::TearDown();
    }
    // Time moves on by each sample's own step, so timers in the controller can fire in the middle
    // of a path.
    void play(const QList<FakeDragWatcher::Sample>& path)
    {
        watcher->play(path, [this](double dt) { advance(dt); });
    }
    // Returns an empty list when the log cannot be opened. Calling last() on the result needs at
    // least one line.
    QStringList logLines()
    {
        QFile f(KivDropShakeLog::path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::unique_ptr<KivDropController> controller;
};

} // namespace

TEST_F(KivDropSummonTest, aShakeDuringARealDragOpensAShelfAtThePointer)
{
    watcher->startDrag(); // the drag source took the drag-and-drop selection
    play(shakePath(QPointF(700, 450), 5));
    EXPECT_TRUE(controller->shelves().isEmpty());
    // One step back begins the sixth leg. Five full legs opened nothing, so this single sample
    // makes the difference.
    play({{watcher->pointer + QPointF(-10, 0), 0.02}});
    ASSERT_EQ(controller->shelves().size(), 1);
    KivDropShelf* s = controller->shelves().first();
    EXPECT_EQ(controller->realDragBy(), QStringLiteral("pasteboard (before)"));
    const QRectF square = KivDropPlacement::squareFrame(s->window()->frame(), s->scale());
    // A new shelf's square starts 6 points to the right of the pointer and is centred on it
    // vertically.
    EXPECT_NEAR(square.left(), watcher->pointer.x() + 6, 1e-6);
    EXPECT_NEAR(s->window()->frame().center().y(), watcher->pointer.y(), 1e-6);

    // More shaking in the same press does nothing.
    play(shakePath(watcher->pointer, 8));
    EXPECT_EQ(controller->shelves().size(), 1);
    advance(0.4);
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("opened shelf ")));
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("visible=yes")));

    // Left empty, it closes 0.45 s after the release.
    watcher->release();
    // The pasteboard count is 1 at both ends of the press but was 0 at the last release. The
    // selection was therefore taken before the press began, which is why the reason reads
    // "pasteboard (before)".
    EXPECT_TRUE(logLines().last().contains(QRegularExpression(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  drag ended \(mouse up\): \d+\.\d\ds, \d+ events, side turns \d+, up-down turns 0, circle turns \d+, real drag yes via pasteboard \(before\), shelf opened \| from Files, pasteboard 1->1 \(last release 0\), new window layers $)"))))
        << logLines().last().toStdString();
    // 0.44 s is just short of the 0.45 s wait. The next step completes it and adds the time the
    // closing itself takes.
    advance(0.44);
    EXPECT_EQ(controller->shelves().size(), 1);
    advance(0.01 + KivDropShelf::closeDelay);
    EXPECT_TRUE(controller->shelves().isEmpty());
    EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("closed the empty shaken-up shelf")));
}

TEST_F(KivDropSummonTest, withoutADragNothingOpensAndADragImageCounts)
{
    // The same kind of motion without startDrag: eight legs are more than enough for a shake, but
    // no drag is confirmed.
    play(shakePath(QPointF(700, 450), 8));
    advance(0.5);
    EXPECT_TRUE(controller->shelves().isEmpty());
    EXPECT_FALSE(controller->pasteboardUpdated());
    watcher->release();
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("real drag no, shelf no")));

    // A drag image on screen confirms the drag as well.
    watcher->layers = {DragWatcher::normalLayer, DragWatcher::draggingLayer};
    play(shakePath(QPointF(700, 450), 6));
    ASSERT_EQ(controller->shelves().size(), 1);
    EXPECT_EQ(controller->realDragBy(), QStringLiteral("drag image"));
}

TEST_F(KivDropSummonTest, theDragIsConfirmedWhenTheSourceTakesTheSelectionDuringThePress)
{
    // Two legs put the press under way before the selection changes, so the reason is "pasteboard"
    // without "(before)".
    play(shakePath(QPointF(700, 450), 2));
    watcher->startDrag();
    advance(0.2); // the watchdog's tick
    EXPECT_TRUE(controller->pasteboardUpdated());
    EXPECT_EQ(controller->realDragBy(), QStringLiteral("pasteboard"));
    play(shakePath(watcher->pointer, 6));
    EXPECT_EQ(controller->shelves().size(), 1);
    watcher->release();
    // Released: the next press does not count the old change.
    play(shakePath(QPointF(700, 450), 8));
    EXPECT_FALSE(controller->pasteboardUpdated());
}

TEST_F(KivDropSummonTest, upDownShakesAndCirclesOpenToo)
{
    watcher->startDrag();
    play(shakePath(QPointF(700, 300), 6, 60, true));
    EXPECT_EQ(controller->shelves().size(), 1);
    watcher->release();
    // Long enough for the empty shelf to be dismissed, so the circle below starts with none open.
    advance(2);
    ASSERT_TRUE(controller->shelves().isEmpty()) << "left empty, it closed";

    watcher->startDrag();
    QList<FakeDragWatcher::Sample> loop{{QPointF(760, 400), 0}};
    // Each step turns 15 degrees on a circle of radius 60, so 48 steps make two full turns in
    // about 0.58 s. The path starts at (760, 400), which is angle zero.
    for (int i = 1; i <= 48; ++i)
        loop << FakeDragWatcher::Sample{QPointF(700 + 60 * std::cos(i * M_PI / 12), 400 + 60 * std::sin(i * M_PI / 12)), 0.012};
    play(loop);
    EXPECT_EQ(controller->shelves().size(), 1);
    EXPECT_TRUE(controller->shakeBegan());
}

TEST_F(KivDropSummonTest, noSummonWhileDraggingOutOfAShelfOrWithShakingOff)
{
    KivDropShelf* own = controller->show(std::nullopt, {KivDropItem::make(KivDropItem::Text{QStringLiteral("t")})}, std::nullopt, false);
    // With a shelf as the drag source the shake is ignored, so the count stays at the one shelf
    // opened above.
    KivDropDragState::source() = own;
    watcher->startDrag();
    play(shakePath(QPointF(700, 450), 8));
    EXPECT_EQ(controller->shelves().size(), 1);
    watcher->release();
    // Cleared so that the second half depends on the setting alone.
    KivDropDragState::source().clear();

    defaults().set(key(KivDropController::shakeEnabledKey), false);
    // Applies the changed setting; the watcher has stopped afterwards.
    controller->refreshMonitoring();
    EXPECT_FALSE(watcher->isWatching());
    watcher->startDrag();
    play(shakePath(QPointF(700, 450), 8));
    EXPECT_EQ(controller->shelves().size(), 1);
}

TEST_F(KivDropSummonTest, bringMovesTheNewestShelfToThePointer)
{
    defaults().set(key(KivDropController::shakeOpensKey), QStringLiteral("bring"));
    KivDropShelf* s = controller->show(std::nullopt, {}, QPointF(100, 100), false);
    watcher->startDrag();
    // The path ends on the sample that completes the shake, so the pointer has not moved on when
    // the position is compared.
    play(shakeUntilComplete(QPointF(900, 500)));
    ASSERT_EQ(controller->shelves().size(), 1);
    const QRectF square = KivDropPlacement::squareFrame(s->window()->frame(), s->scale());
    // A brought shelf is centred on the pointer, unlike a new one, which opens beside it.
    EXPECT_NEAR(square.center().x(), watcher->pointer.x(), 1e-6);
    EXPECT_NEAR(square.center().y(), watcher->pointer.y(), 1e-6);
    EXPECT_EQ(controller->shakeShelf(), s);
    watcher->release();
    advance(0.45 + KivDropShelf::closeDelay);
    EXPECT_TRUE(controller->shelves().isEmpty()) << "a brought shelf that is empty is dismissed too";
}

TEST_F(KivDropSummonTest, theAppearDelayIsCappedAtOneAndAHalfSeconds)
{
    const struct {
        double delay;
        // A delay of 5 is cut to 1.5, 0.01 opens at once, and 0.3 is used as it is.
        double opensAfter;
    } cases[] = {{5, 1.5}, {0.01, 0}, {0.3, 0.3}};
    for (const auto& c : cases) {
        defaults().set(key(KivDropController::appearDelayKey), c.delay);
        watcher->startDrag();
        play(shakeUntilComplete(QPointF(700, 450)));
        if (c.opensAfter > 0) {
            EXPECT_TRUE(controller->shelves().isEmpty()) << c.delay;
            // Checks 1 ms before the expected time and again 1 ms after it.
            advance(c.opensAfter - 0.001);
            EXPECT_TRUE(controller->shelves().isEmpty()) << c.delay;
            advance(0.002);
        }
        EXPECT_EQ(controller->shelves().size(), 1) << c.delay;
        // Closed by hand so that the next case starts with no shelf.
        controller->shelves().first()->close(false, false);
        watcher->release();
    }
}

TEST_F(KivDropSummonTest, aShakenUpShelfStaysWhenUsedAndWaitsForALoadingDrop)
{
    watcher->startDrag();
    play(shakePath(QPointF(700, 450), 6));
    ASSERT_EQ(controller->shelves().size(), 1);
    // Adding an item makes the shelf count as used, so the release no longer dismisses it, even 5
    // s later.
    controller->shelves().first()->add(KivDropItem::Text{QStringLiteral("dropped")});
    watcher->release();
    advance(5);
    EXPECT_EQ(controller->shelves().size(), 1);
    controller->shelves().first()->close(false, false);

    watcher->startDrag();
    play(shakePath(QPointF(700, 450), 6));
    // Stands for one drop still loading. The empty shelf has to wait for it, since its content may
    // yet arrive.
    KivDropReceiver::loading = 1;
    watcher->release();
    advance(2);
    EXPECT_EQ(controller->shelves().size(), 1);
    KivDropReceiver::loading = 0;
    // With nothing loading any more, half a second plus the closing time is enough for the shelf
    // to go.
    advance(0.5 + KivDropShelf::closeDelay);
    EXPECT_TRUE(controller->shelves().isEmpty());
}

TEST_F(KivDropSummonTest, thePressEndsWhenTheButtonIsFoundUp)
{
    play(shakePath(QPointF(700, 450), 1));
    EXPECT_TRUE(controller->pressActive());
    watcher->leftDown = false; // released without an event reaching us
    // After this the last sample is 0.1 s old, still inside the 0.12 s grace; the next wait takes
    // it to 0.2 s.
    advance(0.1);
    EXPECT_TRUE(controller->pressActive()) << "within 0.12 s of the last sample";
    advance(0.1);
    EXPECT_FALSE(controller->pressActive());
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("drag ended (button up)")));

    // With this set, a button found up does not end the press, even after a full second.
    controller->previewButtonHeld = true;
    play(shakePath(QPointF(700, 450), 1));
    watcher->leftDown = false;
    advance(1);
    EXPECT_TRUE(controller->pressActive());
}
