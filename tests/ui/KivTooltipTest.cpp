#include "KitFixture.h"

#include "ui/KivEnvironment.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivTooltipCallout.h"
#include "ui/KivTooltipHost.h"

using namespace quavelin;
using namespace quavelin::test;

namespace {

KivTooltipStore::Tip tipAt(QRectF control, QPointF pointer)
{
    return {QUuid::createUuid(), QStringLiteral("Explain"), control, pointer};
}

} // namespace

TEST(KivTooltipHost, placesTheBubbleInsideTheMarginsAimedAtThePointer)
{
    struct Case {
        const char* what;
        QSizeF host;
        QRectF control;
        QPointF pointer;
        double height;
        QRectF frame;
        bool pointsDown;
        double arrowX;
    };
    const Case cases[] = {
        // Narrow window: 120 wide from the left margin.
        {"narrow", {150, 400}, {10, 200, 40, 20}, {30, 210}, 40, {18, 145, 120, 49}, true, 28},
        // Wide window: 270 wide, centred on the control.
        {"wide", {1000, 600}, {400, 300, 100, 30}, {450, 310}, 50, {315, 235, 270, 59}, true, 135},
        // Control near the top with room below: below, arrow on top.
        {"top", {800, 600}, {300, 20, 100, 30}, {350, 30}, 50, {215, 56, 270, 59}, false, 135},
        // Near the bottom: above, arrow pointing down.
        {"bottom", {800, 600}, {300, 550, 100, 30}, {350, 560}, 50, {215, 485, 270, 59}, true, 135},
        // Neither side has room, above wins the tie and the body is pushed inside the margin.
        {"tie", {800, 100}, {300, 40, 100, 20}, {350, 50}, 60, {215, 18, 270, 69}, true, 135},
        // Pointer at the far left: the arrow stops 28 from the bubble's side.
        {"pointer left", {800, 600}, {300, 300, 100, 30}, {301, 310}, 50, {215, 235, 270, 59}, true, 86},
        {"pointer far right", {800, 600}, {20, 300, 700, 30}, {719, 310}, 50, {235, 235, 270, 59}, true, 242},
        // Hard against the right edge: kept 18 from it.
        {"right edge", {800, 600}, {740, 300, 50, 30}, {765, 310}, 50, {512, 235, 270, 59}, true, 242},
    };
    for (const Case& c : cases) {
        const auto tip = tipAt(c.control, c.pointer);
        const auto p = KivTooltipHost::place(c.host, tip, {tip.id, c.height}, 18, 6, 9);
        EXPECT_EQ(p.frame, c.frame) << c.what;
        EXPECT_EQ(p.pointsDown, c.pointsDown) << c.what;
        EXPECT_DOUBLE_EQ(p.arrowX, c.arrowX) << c.what;
        EXPECT_EQ(p.opacity, 1) << c.what;
    }
}

TEST(KivTooltipHost, anUnmeasuredTipIsLaidOutInvisiblyAtTheEstimate)
{
    const auto tip = tipAt({300, 300, 100, 30}, {350, 310});
    const auto p = KivTooltipHost::place({800, 600}, tip, {QUuid::createUuid(), 50}, 18, 6, 9);
    EXPECT_EQ(p.opacity, 0);
    EXPECT_EQ(p.bodyHeight, 80);
}

TEST(KivTooltipCallout, arrowSitsOnTheEdgeTwentyPointsWideAndKeepsClearOfCorners)
{
    const QRectF r(0, 0, 200, 60);
    const QPainterPath up = KivTooltipCallout{false, 100, 9, 16}.path(r);
    EXPECT_TRUE(up.contains(QPointF(100, 1)));   // near the tip
    EXPECT_FALSE(up.contains(QPointF(89, 8)));   // outside the 20-point base
    EXPECT_FALSE(up.contains(QPointF(1, 10))); // the rounded corner
    const QPainterPath down = KivTooltipCallout{true, 5, 9, 16}.path(r);
    // The tip may not come closer than 12 + radius to a side.
    EXPECT_TRUE(down.contains(QPointF(28, 58.5)));
    EXPECT_FALSE(down.contains(QPointF(5, 58.5)));
    EXPECT_EQ(down.boundingRect(), r);
}

class KivHoverHelpTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        root.resize(600, 400);
        tooltips = KivTooltips::install(&root);
        a = new QWidget(&root);
        a->setGeometry(100, 200, 80, 30);
        b = new QWidget(&root);
        b->setGeometry(300, 200, 80, 30);
        root.show();
        helpA = kivHoverHelp(a, QStringLiteral("Explains A"));
        helpB = kivHoverHelp(b, QStringLiteral("Explains B"));
    }
    const std::optional<KivTooltipStore::Tip>& active() const { return tooltips.store->active(); }

    QWidget root;
    KivTooltips tooltips;
    QWidget* a = nullptr;
    QWidget* b = nullptr;
    KivHoverHelp* helpA = nullptr;
    KivHoverHelp* helpB = nullptr;
};

TEST_F(KivHoverHelpTest, showsAfterThePointerRestsAndNotForAPassingPointer)
{
    sendEnter(a, {10, 10});
    queue->advance(0.2);
    sendLeave(a);
    queue->advance(0.5);
    EXPECT_FALSE(active());

    sendEnter(a, {10, 10});
    queue->advance(0.29);
    EXPECT_FALSE(active());
    queue->advance(0.02);
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->text, QStringLiteral("Explains A"));
    EXPECT_EQ(active()->control, QRectF(100, 200, 80, 30));
    EXPECT_EQ(active()->pointer, QPointF(110, 210));

    // The bubble follows the pointer and the control.
    sendHoverMove(a, {60, 20});
    EXPECT_EQ(active()->pointer, QPointF(160, 220));
    a->move(120, 180);
    EXPECT_EQ(active()->control, QRectF(120, 180, 80, 30));
}

TEST_F(KivHoverHelpTest, aLateCallFromTheOldControlNeverTouchesTheNewTip)
{
    sendEnter(a, {10, 10});
    queue->advance(0.31);
    ASSERT_TRUE(active());
    sendEnter(b, {5, 5}); // b reports its entry before a its exit
    sendLeave(a);
    EXPECT_FALSE(active()); // a's own tip went with it
    queue->advance(0.31);
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->id, helpB->id());
    sendHoverMove(a, {1, 1}); // stale events from a
    sendLeave(a);
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->id, helpB->id());
}

TEST_F(KivHoverHelpTest, keepsTheTextOfTheMomentThePointerArrived)
{
    sendEnter(a, {10, 10});
    helpA->setText(QStringLiteral("Changed"));
    queue->advance(0.31);
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->text, QStringLiteral("Explains A"));
    EXPECT_EQ(a->accessibleDescription(), QStringLiteral("Changed"));
}

TEST_F(KivHoverHelpTest, disappearingControlTakesItsBubble)
{
    sendEnter(a, {10, 10});
    queue->advance(0.31);
    ASSERT_TRUE(active());
    a->hide();
    EXPECT_FALSE(active());
    sendEnter(b, {10, 10});
    queue->advance(0.31);
    ASSERT_TRUE(active());
    delete b;
    EXPECT_FALSE(active());
}

TEST_F(KivHoverHelpTest, withoutTextStoreOrSizeThereIsNoBubble)
{
    auto* empty = new QWidget(&root);
    empty->setGeometry(10, 10, 50, 20);
    empty->show();
    kivHoverHelp(empty, QString());
    auto* flat = new QWidget(&root);
    flat->setGeometry(10, 50, 0, 20); // never laid out with a real size
    flat->show();
    kivHoverHelp(flat, QStringLiteral("Flat"));
    QWidget outside;
    outside.resize(50, 20);
    outside.show();
    kivHoverHelp(&outside, QStringLiteral("Nowhere"));
    for (QWidget* w : {empty, flat, &outside}) {
        sendEnter(w, {1, 1});
        queue->advance(0.5);
        EXPECT_FALSE(active());
        sendLeave(w);
    }
    EXPECT_EQ(outside.accessibleDescription(), QStringLiteral("Nowhere"));
    EXPECT_EQ(empty->accessibleDescription(), QString());
}

TEST_F(KivHoverHelpTest, alwaysHoverFollowsThePointerThroughTheTracker)
{
    KivEnvironment::setAlwaysHover(&root, true);
    sendEnter(a, {20, 15}); // reaches the tracker as 0.25, 0.5 of the control
    queue->advance(0.31);
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->pointer, QPointF(120, 215));
    sendHoverMove(a, {40, 15});
    EXPECT_EQ(active()->pointer, QPointF(140, 215));
    sendLeave(a);
    EXPECT_FALSE(active());
}

TEST_F(KivHoverHelpTest, hostDrawsTheBubbleInItsColourOnlyOnceMeasured)
{
    sendEnter(a, {40, 15});
    queue->advance(0.31);
    const auto placement = tooltips.host->placement();
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->opacity, 1);
    EXPECT_GT(placement->bodyHeight, 28); // text and padding
    const QImage img = render(root);
    const QRectF f = placement->frame;
    // Inside the body, right of the text: the bubble's colour.
    const QColor inside(img.pixel(int(f.right() - 6), int(f.top() + 12)));
    EXPECT_LE(colourDistance(inside, KivTooltips::bubbleColor()), 2);
    // Well outside: nothing drawn but the faint shadow.
    EXPECT_EQ(qAlpha(img.pixel(20, 20)), 0);
}
