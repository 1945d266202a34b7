/*
 * Drives the shelf's drag source with synthetic mouse events, while a replaced runDrag records
 * what the mime data, pixmap and drag state hold at that moment. The click tracker is tested alone
 * on the fixture's queue clock, and its recorded calls carry their time so that a delay shows in
 * the string. The view tests put items on a shelf through the controller, press, then move far
 * enough to start a drag, which runs to its end inside the mouse-move call.
 */
#include "ShelfFixture.h"

#include "shelf/KivDropController.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropMimeProviders.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropDragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropClickTrackerTest : public ShelfFixture {
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        t.onClick = [this](Qt::KeyboardModifiers) { calls << "click@" + QString::number(queue->now(), 'f', 2); };
        t.onDoubleClick = [this] { calls << "double@" + QString::number(queue->now(), 'f', 2); };
    }
    // A mouse up at event time `at` with the clock moved there first.
    void up(double at, int count = 1)
    {
        // The clock moves by a difference, so the times within a test must not go backwards. A
        // click that falls due before `at` is reported before this mouse up arrives.
        advance(at - queue->now());
        t.mouseUp(count, at, {});
    }
    KivDropClickTracker t;
    QStringList calls;
};

TEST_F(KivDropClickTrackerTest, withoutWaitingEveryUpActsAtOnce)
{
    up(1.0);
    up(1.1, 2);
    up(1.2, 3);
    EXPECT_EQ(calls, (QStringList{"click@1.00", "double@1.10", "double@1.20"}));
}

TEST_F(KivDropClickTrackerTest, aWaitingClickBecomesADoubleClickWithinTheWindow)
{
    // The wait is the shorter of 0.18 s and the system interval: with 0.5 here a lone click at
    // 1.00 comes out at 1.18, with 0.1 in the next test at 1.10.
    t.waitsForDoubleClick = true;
    t.systemInterval = 0.5;
    up(1.0);
    advance(0.2);
    EXPECT_EQ(calls, QStringList{"click@1.18"}) << "a lone click, 0.18 s later";

    calls.clear();
    up(2.0);
    up(2.1, 2);
    advance(1);
    EXPECT_EQ(calls, QStringList{"double@2.10"}) << "the second click cancels the first";

    calls.clear();
    // Here the first click has already gone out at 4.18 and can't be taken back, so the up at 4.30
    // adds a double click to it instead of replacing it.
    up(4.0);
    up(4.3, 1); // the system saw no double click, but it is within 0.35 s
    advance(1);
    EXPECT_EQ(calls, (QStringList{"click@4.18", "double@4.30"}));

    calls.clear();
    up(6.0);
    up(6.1, 2);
    up(6.2, 3);
    EXPECT_EQ(calls, (QStringList{"double@6.10", "double@6.20"})) << "a triple click";
}

TEST_F(KivDropClickTrackerTest, aShortSystemIntervalShortensTheWait)
{
    t.waitsForDoubleClick = true;
    t.systemInterval = 0.1;
    up(1.0);
    advance(0.09);
    EXPECT_TRUE(calls.isEmpty());
    advance(0.02);
    EXPECT_EQ(calls, QStringList{"click@1.10"});
    up(3.0);
    // The short interval narrows the double-click window too: 0.15 s is more than 0.1 s, so this
    // up starts a new click, due at 3.15 + 0.10 = 3.25.
    up(3.15, 1);
    advance(1);
    EXPECT_EQ(calls, (QStringList{"click@1.10", "click@3.10", "click@3.25"})) << "0.15 s apart is two clicks";
}

class KivDropDragSourceTest : public ShelfControllerFixture {
protected:
    void SetUp() override
    {
        ShelfControllerFixture::SetUp();
        // The values are copied out during the call, so the assertions made after the mouse move
        // don't depend on the QDrag still existing.
        KivDropDragSourceView::runDrag = [this](QDrag* drag) {
            dropped = drag->mimeData()->data(KivDropMimeProviders::shelfContentsFormat);
            urls = drag->mimeData()->urls();
            text = drag->mimeData()->text();
            pileSize = drag->pixmap().deviceIndependentSize().toSize();
            sourceDuringDrag = KivDropDragState::source();
            // Runs before the answer is returned, so what it does to the files has happened by the
            // time the view handles the end of the drag.
            if (whileDragging)
                whileDragging();
            return answer;
        };
    }
    void TearDown() override
    {
        // The hook is static and its lambda holds this fixture, so it must be cleared before the
        // fixture goes away.
        KivDropDragSourceView::runDrag = nullptr;
        ShelfControllerFixture::TearDown();
    }
    QByteArray dropped;
    QList<QUrl> urls;
    QString text;
    QSize pileSize;
    QPointer<KivDropShelf> sourceDuringDrag;
    std::function<void()> whileDragging;
    Qt::DropAction answer = Qt::CopyAction;
};

TEST_F(KivDropDragSourceTest, aDragStartsPastThreePointsAndCarriesWhatTheItemsAre)
{
    const QString photo = writeFile("p.png", "x"), notes = writeFile("n.txt", "y");
    QList<KivDropItem> items{KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(photo)}),
                             KivDropItem::make(KivDropItem::Link{QUrl("https://example.org")}),
                             KivDropItem::make(KivDropItem::Text{"hello"}),
                             KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(notes)})};
    KivDropShelf* shelf = controller->show(std::nullopt, items, std::nullopt, false);
    queue->runPending();

    QWidget host;
    host.resize(300, 300);
    KivDropDragSourceView view(&host);
    view.setGeometry(0, 0, 300, 300);
    view.shelf = shelf;
    int asked = 0;
    QList<KivDropItem> offer;
    view.items = [&] {
        ++asked;
        return offer;
    };
    QList<bool> presses;
    view.onPress = [&](bool on) { presses << on; };
    int clicked = 0;
    view.clicks.onClick = [&](Qt::KeyboardModifiers) { ++clicked; };
    host.show();

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(103, 100));
    EXPECT_EQ(asked, 0) << "exactly 3 points is still a click";
    // 104 is 4 points from the press at 100, the first move past the limit. An empty offer starts
    // no drag but leaves the press alive, so the move to 120 can still start one.
    QTest::mouseMove(&view, QPoint(104, 100));
    QTest::mouseMove(&view, QPoint(110, 100));
    EXPECT_EQ(asked, 2) << "nothing to drag: every move asks again";
    EXPECT_TRUE(urls.isEmpty());

    // Three of the shelf's four items are offered, which is why carriedEverything() is false
    // below.
    offer = shelf->items().mid(0, 3);
    QTest::mouseMove(&view, QPoint(120, 100));
    EXPECT_EQ(sourceDuringDrag, shelf);
    EXPECT_EQ(KivDropDragState::source(), nullptr) << "cleared when the drag ended";
    EXPECT_EQ(urls, (QList<QUrl>{QUrl::fromLocalFile(photo), QUrl("https://example.org")}));
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(KivDropMimeProviders::decodeContents(dropped),
              (QList<KivDropItem::Content>{items[0].content, items[1].content, items[2].content}));
    // Three items make two steps of 6 points beyond the 92-point card. Seven items stop at four
    // steps, which gives the 24 in the pile test.
    EXPECT_EQ(pileSize, QSize(92 + 12, 92 + 12));
    EXPECT_FALSE(view.carriedEverything());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(120, 100));
    EXPECT_EQ(clicked, 0) << "after a drag, no click";
    // A false can be reported several times in a row, so a handler must not count on presses and
    // releases coming in pairs.
    EXPECT_EQ(presses, (QList<bool>{true, false, false, false}));
}

TEST_F(KivDropDragSourceTest, aTakenDragDropsTheFilesTheTargetMovedAway)
{
    const QString a = writeFile("a.txt", "a"), b = writeFile("b.txt", "b");
    KivDropShelf* shelf = controller->show(std::nullopt,
                                           {KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(a)}),
                                            KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(b)})},
                                           std::nullopt, false);
    queue->runPending();
    QWidget host;
    KivDropDragSourceView view(&host);
    view.resize(200, 200);
    view.shelf = shelf;
    view.items = [shelf] { return shelf->items(); };
    host.show();

    // The target moves the file although the drag still answers CopyAction, so the shelf has to
    // find out from the disk what was taken.
    whileDragging = [&] { QFile::rename(a, home() + "/moved.txt"); };
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&view, QPoint(30, 10));
    EXPECT_TRUE(view.carriedEverything());
    ASSERT_EQ(shelf->items().size(), 1);
    EXPECT_EQ(shelf->items()[0].title(), "b.txt");
    EXPECT_TRUE(shelf->draggedOutAt().contains(shelf->items()[0].id));

    // A cancelled drag changes nothing.
    answer = Qt::IgnoreAction;
    // The file is gone, yet its item stays: after an ignored drag the shelf doesn't drop missing
    // files.
    whileDragging = [&] { QFile::remove(b); };
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&view, QPoint(30, 10));
    EXPECT_EQ(shelf->items().size(), 1);
}

TEST(KivDropDragSourcePile, sevenItemsStackFiveDeep)
{
    QList<KivDropItem> seven;
    for (int i = 0; i < 7; ++i)
        seven << KivDropItem::make(KivDropItem::Text{QString::number(i)});
    QPoint hot;
    const QPixmap p = KivDropDragSourceView::pile(seven, 1, &hot);
    EXPECT_EQ(p.size(), QSize(92 + 24, 92 + 24)) << "the fifth and later share one place";
    EXPECT_EQ(hot, QPoint(46, 46));
}

} // namespace
