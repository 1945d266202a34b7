/*
 * Checks the glow drawn around a widget, the breathing fill behind one and the arrow panel beside
 * an anchor. Time is driven by hand: a test attaches an effect, advances the manual queue and
 * compares the presented values or rendered pixels with worked-out numbers. Attaching a glow again
 * to the same target updates the view already there, which several tests rely on when they keep
 * using the first pointer.
 */
#include "KitFixture.h"

#include "ui/BorderGlow.h"
#include "ui/KivBreathingFill.h"
#include "ui/KivEnvironment.h"
#include "ui/KivOutsideArrow.h"
#include "ui/KivTheme.h"

using namespace quavelin;
using namespace quavelin::test;

// The target is smaller than its root, leaving 40 to 130 points around it for a glow that reaches
// beyond its bounds. It starts on screen, since the glow does not animate while hidden.
class BorderGlowTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        root.resize(300, 120);
        target = new QWidget(&root);
        target->setGeometry(50, 40, 120, 30);
        root.show();
    }
    QWidget root;
    QWidget* target = nullptr;
};

TEST_F(BorderGlowTest, capsuleOutlineGrowsByTheOutset)
{
    auto* view = BorderGlow{KivTheme::orangeLight, 999, false, false, true, std::nullopt, 4}.attach(target);
    ASSERT_TRUE(view->outline());
    // The line's centre lies at the outset less 1, so 4 moves it out by 3: 120 + 6 = 126 wide and
    // 30 + 6 = 36 high. The radius of 999 is cut to half that height, 18, which makes a capsule.
    EXPECT_EQ(*view->outline(), QRectF(-3, -3, 126, 36));
    EXPECT_DOUBLE_EQ(view->outlineRadius(), 18);
    // Outset 0: the line's centre sits 1 pt inside the bounds, radius from the caller.
    view = BorderGlow{KivTheme::orangeLight, 10, false, true, false, std::nullopt, 0}.attach(target);
    EXPECT_EQ(*view->outline(), QRectF(1, 1, 118, 28));
    EXPECT_DOUBLE_EQ(view->outlineRadius(), 10);
}

TEST_F(BorderGlowTest, eachStyleSetsItsStroke)
{
    const QColor c = KivTheme::blue;
    // The fields are set by name, so those not given here keep their defaults.
    auto style = [&](bool emphasized, bool permission, bool beacon) {
        BorderGlow g;
        g.color = c;
        g.emphasized = emphasized;
        g.permissionStyle = permission;
        g.beacon = beacon;
        return g;
    };
    struct Case {
        const char* what;
        bool emphasized, permission, beacon;
        QColor stroke;
        double width, shadowRadius, shadowOpacity;
        Qt::PenCapStyle cap;
        bool blur;
    };
    // The last row sets two styles at once: the beacon decides stroke, width, shadow and cap,
    // while the blur still comes from the permission style.
    const Case cases[] = {
        {"plain", false, false, false, lighter(c, 0.12), 2.5, 7, 1, Qt::FlatCap, false},
        {"emphasized", true, false, false, lighter(c, 0.3), 3.0, 9, 1, Qt::FlatCap, false},
        {"permission", false, true, false, c, 1.5, 7, 0, Qt::FlatCap, true},
        {"beacon", false, false, true, c, 2, 10, 0.9, Qt::RoundCap, false},
        {"beacon over permission", false, true, true, c, 2, 10, 0.9, Qt::RoundCap, true},
    };
    // The loop reuses one target, so it also shows that no value of the former style stays behind.
    // The name streamed into each check tells which row failed.
    for (const Case& k : cases) {
        auto* view = style(k.emphasized, k.permission, k.beacon).attach(target);
        const auto& b = view->border();
        EXPECT_EQ(b.strokeColor, k.stroke) << k.what;
        EXPECT_EQ(b.shadowColor, c) << k.what;
        EXPECT_DOUBLE_EQ(b.lineWidth, k.width) << k.what;
        EXPECT_DOUBLE_EQ(b.shadowRadius, k.shadowRadius) << k.what;
        EXPECT_DOUBLE_EQ(b.shadowOpacity, k.shadowOpacity) << k.what;
        EXPECT_EQ(b.cap, k.cap) << k.what;
        EXPECT_EQ(b.blurFilter, k.blur) << k.what;
    }
}

TEST_F(BorderGlowTest, dashesDecideMarchingAndTheShadowPath)
{
    // An empty dash list differs from no list: neither marches, but the empty list also goes
    // without a shadow path.
    auto* view = BorderGlow{KivTheme::gold, 16, false, false, true, QList<double>{}, 3}.attach(target);
    EXPECT_FALSE(view->hasAnimation(BorderGlowView::marchingKey));
    EXPECT_FALSE(view->shadowPath());
    EXPECT_TRUE(view->hasAnimation(BorderGlowView::edgeGlowKey));

    BorderGlow::remove(target);
    view = BorderGlow{KivTheme::gold, 16, false, false, true, std::nullopt, 3}.attach(target);
    EXPECT_FALSE(view->hasAnimation(BorderGlowView::marchingKey));
    EXPECT_TRUE(view->shadowPath());

    // Real dashes march and have no shadow path. The pattern is 6 + 5 = 11 long, so half a march
    // gives a phase of -5.5.
    view = BorderGlow{KivTheme::gold, 16, false, false, true, QList<double>{6, 5}, 3}.attach(target);
    EXPECT_TRUE(view->hasAnimation(BorderGlowView::marchingKey));
    EXPECT_FALSE(view->shadowPath());
    queue->advance(0.45); // half the march: the phase is minus half the pattern's length
    EXPECT_NEAR(view->presentation().dashPhase, -5.5, 0.1);
}

TEST_F(BorderGlowTest, reduceMotionLeavesAStillOutline)
{
    // Set on the root, yet it must take effect for the glow on the child target.
    KivEnvironment::setReduceMotion(&root, true);
    struct Case {
        bool permission, beacon;
        double opacity;
    };
    // Opacity is checked after half a second to show that it holds still: 0.9 for the beacon, 0.42
    // for the other two styles.
    for (const Case& c : {Case{false, true, 0.9}, Case{true, false, 0.42}, Case{false, false, 0.42}}) {
        BorderGlow glow;
        glow.color = KivTheme::red;
        glow.permissionStyle = c.permission;
        glow.beacon = c.beacon;
        auto* view = glow.attach(target);
        EXPECT_FALSE(view->hasAnimation(BorderGlowView::edgeGlowKey));
        queue->advance(0.5);
        EXPECT_DOUBLE_EQ(view->presentation().opacity, c.opacity);
    }
}

TEST_F(BorderGlowTest, styleChangesRestartTheAnimationAndColourChangesDoNot)
{
    BorderGlow glow{.color = KivTheme::blue};
    auto* view = glow.attach(target);
    EXPECT_DOUBLE_EQ(view->border().opacity, 0); // plain glow rests invisible
    queue->advance(0.5);
    const double plainMid = view->presentation().opacity;
    EXPECT_NEAR(plainMid, 0.5, 0.02);

    // Attaching again with just another colour must keep the running cycle. A restart would drop
    // the opacity from about 0.5 to the resting 0.
    glow.color = KivTheme::green;
    glow.attach(target);
    EXPECT_DOUBLE_EQ(view->presentation().opacity, plainMid); // still the same cycle

    // A change of style does restart: the opacity jumps to 0.35, the low end of the beacon's
    // cycle, with no time passing.
    glow.beacon = true;
    glow.attach(target);
    EXPECT_NEAR(view->presentation().opacity, 0.35, 1e-9); // the beacon's cycle starts now
    // One glowDuration is the way up: width from 2 to 4, shadow radius from 10 to 14, opacity from
    // 0.35 to 1. The next one leads back down.
    queue->advance(BorderGlowView::glowDuration);
    const auto peak = view->presentation();
    EXPECT_NEAR(peak.opacity, 1.0, 0.01);
    EXPECT_NEAR(peak.lineWidth, 4, 0.05);
    EXPECT_NEAR(peak.shadowRadius, 14, 0.2);
    queue->advance(BorderGlowView::glowDuration); // and reverses
    EXPECT_NEAR(view->presentation().lineWidth, 2, 0.05);
}

TEST_F(BorderGlowTest, glowAnimatesOnlyWhileOnScreen)
{
    // The root stays shown, so it is the target's own visibility that starts and stops the glow.
    // While hidden, the permission style presents its resting opacity of 0.18.
    target->hide();
    auto* view = BorderGlow{.color = KivTheme::blue, .permissionStyle = true}.attach(target);
    EXPECT_FALSE(view->hasAnimation(BorderGlowView::edgeGlowKey));
    EXPECT_DOUBLE_EQ(view->presentation().opacity, 0.18);
    target->show();
    EXPECT_TRUE(view->hasAnimation(BorderGlowView::edgeGlowKey));
    target->hide();
    EXPECT_FALSE(view->hasAnimation(BorderGlowView::edgeGlowKey));
}

TEST_F(BorderGlowTest, drawsOutsideItsTargetAndLeavesItsInsideAlone)
{
    KivEnvironment::setReduceMotion(&root, true); // a still beacon at 0.9
    BorderGlow{Qt::white, 999, false, false, true, std::nullopt, 4}.attach(target);
    // Over black, the red channel of the white glow reads directly as its strength. Column 110 is
    // the target's middle, 50 + 60.
    const QImage img = render(root, Qt::black);
    // The outline's centre line lies 3 pt outside the target's top edge (y 37).
    EXPECT_GT(QColor(img.pixel(110, 37)).red(), 150);
    // Its glow spreads further out, fading.
    const int near = QColor(img.pixel(110, 33)).red(), far = QColor(img.pixel(110, 26)).red();
    // The two samples lie 4 and 11 points above the line, so the nearer one must be brighter.
    EXPECT_GT(near, far);
    EXPECT_GT(near, 10);
    // The middle of the target is not covered.
    EXPECT_LT(QColor(img.pixel(110, 55)).red(), 20);
}

class KivBreathingFillTest : public KitTest {};

TEST_F(KivBreathingFillTest, breathesBetweenNothingAndItsPeak)
{
    QWidget row;
    row.resize(200, 40);
    row.show();
    auto* fill = KivBreathingFill{KivTheme::orange, 18, 0.2}.attachBehind(&row);
    EXPECT_TRUE(fill->isBreathing());
    EXPECT_DOUBLE_EQ(fill->presentedOpacity(), 0);
    // One breath in takes 1.08 s. The 0.54 s that follow are half the way back, hence about 0.5.
    queue->advance(1.08);
    EXPECT_NEAR(fill->presentedOpacity(), 1, 1e-6);
    queue->advance(0.54);
    EXPECT_NEAR(fill->presentedOpacity(), 0.5, 0.02);
    const QImage img = render(row, Qt::black);
    // The tint's alpha is the peak (0.2): at half a breath, 0.1 of orange over black.
    EXPECT_NEAR(QColor(img.pixel(100, 20)).red(), 232 * 0.1, 3);
    // The fill must follow its row's size without being attached again.
    row.resize(300, 60);
    EXPECT_EQ(fill->geometry(), QRect(0, 0, 300, 60));

    // Passing true as the last argument stops the breathing and holds the fill at half its
    // opacity.
    fill->configure(KivTheme::withOpacity(KivTheme::orange, 0.2), 18, true);
    EXPECT_FALSE(fill->isBreathing());
    EXPECT_DOUBLE_EQ(fill->presentedOpacity(), 0.5);
}

namespace {

// Collects the direction passed with each configure call, the latest one last.
struct ArrowLog {
    std::vector<bool> pointsRight;
};
// The arrow factory takes no arguments, so the arrows find the running test's log through this
// pointer. It is null outside KivOutsideArrowTest, and then nothing is recorded.
ArrowLog* arrowLog = nullptr;

// Stands in for the drawn arrow: it notes the direction and checks the colour in place of
// painting.
class RecordingArrow final : public KivDragHintArrow {
public:
    void configure(bool pointsRight, const QColor& color, bool) override
    {
        EXPECT_EQ(color, KivTheme::orangeLight);
        if (arrowLog)
            arrowLog->pointsRight.push_back(pointsRight);
    }
};

} // namespace

class KivOutsideArrowTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        arrowLog = &log;
        KivOutsideArrowAnchor::setArrowFactory([] { return new RecordingArrow; });
    }
    void TearDown() override
    {
        // The factory and the pointer are cleared while the log still exists, since the log dies
        // with the fixture.
        KivOutsideArrowAnchor::setArrowFactory({});
        arrowLog = nullptr;
        KitTest::TearDown();
    }
    ArrowLog log;
};

// Needs no fixture, as panelFrame works on plain numbers.
TEST(KivOutsideArrowGeometry, panelSitsBesideTheAnchorCentredOnIt)
{
    const QRectF anchor(400, 300, 1, 28); // bottom-left screen coordinates
    // To the right, the panel starts at 400 + 1 + 6 = 407. With equal heights of 28, centring
    // leaves y at 300.
    EXPECT_EQ(KivOutsideArrowAnchor::panelFrame(anchor, true, 116, 28, 6), QRectF(407, 300, 116, 28));
    const QRectF left = KivOutsideArrowAnchor::panelFrame(anchor, false, 116, 28, 6);
    EXPECT_DOUBLE_EQ(left.right(), anchor.left() - 6);
    EXPECT_DOUBLE_EQ(left.center().y(), anchor.center().y());
    // With unequal heights the centring shows: the anchor's middle is 100 + 20 = 120, less half of
    // 20 gives 110. The x is 10 + 2 = 12.
    EXPECT_EQ(KivOutsideArrowAnchor::panelFrame(QRectF(0, 100, 10, 40), true, 50, 20, 2), QRectF(12, 110, 50, 20));
}

TEST_F(KivOutsideArrowTest, waitsForItsWindowThenShowsAndRemovesThePanel)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto* anchor = KivOutsideArrow{false, 116, 28, 6}.make(&window);
    anchor->setGeometry(20, 50, 1, 28);
    anchor->place(); // the window is not on screen yet
    EXPECT_FALSE(anchor->arrowWindow());
    // Shown and hidden again at once, so the next attempt after 0.25 s finds no visible window and
    // must arrange another one.
    window.show();
    window.hide();
    queue->advance(0.25); // still hidden: tries again later
    EXPECT_FALSE(anchor->arrowWindow());
    window.show();
    queue->advance(0.25);
    // Fatal, because the lines below use the arrow's window.
    ASSERT_TRUE(anchor->arrowWindow());
    ASSERT_FALSE(log.pointsRight.empty());
    EXPECT_TRUE(log.pointsRight.back()); // from the left, so it points right, back at the anchor
    const QRect panel = anchor->arrowWindow()->geometry();
    const QPoint a = anchor->mapToGlobal(QPoint(0, 0));
    // QRect::right is one less than the true edge, hence the + 1. The panel ends 6 points before
    // the anchor.
    EXPECT_EQ(panel.right() + 1, a.x() - 6);
    EXPECT_EQ(panel.height(), 28);
    // QRect works in whole numbers: the middle of a height of 28 is 27 / 2 = 13 below the top.
    EXPECT_EQ(panel.center().y(), a.y() + 13);

    QPointer<QWidget> panelWindow = anchor->arrowWindow();
    delete anchor;
    // No event loop runs here, so pending deferred deletes have to be delivered by hand before the
    // panel can be checked as gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panelWindow.isNull());
}
