/*
 * Checks the look and the input handling of the card, its shadows and the two-segment toggle. The
 * card tests place one card at a fixed spot, render the root over a known background and compare
 * single pixels with blends worked out by hand. Hover and press are sent as events and settle once
 * the manual queue is advanced, while the shadow tests need no widget at all.
 */
#include "KitFixture.h"

#include "ui/BorderGlow.h"
#include "ui/KivCard.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QPushButton>

#include <cstdlib>

using namespace quavelin;
using namespace quavelin::test;

class KivCardTest : public KitTest {
protected:
    // The card covers x 80 to 320 and y 60 to 200, and the pixel positions in the tests rest on
    // this. The root leaves room around it for the shadow and owns the card, so it must outlive
    // the returned pointer.
    KivCard* makeCard(QWidget& root, KivCardOptions options)
    {
        root.resize(400, 260);
        auto* card = new KivCard(options, nullptr, &root);
        card->setGeometry(80, 60, 240, 140);
        root.show();
        return card;
    }
    // Samples the card's middle, 80 + 120 and 60 + 70. It renders afresh on every call, so it
    // shows the current hover state.
    QColor centre(QWidget& root) { return QColor(render(root, KivTheme::bg0).pixel(200, 130)); }
};

TEST_F(KivCardTest, restingCardDrawsItsTintedFillAndEdge)
{
    QWidget root;
    makeCard(root, {.tint = KivTheme::blue});
    const QImage img = render(root, KivTheme::bg0);
    // bg0 under black 48 %, white 2 %, blue 12 %.
    auto over = [](double base, double c, double a) { return base + (c - base) * a; };
    // Starting from 26: black leaves 13.5, white lifts it to 18.4 and the blue's red of 59 brings
    // it to about 23.2.
    double r = over(over(over(26, 0, 0.48), 255, 0.02), 59, 0.12);
    EXPECT_NEAR(QColor(img.pixel(200, 130)).red(), r, 2);
    // The edge, 2 points inside the card's side, in the tint at 55 %.
    const QColor edge(img.pixel(81, 130));
    EXPECT_GT(edge.blue(), edge.red() + 40);
    // The cast shadow lies below the card, and not under it.
    EXPECT_LT(QColor(img.pixel(200, 212)).red(), 24);
    // The card ends at y 200. At 12 points below it the shadow darkens the background, at 45
    // points it has faded again.
    EXPECT_GT(QColor(img.pixel(200, 245)).red(), QColor(img.pixel(200, 212)).red());
}

TEST_F(KivCardTest, notInteractiveCardOnlyBrightensItsFill)
{
    QWidget root;
    KivCard* card = makeCard(root, {.tint = KivTheme::orange});
    const QColor before = centre(root);
    // Hovering is noted on a card that is not interactive, but it neither lifts nor counts as
    // active hover.
    sendEnter(card, {10, 10});
    queue->advance(1);
    EXPECT_TRUE(card->isHovering());
    EXPECT_FALSE(card->hoverActive());
    EXPECT_DOUBLE_EQ(card->scale(), 1);
    const QColor after = centre(root);
    // An estimate from the drawn colour: with about 44 before, 5 % of the way to 232 is 9.4. The
    // exact step from 12 % to 17 % of tint is nearer 10.7, which the tolerance of 3 covers.
    EXPECT_NEAR(after.red() - before.red(), (232 - before.red()) * 0.05, 3); // 12 % to 17 %
    sendMouse(card, QEvent::MouseButtonPress, {10, 10});
    EXPECT_FALSE(card->isPressed());
    const QColor edge(render(root, KivTheme::bg0).pixel(81, 130));
    EXPECT_GT(edge.red(), edge.blue()); // never blue
}

TEST_F(KivCardTest, interactiveCardLiftsAndPressWinsUntilRelease)
{
    QWidget root;
    KivCard* card = makeCard(root, {.tint = KivTheme::blue, .interactive = true});
    auto* button = new QPushButton(QStringLiteral("Do"), card);
    button->setGeometry(20, 20, 80, 30);
    // Added after the root was shown, so the button does not appear by itself.
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    sendEnter(card, {5, 5});
    queue->advance(1);
    // The hover has settled after a second at 1.2 % growth.
    EXPECT_NEAR(card->scale(), 1.012, 1e-9);
    // Grown by 1.2 %, the edge now lies about 1.4 points further out.
    const QColor edge(render(root, KivTheme::bg0).pixel(79, 130));
    EXPECT_LE(colourDistance(edge, KivTheme::blueEdge), 40);

    // A click on a button inside works while the card shows its press.
    sendMouse(button, QEvent::MouseButtonPress, {10, 10});
    queue->advance(0.25);
    EXPECT_TRUE(card->isPressed());
    // The press replaces the hover scale and is not multiplied with it: 0.985, although the
    // pointer is still over the card.
    EXPECT_NEAR(card->scale(), 0.985, 1e-9);
    sendMouse(button, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    // The card sees the button's press without taking it away, so the button still clicks.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(card->isPressed());

    sendMouse(button, QEvent::MouseButtonPress, {10, 10});
    queue->advance(0.25);
    // Leaving ends the hover, yet the held button keeps the card pressed. The move goes to the
    // button because the widget that took the press keeps receiving the mouse.
    sendLeave(card);
    sendMouse(button, QEvent::MouseMove, {400, 400}); // dragged off the card
    queue->advance(1);
    EXPECT_TRUE(card->isPressed());
    EXPECT_NEAR(card->scale(), 0.985, 1e-9);
    sendMouse(button, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    queue->advance(1);
    EXPECT_FALSE(card->isPressed());
    // Back to exactly 1 and not 1.012, since the card was left during the press and no new enter
    // followed.
    EXPECT_DOUBLE_EQ(card->scale(), 1);
}

TEST_F(KivCardTest, pulseColourAddsAPermissionGlowOnTheCardsCorners)
{
    QWidget root;
    KivCard* plain = makeCard(root, {.tint = KivTheme::blue});
    // Without a pulse colour no glow view is attached at all.
    EXPECT_FALSE(BorderGlow::find(plain));
    QWidget root2;
    KivCard* pulsing = makeCard(root2, {.tint = KivTheme::blue, .pulseColor = KivTheme::orangeLight, .cornerRadius = 20});
    BorderGlowView* glow = BorderGlow::find(pulsing);
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->border().blurFilter);
    EXPECT_DOUBLE_EQ(glow->outlineRadius(), 20);
    // The line runs 1 point inside the 240 by 140 card, hence 238 by 138, and takes the card's
    // corner radius of 20.
    EXPECT_EQ(*glow->outline(), QRectF(1, 1, 238, 138));
}

TEST_F(KivCardTest, olderRenderingIsDarkerWithAPlainShadow)
{
    QWidget root;
    makeCard(root, {.tint = KivTheme::blue});
    const QColor normal = centre(root);
    // The variable is set while the second card is built and drawn, and removed before the checks
    // so that later tests get the normal look.
    setenv(KivCard::cardModeVariable, "old", 1);
    QWidget root2;
    makeCard(root2, {.tint = KivTheme::blue});
    const QColor old = centre(root2);
    unsetenv(KivCard::cardModeVariable);
    EXPECT_LT(old.red(), normal.red());
    EXPECT_LT(old.green(), normal.green());
}

TEST(KivPlatterShadow, smallAndLiftedShadowsFollowTheirFactors)
{
    struct Case {
        bool lifted, small;
        double opacity, radius, y;
    };
    // Small multiplies all three values by 0.9, lifted or not: 0.5, 22 and 12 become 0.45, 19.8
    // and 10.8.
    for (const Case c : {Case{false, false, 0.43, 16, 8}, Case{true, false, 0.5, 22, 12}, Case{false, true, 0.43 * 0.9, 16 * 0.9, 8 * 0.9},
                         Case{true, true, 0.45, 19.8, 10.8}}) {
        const KivPlatterShadow s{28, c.lifted, c.small};
        EXPECT_NEAR(s.opacity(), c.opacity, 1e-9);
        EXPECT_NEAR(s.radius(), c.radius, 1e-9);
        EXPECT_NEAR(s.offsetY(), c.y, 1e-9);
    }
    // Never more than 60 points beyond the platter.
    const auto shadow = KivPlatterShadow{28, true, false}.render({200, 100});
    // Positions are relative to the platter's top left corner. With a height of 100, the limit of
    // 60 allows rows from -60 to 160.
    EXPECT_GE(shadow.origin.y(), -60);
    EXPECT_LE(shadow.origin.y() + shadow.image.height(), 160);
    // Subtracting the origin turns a platter point into an image pixel. The middle must be clear,
    // so that no shadow shows through a translucent platter.
    EXPECT_EQ(qAlpha(shadow.image.pixel((QPointF(100, 50) - shadow.origin).toPoint())), 0);
}

TEST(KivBakedShadow, anUpwardShadowStaysInsideItsImage)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 120, 40), 20, 20);
    const KivBakedShadow baked{0.5, 12, -14, Qt::black};
    // The upward offset counts by its size, 14 and not -14, giving 24 + 14 + 10 = 48. With the
    // sign kept, the padding would be too small for the blur.
    EXPECT_DOUBLE_EQ(baked.pad(), 2 * 12 + 14 + 10);
    const auto s = baked.render(shape);
    // The blur reaches about 3 sigma (18 pt) beyond the shape moved 14 up.
    EXPECT_LE(s.origin.y(), -14 - 18);
    // Finds the first row with any shadow in one column. If there is none it stays -1, and the
    // check below fails as well.
    int topRow = -1;
    for (int y = 0; y < s.image.height() && topRow < 0; ++y)
        if (qAlpha(s.image.pixel(60, y)) > 0)
            topRow = y;
    // A shadow that began in row 0 would have been cut off by the image's upper border.
    EXPECT_GT(topRow, 0); // the image's own first row is still clear
    EXPECT_EQ(qAlpha(s.image.pixel((QPointF(60, 20) - s.origin).toPoint())), 0);
}

class KivToggleTest : public KitTest {};

TEST_F(KivToggleTest, valueIsSetBeforeTheActionRuns)
{
    KivToggle* toggle = nullptr;
    std::vector<std::pair<bool, bool>> calls; // value passed, value read
    // The action needs the toggle it belongs to, which does not exist yet when the lambda is made.
    // It captures the pointer by reference, and the next line fills it in before any click.
    KivToggle t(false, QStringLiteral("Block it."), [&](bool on) { calls.emplace_back(on, toggle->isOn()); });
    toggle = &t;
    t.show();
    EXPECT_EQ(t.size(), QSize(78, 24));
    EXPECT_EQ(t.accessibleName(), QStringLiteral("Setting"));
    auto* on = t.segmentButton(1);
    sendMouse(on, QEvent::MouseButtonPress, {10, 8});
    sendMouse(on, QEvent::MouseButtonRelease, {10, 8}, Qt::NoButton);
    // One click gives one call, and the value read inside it is already the new one. An action run
    // before the change would record true and false.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, true}}));
    // Built without an action: a click must still change the value.
    KivToggle silent(true, std::nullopt);
    auto* off = silent.segmentButton(0);
    silent.show();
    sendMouse(off, QEvent::MouseButtonPress, {10, 8});
    sendMouse(off, QEvent::MouseButtonRelease, {10, 8}, Qt::NoButton);
    EXPECT_FALSE(silent.isOn());
}
