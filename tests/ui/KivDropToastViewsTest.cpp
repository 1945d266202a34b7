/*
 * Renders the toast views off the presenter and checks their size, colours, buttons and animated
 * values, mostly by sampling pixels. The views take a content struct, a model or plain values, and
 * they lay out a card around the fixed centre (400, 180). Expected colours are computed by drawing
 * the theme's colour over the glass sampled from the same kind of card, because rims and fills are
 * translucent. The last tests follow taps, sounds and tooltips through the kit's shared services,
 * which have to be set up before the view is used.
 */
#include "KivToastTestFixture.h"

#include "platform/fakes/FakeHapticPerformer.h"
#include "ui/KivDropProgressToastModel.h"
#include "ui/KivSoundCue.h"
#include "ui/KivTheme.h"
#include "ui/views/KivDropHoldToastRoot.h"
#include "ui/views/KivDropProgressToastRoot.h"
#include "ui/views/KivDropResultToastRoot.h"
#include "ui/views/KivToastPieces.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// Compares the channels one by one and ignores alpha, so a test that cares about opacity must
// check it separately.
bool close(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult looksLike(const QColor& seen, const QColor& wanted, int tolerance = 30)
{
    // On a mismatch the message gives the seen colour with its alpha, which tells a transparent
    // pixel from a dark one.
    if (close(seen, wanted, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "saw " << seen.name(QColor::HexArgb).toStdString() << ", wanted about "
                                         << wanted.name().toStdString();
}

// `top` drawn over `bottom`, both with straight alpha.
QColor over(const QColor& top, const QColor& bottom)
{
    // The upper layer hides part of the lower one. Alpha 0.78 over 36/255 gives 0.78 + 0.141 *
    // 0.22, about 0.81.
    const double at = top.alphaF(), ab = bottom.alphaF() * (1 - at), a = at + ab;
    // Weights the channels by coverage and divides by the total alpha, since QColor stores
    // straight alpha. Two fully transparent colours would divide by zero and give 0 instead.
    auto mix = [&](double t, double b) { return a > 0 ? (t * at + b * ab) / a : 0; };
    QColor out;
    out.setRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                float(mix(top.blueF(), bottom.blueF())), float(a));
    return out;
}

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// Whether any pixel of the area is within `tolerance` of the colour.
bool contains(const QImage& img, const QRectF& area, const QColor& c, int tolerance = 12)
{
    // Clipped to the image, so an area reaching beyond the edge does not read invalid pixels.
    const QRect r = area.toAlignedRect() & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // Translucent pixels are passed over, so shadow and soft edges around a shape cannot
            // count as a match.
            if (p.alpha() > 200 && close(p, c, tolerance))
                return true;
        }
    return false;
}

// The other fields keep their defaults, which give a successful toast without buttons, with a
// green accent and scale 1.
KivDropResultToastRoot::Content plain(const QString& title, const QString& detail = {})
{
    KivDropResultToastRoot::Content c;
    c.title = title;
    c.detail = detail;
    return c;
}

} // namespace

class KivDropToastViewsTest : public KivToastTest {};

TEST_F(KivDropToastViewsTest, textColumnIsTheWiderTextWithin220And440)
{
    EXPECT_EQ(KivDropResultToastRoot::textWidth(QStringLiteral("Saved"), {}), 220);
    const QString longTitle = QStringLiteral("A title long enough to measure well over six hundred points across the toast card, surely");
    EXPECT_EQ(KivDropResultToastRoot::textWidth(longTitle, {}), 440);
    const QString mid = QStringLiteral("Moved 3 items to Client Exports, with room");
    const double measured = QFontMetricsF(KivToastType::detail()).horizontalAdvance(mid);
    // The system font decides this width. The two checks keep the measured width plus 4 strictly
    // between 220 and 440, so the comparison below tests the formula and not one of its limits.
    ASSERT_GT(measured, 216);
    ASSERT_LT(measured, 436);
    EXPECT_EQ(KivDropResultToastRoot::textWidth(QStringLiteral("Moved"), mid), std::ceil(measured) + 4);

    // Padding, badge, column, the least flexible space and padding.
    KivDropResultToastRoot small(plain(QStringLiteral("Saved")));
    // The sum is 314. The longest text adds 220 to it and makes the card 534 wide.
    EXPECT_EQ(small.cardSize(), QSizeF(20 + 22 + 14 + 220 + 14 + 4 + 20, 80));
    KivDropResultToastRoot wide(plain(longTitle));
    EXPECT_EQ(wide.cardSize().width(), 20 + 22 + 14 + 440 + 14 + 4 + 20);
}

TEST_F(KivDropToastViewsTest, resultCardIsDarkGlassWithAColouredRimAndAShadowBelow)
{
    KivDropResultToastRoot success(plain(QStringLiteral("Saved"), QStringLiteral("All good")));
    const QRectF card = success.cardRect();
    EXPECT_EQ(card.center(), QPointF(400, 180));
    const QImage img = render(&success);

    // Twelve points inside the right edge there is neither text nor rim, so this pixel is the bare
    // glass that the rim colour is computed from.
    const QColor glass = img.pixelColor(int(card.right()) - 12, 180);
    EXPECT_GT(glass.alpha(), 200);
    EXPECT_LT(std::max({glass.red(), glass.green(), glass.blue()}), 50);
    // The rim, green at 0.75, lies over the glass.
    EXPECT_TRUE(looksLike(img.pixelColor(int(card.left()), 180), over(withAlpha(KivTheme::green, 0.75), glass), 6));
    EXPECT_EQ(img.pixelColor(20, 20).alpha(), 0);
    // The same distance below and above the card. The shadow is offset downwards, so the lower
    // pixel must be darker.
    const int below = img.pixelColor(400, int(card.bottom()) + 6).alpha();
    const int above = img.pixelColor(400, int(card.top()) - 6).alpha();
    EXPECT_GT(below, 20);
    EXPECT_GT(below, above);
    // The 22-point badge sits 20 from the left and is centred in the 80-point card: (80 - 22) / 2
    // = 29.
    EXPECT_TRUE(contains(img, QRectF(card.left() + 20, 140 + 29, 22, 22), KivTheme::green));

    KivDropResultToastRoot::Content f = plain(QStringLiteral("Failed"), QStringLiteral("Disk full"));
    f.success = false;
    KivDropResultToastRoot failure(f);
    const QImage fimg = render(&failure);
    EXPECT_TRUE(looksLike(fimg.pixelColor(int(failure.cardRect().left()), 180), over(withAlpha(KivTheme::red, 0.75), glass), 6));
}

TEST_F(KivDropToastViewsTest, buttonsFollowWhatTheToastOffers)
{
    KivDropResultToastRoot::Content c = plain(QStringLiteral("Converted"));
    c.reveal = QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"));
    c.receiptAction = [] {};
    KivDropResultToastRoot withReveal(c);
    QStringList names;
    for (const auto& control : withReveal.controls())
        names << control.name;
    EXPECT_EQ(names, (QStringList{"Receipt", "Show in Finder"}));

    // The reveal URL is still set, but a failed result offers no button for it.
    c.success = false;
    c.receiptAction = {};
    KivDropResultToastRoot failed(c);
    EXPECT_TRUE(failed.controls().isEmpty());

    c.success = true;
    c.reveal.clear();
    c.canUndo = true;
    KivDropResultToastRoot undoable(c);
    names.clear();
    for (const auto& control : undoable.controls())
        names << control.name;
    EXPECT_EQ(names, (QStringList{"Undo", "Close"}));
    const QRectF closeRect = undoable.controls().last().rect;
    EXPECT_EQ(closeRect.size(), QSizeF(30, 30));
    // The rectangles from controls() count from the card's corner, which is why the padding of 20
    // completes the card's width. controlRect() gives the view's coordinates used for clicks.
    EXPECT_EQ(closeRect.right() + 20, undoable.cardSize().width());
}

TEST_F(KivDropToastViewsTest, goldTintColoursUndoRimAndBadge)
{
    KivDropResultToastRoot::Content c = plain(QStringLiteral("Tool is off"));
    c.canUndo = true;
    c.tint = KivTheme::gold;
    KivDropResultToastRoot root(c);
    EXPECT_EQ(root.accent(), KivTheme::gold);
    const QImage img = render(&root);
    const QRectF card = root.cardRect();
    const QColor glass = img.pixelColor(int(card.left()) + 12, 180);
    // The card's edge falls inside a pixel here, so that pixel is partly shadow.
    EXPECT_TRUE(looksLike(img.pixelColor(int(card.left()), 180), over(withAlpha(KivTheme::gold, 0.75), glass), 20));
    EXPECT_TRUE(contains(img, QRectF(card.left() + 20, 169, 22, 22), KivTheme::gold));

    const QRectF undo = root.controlRect(QStringLiteral("Undo"));
    // One pixel inside the left edge at mid-height hits the button's border. The tolerance is wide
    // because the border is softened where it meets the fill.
    const QColor edge = img.pixelColor(int(undo.left()) + 1, int(undo.center().y()));
    EXPECT_TRUE(looksLike(edge, KivTheme::gold, 45));
    // Gold at 0.24 over the dark glass: warm, yet far from full gold.
    const QColor fill = img.pixelColor(int(undo.left()) + 6, int(undo.top()) + 8);
    // Gold is 166 higher in red than in blue. At 0.24 that leaves a difference of about 40, while
    // red stays below 0.24 * 242 + 0.76 * 50, about 96.
    EXPECT_GT(fill.red() - fill.blue(), 25);
    EXPECT_LT(fill.red(), 130);
}

TEST_F(KivDropToastViewsTest, outcomeLinesReplaceTheDetailOnlyWhenBothListsShow)
{
    const QString title = QStringLiteral("Cleaned up the downloads folder");
    KivDropResultToastRoot::Content both = plain(title, QStringLiteral("short"));
    both.outcome = KivDropOutcome{{QStringLiteral("a.zip"), QStringLiteral("b.zip")}, {QStringLiteral("c.zip")},
                                  QStringLiteral("were deleted permanently"), QStringLiteral("couldn't be deleted")};
    KivDropResultToastRoot::Content bothNoDetail = both;
    bothNoDetail.detail.clear();
    KivDropResultToastRoot a(both), b(bothNoDetail);
    // Pixels can be compared only if both cards have the same size. The detail is shorter than the
    // title, so it does not widen the column.
    ASSERT_EQ(a.cardSize(), b.cardSize());
    const QImage withDetail = render(&a);
    // Identical images with and without the detail show that it is not drawn when both lists have
    // entries.
    EXPECT_EQ(withDetail, render(&b));
    // The column starts after padding, badge and gap: 20 + 22 + 14 = 56. It leaves out the green
    // badge, so a green found here comes from the text area.
    const QRectF column(a.cardRect().left() + 56, 140, 220, 80);
    EXPECT_TRUE(contains(withDetail, column, KivTheme::green, 20));
    EXPECT_TRUE(contains(withDetail, column, KivTheme::red, 20));

    KivDropResultToastRoot::Content failedOnly = both;
    failedOnly.outcome->done.clear();
    KivDropResultToastRoot::Content failedOnlyNoDetail = failedOnly;
    failedOnlyNoDetail.detail.clear();
    KivDropResultToastRoot c(failedOnly), d(failedOnlyNoDetail);
    const QImage red = render(&c);
    // With nothing in the done list the detail is drawn again, so removing it changes the image.
    EXPECT_NE(red, render(&d));
    EXPECT_FALSE(contains(red, column, KivTheme::green, 20));
    EXPECT_TRUE(contains(red, column, KivTheme::red, 20));
}

TEST_F(KivDropToastViewsTest, smallScreensDrawTheCardSmallerAroundTheSameCentre)
{
    KivDropResultToastRoot::Content c = plain(QStringLiteral("Saved"));
    c.displayScale = 0.7098;
    KivDropResultToastRoot root(c);
    const QRectF card = root.cardRect();
    // 314 * 0.7098 is about 222.9. The card's left edge then lies near 288.6, inside a pixel, so
    // the rim check below allows a tolerance of 20.
    EXPECT_NEAR(card.width(), 314 * 0.7098, 1e-6);
    EXPECT_NEAR(card.height(), 80 * 0.7098, 1e-6);
    EXPECT_EQ(card.center(), QPointF(400, 180));
    const QImage img = render(&root);
    const QColor glass = img.pixelColor(int(card.right()) - 8, 180);
    EXPECT_TRUE(looksLike(img.pixelColor(int(card.left()), 180), over(withAlpha(KivTheme::green, 0.75), glass), 20));
    EXPECT_EQ(img.pixelColor(int(card.left()) - 3, int(card.top()) - 20).alpha(), 0);
}

TEST_F(KivDropToastViewsTest, progressLineFillsItsShareWithARoundMinimum)
{
    const QColor track(255, 255, 255, 36);
    const struct {
        std::optional<double> fraction;
        int filledAt;
        int emptyAt;
        QColor fill;
    } cases[] = {
        {std::nullopt, 55, 65, over(withAlpha(KivTheme::gold, 0.78), track)}, // still, 30 % wide
        {0.0, 5, 15, KivTheme::gold}, // a dot as wide as the bar is high
        {-1.0, 5, 15, KivTheme::gold},
        {0.5, 95, 105, KivTheme::gold},
        {1.5, 195, -1, KivTheme::gold},
    };
    for (const auto& c : cases) {
        KivProgressLine line(c.fraction, KivTheme::gold, track);
        line.resize(200, 10);
        const QImage img = render(&line);
        const QColor filled = img.pixelColor(c.filledAt, 5);
        EXPECT_TRUE(looksLike(filled, c.fill, 4)) << c.filledAt;
        // looksLike() ignores alpha, so the opacity needs its own check. It separates the
        // translucent fill of the unknown state from the solid gold.
        EXPECT_NEAR(filled.alpha(), c.fill.alpha(), 3);
        // At -1 the line is full and has no empty part to sample.
        if (c.emptyAt >= 0) {
            const QColor empty = img.pixelColor(c.emptyAt, 5);
            EXPECT_NEAR(empty.alpha(), 36, 3) << c.emptyAt;
        }
    }
}

TEST_F(KivDropToastViewsTest, progressLineSlidesBetweenKnownFractions)
{
    KivProgressLine line(0.2, KivTheme::gold, Qt::gray);
    line.setFraction(0.8);
    // Setting a fraction starts the slide but does not move the line yet.
    EXPECT_DOUBLE_EQ(*line.shownFraction(), 0.2);
    queue->advance(0.12);
    // Halfway through the slide the line is midway between 0.2 and 0.8. At 0.25 s in all it has
    // arrived.
    EXPECT_NEAR(*line.shownFraction(), 0.5, 0.02);
    queue->advance(0.13);
    EXPECT_DOUBLE_EQ(*line.shownFraction(), 0.8);
    line.setFraction(std::nullopt);
    // A change to unknown takes effect at once, as there is no number to slide towards.
    EXPECT_FALSE(line.shownFraction());
}

TEST_F(KivDropToastViewsTest, progressCardWidensForCancel)
{
    // The view keeps a pointer to the model, so the model is declared first and outlives it.
    KivDropProgressToastModel model;
    model.setTitle(QStringLiteral("Making ZIP…"));
    KivDropProgressToastRoot root(&model, 1);
    QSignalSpy moved(&root, &KivToastRootView::cardGeometryChanged);
    EXPECT_EQ(root.cardSize().width(), 440);
    EXPECT_TRUE(root.controls().isEmpty());
    const QImage img = render(&root);
    const QColor glass = img.pixelColor(int(root.cardRect().right()) - 12, 180);
    EXPECT_TRUE(looksLike(img.pixelColor(int(root.cardRect().left()), 180), over(withAlpha(KivTheme::gold, 0.85), glass), 6));

    int cancelled = 0;
    model.setCancel([&] { ++cancelled; });
    model.setCancelHelp(QStringLiteral("Stop this."));
    EXPECT_EQ(root.cardSize().width(), 540);
    // The cancel action widens the card by 100 and signals once. The help text changes no geometry
    // and must not signal.
    EXPECT_EQ(moved.count(), 1);
    ASSERT_EQ(root.controls().size(), 1);
    EXPECT_EQ(root.controls().first().help, QStringLiteral("Stop this."));
    click(&root, QStringLiteral("Cancel"));
    EXPECT_EQ(cancelled, 1);
    model.setCancel({});
    EXPECT_EQ(root.cardSize().width(), 440);
}

TEST_F(KivDropToastViewsTest, holdCountdownRunsGreenGoldRed)
{
    const QColor greenGold = KivDropHoldToastRoot::blend(KivTheme::green, KivTheme::gold, 0.5);
    // The expected values are the halved channel sums, (151, 210, 113). A tolerance of 1 absorbs
    // the rounding.
    EXPECT_TRUE(close(greenGold, QColor((61 + 242) / 2, (220 + 201) / 2, (151 + 76) / 2), 1));

    KivDropHoldToastRoot hold(QStringLiteral("Hold to delete"), {}, 0, 2, 1);
    // Progress is elapsed time over duration, limited to 1: 0.5 of 2 s gives 0.25, and 3 s still
    // gives 1. The colour runs from green to gold over the first half and on to red. The bar does
    // not follow progress linearly, as a quarter gives 0.2345.
    const struct {
        double at;
        double p;
        QColor colour;
        double share;
    } cases[] = {
        {0, 0, KivTheme::green, 0},
        {0.5, 0.25, greenGold, 0.2345},
        {1, 0.5, KivTheme::gold, 0.5},
        {2, 1, KivTheme::red, 1},
        {3, 1, KivTheme::red, 1},
    };
    for (const auto& c : cases) {
        const double p = hold.progress(c.at);
        EXPECT_DOUBLE_EQ(p, c.p) << c.at;
        EXPECT_TRUE(close(KivDropHoldToastRoot::countdownColor(p), c.colour, 1)) << c.at;
        EXPECT_NEAR(KivDropHoldToastRoot::barShare(p), c.share, 1e-4) << c.at;
    }

    // A duration of zero must not divide by zero: progress is 0 at the start and 1 at any later
    // time.
    KivDropHoldToastRoot instant(QStringLiteral("Hold"), {}, 0, 0, 1);
    EXPECT_EQ(instant.progress(0), 0);
    EXPECT_EQ(instant.progress(0.01), 1);

    // The view reads the time from the queue. It was given the start time 0, so after 1 s of 2 the
    // rim is at its gold midpoint.
    queue->advance(1);
    const QImage img = render(&hold);
    const QColor glass = img.pixelColor(int(hold.cardRect().right()) - 12, 180);
    EXPECT_TRUE(looksLike(img.pixelColor(int(hold.cardRect().left()), 180), over(withAlpha(KivTheme::gold, 0.85), glass), 6));
}

TEST_F(KivDropToastViewsTest, blendLimitsItsShare)
{
    // Compares rgba() values, because QColor's own comparison also looks at the colour spec and at
    // finer channel values than the 8 bits drawn.
    EXPECT_EQ(KivDropHoldToastRoot::blend(KivTheme::green, KivTheme::red, -0.3).rgba(), KivTheme::green.rgba());
    EXPECT_EQ(KivDropHoldToastRoot::blend(KivTheme::green, KivTheme::red, 2).rgba(), KivTheme::red.rgba());
    // An invalid colour counts as white, so blending from one stays defined.
    EXPECT_EQ(KivDropHoldToastRoot::blend(QColor(), KivTheme::red, 0).rgba(), QColor(Qt::white).rgba());
}

TEST_F(KivDropToastViewsTest, toastButtonsAreSilentKitButtonsWithTheToastsOwnTooltips)
{
    auto& performer = Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
    // Clears the haptics' shared throttle, so that a tap from an earlier test cannot swallow the
    // first one counted here.
    KivHaptics::resetThrottle();
    std::vector<UISound> cues;
    // The player is shared and captures the local vector by reference. It must be replaced before
    // this test returns, which the last line does.
    KivSoundCue::setPlayer([&](UISound s) { cues.push_back(s); });

    KivDropResultToastRoot::Content c = plain(QStringLiteral("Moved 3 files"));
    c.canUndo = true;
    c.undoHelp = QStringLiteral("Put the files back.");
    int undone = 0;
    c.undoAction = [&] { ++undone; };
    KivDropResultToastRoot root(c);
    root.show();
    ASSERT_TRUE(root.tooltips());
    const QRectF undo = root.controlRect(QStringLiteral("Undo"));
    moveTo(&root, undo.center());
    EXPECT_EQ(performer.patterns(), std::vector<HapticPattern>{HapticPattern::levelChange});
    // The tooltip appears after a delay that 0.31 s is long enough to cover. The hover tap above
    // came at once.
    queue->advance(0.31);
    ASSERT_TRUE(root.tooltips()->store->active());
    EXPECT_EQ(root.tooltips()->store->active()->text, QStringLiteral("Put the files back."));
    // The tooltip is anchored to the button's rectangle in the view's coordinates, the same ones
    // controlRect() returns.
    EXPECT_EQ(root.tooltips()->store->active()->control, undo);

    click(&root, QStringLiteral("Undo"));
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(cues.empty()) << "toast buttons play no sound";
    queue->advance(0.1);
    moveTo(&root, root.controlRect(QStringLiteral("Close")).center());
    queue->advance(0.31);
    ASSERT_TRUE(root.tooltips()->store->active());
    EXPECT_EQ(root.tooltips()->store->active()->text, QStringLiteral("Hide this message. Nothing is undone."));
    // Two taps in all, one for entering each button. The click on Undo added none.
    EXPECT_EQ(performer.performed.size(), 2u);

    KivDropHoldToastRoot hold(QStringLiteral("Hold to delete"), {}, 0, 2, 1);
    EXPECT_FALSE(hold.tooltips()) << "the hold toast explains nothing";
    KivSoundCue::setPlayer({});
}

TEST_F(KivDropToastViewsTest, thePresentersTapsGoThroughTheKitsHaptics)
{
    auto& performer = Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
    KivHaptics::resetThrottle();
    KivToastResult failed;
    failed.title = QStringLiteral("Couldn't move");
    failed.success = false;
    toast->show(failed); // a bump: two taps at the default strength
    // A bump is two separate taps, and the second comes a moment later, so time has to advance
    // before they are counted.
    queue->advance(0.05);
    EXPECT_EQ(performer.patterns(), (std::vector<HapticPattern>{HapticPattern::levelChange, HapticPattern::levelChange}));

    set(KivHaptics::enabledKey, false);
    // The second call comes well after the first, so the missing taps are due to the switch and
    // not to the throttle.
    queue->advance(1);
    toast->show(failed);
    EXPECT_EQ(performer.performed.size(), 2u) << "switched off, the toast taps nothing";
    // The presenter still asks for its bump, so the fixture has recorded two. The switch takes
    // effect further down, before the performer.
    EXPECT_EQ(haptics.size(), 2u);
}
