/*
 * Checks buttons that a host widget paints itself instead of using child widgets. The host hands
 * over a function that lists the buttons in card coordinates and one that gives the card's
 * transform; the controls use them to place, hit-test and paint. The tests send mouse events to
 * the host, advance the manual queue and look at progress values, cues, haptics, the tooltip store
 * and pixels.
 */
#include "KitFixture.h"

#include "ui/KivDrawnControls.h"
#include "ui/KivPillButton.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipHost.h"

using namespace quavelin;
using namespace quavelin::test;

namespace {

// A host that draws a pill and a round button on a card scaled by a half
// and moved by (40, 20), as the toasts and the main panel draw theirs.
class ScaledHost : public QWidget {
public:
    ScaledHost()
    {
        resize(400, 200);
        tips = KivTooltips::install(this);
        // Both are passed as functions, not values, so the controls can ask for the current
        // buttons and transform.
        controls = new KivDrawnControls(this, [this] { return list(); }, [] { return card(); });
    }

    // Points are halved first and then moved: x becomes 40 + x / 2 and y becomes 20 + y / 2.
    static QTransform card()
    {
        QTransform t;
        t.translate(40, 20);
        t.scale(0.5, 0.5);
        return t;
    }

    // The two buttons differ on purpose: a pill with sound and an explanation, and a silent circle
    // with neither. Their names are the keys the tests look them up by.
    QList<KivDrawnButton> list()
    {
        KivPillButtonOptions pill;
        pill.title = QStringLiteral("Undo");
        pill.fill = KivTheme::bg2;
        pill.edge = KivTheme::blueEdge;
        pill.height = 40;
        pill.width = 120;
        pill.hoverScale = 1.05;
        pill.explanation = QStringLiteral("Put it back.");
        KivDrawnButton round;
        round.name = QStringLiteral("Close");
        round.rect = QRectF(300, 20, 40, 40);
        round.shape = KivDrawnButton::Shape::circle;
        round.silent = true;
        round.hover = KivDrawnHover::feedback(1.08, 1, KivHaptics::Level::tick);
        round.action = [this] { ++closed; };
        // Plain white, so that growth of the round button stands out against the black host.
        round.face = [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::white); };
        return {KivPillButton::drawn(QStringLiteral("Undo"), pill, QRectF(100, 20, 120, 40), [this] { ++undone; }), round};
    }

    int undone = 0;
    int closed = 0;
    int pressesSeen = 0;
    KivTooltips tips;
    KivDrawnControls* controls;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // Must be the same transform the controls were given, or the buttons would be drawn away
        // from where they react.
        p.setTransform(card());
        controls->paint(p);
    }
    // Counts the presses that get through to the host.
    void mousePressEvent(QMouseEvent*) override { ++pressesSeen; }
};

} // namespace

class KivDrawnControlsTest : public KitTest {};

TEST_F(KivDrawnControlsTest, controlsLieWhereTheCardTransformPutsThem)
{
    ScaledHost host;
    // The pill at (100, 20) lands at 40 + 50 = 90 and 20 + 10 = 30, and 120 by 40 shrinks to 60 by
    // 20. An unknown name gives an empty rectangle.
    EXPECT_EQ(host.controls->hostRect(QStringLiteral("Undo")), QRectF(90, 30, 60, 20));
    EXPECT_EQ(host.controls->hostRect(QStringLiteral("Nothing")), QRectF());
    // The round button's corner lies outside its circle.
    sendMouse(&host, QEvent::MouseMove, QPointF(191, 31), Qt::NoButton);
    // The circle's centre is (200, 40) with a radius of 10. The point (191, 31) is 9 away in both
    // directions, about 12.7 in all, so it misses although it lies within the rectangle.
    EXPECT_EQ(host.controls->hovered(), QString());
    sendMouse(&host, QEvent::MouseMove, QPointF(200, 40), Qt::NoButton);
    EXPECT_EQ(host.controls->hovered(), QStringLiteral("Close"));
}

TEST_F(KivDrawnControlsTest, aPressShrinksAndSoundsAndOnlyAReleaseOverTheControlActs)
{
    ScaledHost host;
    host.show();
    const QPointF undo = host.controls->hostRect(QStringLiteral("Undo")).center();
    sendMouse(&host, QEvent::MouseButtonPress, undo);
    // Both cues play on the press, before any release.
    EXPECT_EQ(cues, (std::vector<UISound>{UISound::appClick, UISound::toggleOff}));
    queue->advance(0.25);
    // The shrink is animated and has reached its end after 0.25 s.
    EXPECT_DOUBLE_EQ(host.controls->pressScale(QStringLiteral("Undo")), 0.94);
    // Dragged off, the press lets go of its shrink; released there, nothing runs.
    sendMouse(&host, QEvent::MouseMove, QPointF(10, 10));
    queue->advance(0.25);
    EXPECT_DOUBLE_EQ(host.controls->pressScale(QStringLiteral("Undo")), 1.0);
    sendMouse(&host, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::NoButton);
    EXPECT_EQ(host.undone, 0);

    sendMouse(&host, QEvent::MouseButtonPress, undo);
    // Both events go out without advancing the queue, so the action does not wait for the press
    // animation.
    sendMouse(&host, QEvent::MouseButtonRelease, undo, Qt::NoButton);
    EXPECT_EQ(host.undone, 1);
    EXPECT_EQ(host.pressesSeen, 0) << "presses on controls are theirs";

    // Drops the cues of the two presses on the pill, so that the silent button is judged alone.
    cues.clear();
    const QPointF close = host.controls->hostRect(QStringLiteral("Close")).center();
    sendMouse(&host, QEvent::MouseButtonPress, close);
    sendMouse(&host, QEvent::MouseButtonRelease, close, Qt::NoButton);
    EXPECT_EQ(host.closed, 1);
    EXPECT_TRUE(cues.empty()) << "a silent control plays no cue";

    // The point (10, 10) lies outside both buttons.
    sendMouse(&host, QEvent::MouseButtonPress, QPointF(10, 10));
    EXPECT_EQ(host.pressesSeen, 1) << "presses elsewhere reach the host";
}

TEST_F(KivDrawnControlsTest, hoverTapsGrowsAndExplainsAfterAShortRest)
{
    ScaledHost host;
    host.show();
    const QRectF undo = host.controls->hostRect(QStringLiteral("Undo"));
    sendMouse(&host, QEvent::MouseMove, undo.center(), Qt::NoButton);
    // Entering the control taps at once, before any time has passed.
    EXPECT_EQ(haptics->patterns(), std::vector<HapticPattern>{HapticPattern::levelChange}); // click
    queue->advance(0.25);
    EXPECT_DOUBLE_EQ(host.controls->hoverProgress(QStringLiteral("Undo")), 1.0);
    // Together with the 0.25 s above, the pointer has now rested for 0.35 s.
    queue->advance(0.1);
    ASSERT_TRUE(host.tips.store->active());
    EXPECT_EQ(host.tips.store->active()->text, QStringLiteral("Put it back."));
    // The tooltip gets the control's rectangle and the pointer in host coordinates, after the card
    // transform.
    EXPECT_EQ(host.tips.store->active()->control, undo);
    EXPECT_EQ(host.tips.store->active()->pointer, undo.center());

    // Moving on hides the bubble at once and taps for the next control.
    sendMouse(&host, QEvent::MouseMove, host.controls->hostRect(QStringLiteral("Close")).center(), Qt::NoButton);
    EXPECT_FALSE(host.tips.store->active());
    // One tap for each control entered: the pill, then the round button.
    EXPECT_EQ(haptics->performed.size(), 2u);
    // Leaving the host ends the hover, and both controls must run back to 0, the one left earlier
    // included.
    sendLeave(&host);
    queue->advance(0.3);
    EXPECT_DOUBLE_EQ(host.controls->hoverProgress(QStringLiteral("Close")), 0.0);
    EXPECT_DOUBLE_EQ(host.controls->hoverProgress(QStringLiteral("Undo")), 0.0);
    EXPECT_FALSE(host.tips.store->active());
}

TEST_F(KivDrawnControlsTest, aHoveredControlIsDrawnGrownAndBrighter)
{
    ScaledHost host;
    host.show();
    const QRectF undo = host.controls->hostRect(QStringLiteral("Undo"));
    const QRectF close = host.controls->hostRect(QStringLiteral("Close"));
    // The pill's dark fill shows the brightening.
    const QPoint fill(int(undo.left() + 12), int(undo.center().y()) + 4);
    // The circle ends at y 50, so row 50 is the first one below it and black at rest.
    const QPoint justBelow(int(close.center().x()), int(close.bottom()));
    const QImage rest = render(host);
    EXPECT_EQ(QColor(rest.pixel(justBelow)), QColor(Qt::black));

    sendMouse(&host, QEvent::MouseMove, undo.center(), Qt::NoButton);
    queue->advance(0.3);
    const QImage hoveredPill = render(host);
    // The hover adds 0.035 of full brightness, and 0.035 * 255 is about 9.
    EXPECT_NEAR(QColor(hoveredPill.pixel(fill)).red() - QColor(rest.pixel(fill)).red(), 9, 2); // 0.035 of full
    // Drawn at the card's scale, grown 1.05 about its centre: its outline
    // stays whole, its bottom edge half a pixel lower.
    bool edgeFound = false;
    // The height grows from 20 to 21, which puts the lower edge at 50.5. Rows 48 to 51 are
    // searched because smoothing may spread the line over neighbouring rows.
    for (int y = int(undo.bottom()) - 2; y <= int(undo.bottom()) + 1; ++y)
        edgeFound = edgeFound || colourDistance(QColor(hoveredPill.pixel(int(undo.center().x()), y)), KivTheme::blueEdge) < 60;
    EXPECT_TRUE(edgeFound);
    // Grown to 63 wide, the pill ends at 151.5. Column 153 must therefore stay black, which a pill
    // grown about its left corner or at full scale would not leave so.
    EXPECT_EQ(QColor(hoveredPill.pixel(int(undo.right()) + 3, int(undo.center().y()))), QColor(Qt::black));

    // Grown by 1.08, the round button reaches past its resting edge.
    sendMouse(&host, QEvent::MouseMove, close.center(), Qt::NoButton);
    queue->advance(0.3);
    // A radius of 10 * 1.08 = 10.8 covers about four fifths of row 50 at the middle column, enough
    // to turn the black pixel light.
    EXPECT_GT(QColor(render(host).pixel(justBelow)).lightness(), 120);
}
