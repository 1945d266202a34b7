/*
 * Checks the small indicator widgets in two ways: by the numbers their geometry functions return,
 * and by pixels sampled from a rendered root widget. Expected pixel positions are the widget's
 * offset in the root plus the position worked out inside it, so moving a widget means changing the
 * samples too. The note pill and trail tests also use the fixture's queue to step animations and
 * deferred work, while the slider, ring and arc tests need no fixture.
 */
#include "KitFixture.h"

#include "ui/KivEnvironment.h"
#include "ui/KivLabel.h"
#include "ui/KivNotePill.h"
#include "ui/KivProgressRing.h"
#include "ui/KivScrollingTrail.h"
#include "ui/KivSlider.h"
#include "ui/KivSpinningArc.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QScrollBar>
#include <QVBoxLayout>

using namespace quavelin;
using namespace quavelin::test;

TEST(KivSlider, geometryFollowsValueRangeAndWidth)
{
    struct Case {
        double value, lower, upper, width, d;
        double thumbX;
    };
    // The usable length is the width less the thumb: 220 - 20 = 200, so 50 of 100 gives 100. A
    // control narrower than its thumb would give a negative length, hence the floor of 1.
    const Case cases[] = {
        {50, 0, 100, 220, 20, 100},  // half of usable 200
        {-5, 0, 100, 220, 20, 0},    // below the range: at the start
        {150, 0, 100, 220, 20, 200}, // above: at the end
        {3, 3, 3, 220, 20, 0},       // equal bounds: empty fill
        {1, 0, 1, 10, 20, 1},        // narrower than the thumb: usable 1
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(KivSlider::thumbX(c.value, c.lower, c.upper, c.width, c.d), c.thumbX) << c.value << " " << c.width;

    // The marker is centred where the thumb's centre would be, and clamped.
    EXPECT_DOUBLE_EQ(*KivSlider::markerLeading(25, 0, 100, 220, 20), 10 + 50 - 1);
    // Half the thumb (10) plus the full usable 200 is the marker's centre; taking off 1 gives its
    // leading edge.
    EXPECT_DOUBLE_EQ(*KivSlider::markerLeading(500, 0, 100, 220, 20), 10 + 200 - 1);
    // With equal bounds there is no place for a marker, so the result is empty, whereas thumbX
    // returns 0.
    EXPECT_FALSE(KivSlider::markerLeading(1, 2, 2, 220, 20));

    // Pointer to value: continuous, pinned at the ends, lower bound for an empty range.
    EXPECT_DOUBLE_EQ(KivSlider::valueAt(110, 0, 100, 220, 20), 50);
    // The pointer is measured from half a thumb in: 110 gives (110 - 10) / 200 = 0.5, hence 50.
    // Here the fraction is negative and is pinned to the lower bound.
    EXPECT_DOUBLE_EQ(KivSlider::valueAt(-40, 0, 100, 220, 20), 0);
    EXPECT_DOUBLE_EQ(KivSlider::valueAt(900, 0, 100, 220, 20), 100);
    EXPECT_DOUBLE_EQ(KivSlider::valueAt(150, 4, 4, 220, 20), 4);
    // 11.5 - 10 = 1.5 is beyond the usable length of 1, so the upper bound is returned.
    EXPECT_DOUBLE_EQ(KivSlider::valueAt(11.5, 0, 1, 10, 20), 1); // more than 1 pt right of the centre
}

TEST(KivSlider, pressMovesTheValueAtOnceAndDragsWriteContinuously)
{
    QWidget root;
    root.resize(260, 60);
    auto* slider = new KivSlider(120, 0, 100, 6, 20, KivTheme::orange, std::nullopt, &root);
    slider->setGeometry(20, 20, 220, 20);
    root.show();
    EXPECT_EQ(slider->value(), 120); // out of range until the user drags
    std::vector<double> written;
    QObject::connect(slider, &KivSlider::valueChanged, [&](double v) { written.push_back(v); });
    // The press alone already writes a value: (60 - 10) / 200 of the range is 25. The move to 115
    // gives 52.5, and 400 is pinned to 100.
    sendMouse(slider, QEvent::MouseButtonPress, {60, 10});
    sendMouse(slider, QEvent::MouseMove, {115, 10});
    sendMouse(slider, QEvent::MouseMove, {400, 10});
    sendMouse(slider, QEvent::MouseButtonRelease, {400, 10}, Qt::NoButton);
    // Three entries for four events: the release at the same place writes nothing more.
    EXPECT_EQ(written, (std::vector<double>{25, 52.5, 100}));
}

TEST(KivSlider, drawsTrackFillMarkerAndThumbInTheirColours)
{
    QWidget root;
    root.resize(260, 60);
    auto* slider = new KivSlider(50, 0, 100, 6, 20, KivTheme::orange, 75.0, &root);
    slider->setGeometry(20, 20, 220, 20);
    root.show();
    const QImage img = render(root, KivTheme::bg0);
    const int y = 30; // the track's middle
    EXPECT_LE(colourDistance(img.pixel(20 + 40, y), KivTheme::orange), 2);        // fill
    EXPECT_LE(colourDistance(img.pixel(20 + 110, y), Qt::white), 2);              // thumb centre (10 + 100)
    // The thumb covers rows 20 to 39, so this is close to its rim; the wider tolerance leaves room
    // for smoothed edge pixels.
    EXPECT_LE(colourDistance(img.pixel(20 + 110, 20 + 1), Qt::white), 40);        // thumb top edge
    const QColor track = lighter(KivTheme::bg0, 0.15);
    EXPECT_LE(colourDistance(img.pixel(20 + 190, y), track), 3);                  // bare track
    // The track is 6 high around row 30, so row 24 is clear of it and can show the marker by
    // itself. 75 of 100 puts the marker at 10 + 150.
    const QColor tick(img.pixel(20 + 160, y - 6));                                // marker above the track (centre 10 + 150)
    EXPECT_GT(tick.red(), KivTheme::bg0.red() + 60);
    EXPECT_LE(colourDistance(img.pixel(20 + 190, y - 6), KivTheme::bg0), 2);     // no marker there
    // The thumb's shadow reaches below the control's bottom edge.
    EXPECT_LT(QColor(img.pixel(20 + 110, 41)).red(), KivTheme::bg0.red());
}

TEST(KivProgressRing, lineWidthAndFootprintFollowTheSize)
{
    struct Case {
        double size, width, footprint;
    };
    // The line is 0.12 of the size but at least 2: 40 gives 4.8, while 16 would give 1.92 and is
    // raised to 2. The footprint adds one line width to the size, half for each side.
    for (const Case c : {Case{10, 2, 12}, Case{40, 4.8, 44.8}, Case{16, 2, 18}}) {
        KivProgressRing ring(KivTheme::blue, std::nullopt, c.size);
        EXPECT_DOUBLE_EQ(ring.lineWidth(), c.width);
        EXPECT_DOUBLE_EQ(ring.footprint(), c.footprint);
        // Rounded up, so that a footprint of 44.8 gets 45 whole pixels and the stroke is not cut
        // off.
        EXPECT_EQ(ring.width(), int(std::ceil(c.footprint)));
    }
    KivProgressRing ring(KivTheme::blue, QStringLiteral("checkmark"), 40);
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("Working"));
}

TEST(KivProgressRing, arcCoversTheFirstQuarterAndABitCounterClockwise)
{
    QWidget root;
    root.resize(60, 60);
    auto* ring = new KivProgressRing(Qt::white, std::nullopt, 40, &root);
    ring->move(5, 5);
    root.show();
    const QImage img = render(root, Qt::black);
    // The ring's centre is half the 44.8 footprint in from the widget's corner at (5, 5).
    const QPointF c(5 + 22.4, 5 + 22.4);
    auto at = [&](double degrees) {
        // Radius 20 is the middle of the stroke. The sine is subtracted because image rows grow
        // downwards, which makes positive angles run counter-clockwise.
        const double r = 20, a = degrees * M_PI / 180;
        return QColor(img.pixel(QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a)).toPoint())).red();
    };
    // Arc from the right-hand point up over the top (0° to 100.8°), the faint circle elsewhere.
    EXPECT_GT(at(45), 200);
    EXPECT_GT(at(95), 200);
    // The arc ends at 100.8 degrees, so 135 is already past it and shows just the faint circle.
    EXPECT_LT(at(135), 90);
    EXPECT_LT(at(270), 90);
    EXPECT_GT(at(270), 30); // the full circle at 0.22
}

TEST(KivSpinningArc, strokeReachesOutsideItsBoundsAndTakesNoClicks)
{
    QWidget root;
    root.resize(60, 60);
    auto* arc = new KivSpinningArc(Qt::white, 6, &root);
    arc->setGeometry(10, 10, 40, 40);
    root.show();
    // The widget spans x 10 to 50 and the 6 wide line is centred on its edge, covering about 47 to
    // 53. Samples at 48 and 51 therefore fall inside and outside the bounds.
    const QImage img = render(root, Qt::black);
    // The right-hand point of the ellipse is on the bounds' edge: the line spans both sides.
    EXPECT_GT(QColor(img.pixel(48, 28)).red(), 200);
    EXPECT_GT(QColor(img.pixel(51, 28)).red(), 200);
    // With this attribute Qt passes mouse events on to whatever lies beneath the arc.
    EXPECT_TRUE(arc->testAttribute(Qt::WA_TransparentForMouseEvents));
}

class KivNotePillTest : public KitTest {};

TEST_F(KivNotePillTest, capsuleHugsItsContentCentredAndWrapsWhenNarrow)
{
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    col->setContentsMargins(0, 0, 0, 0);
    auto* pill = new KivNotePill(QStringLiteral("Short note"), QStringLiteral("info.circle"), &root);
    col->addWidget(pill);
    // The stretch takes the spare height, so the pill keeps the height its text needs and the two
    // heights can be compared.
    col->addStretch(1);
    root.resize(500, 200);
    root.show();
    QWidget* cap = pill->capsule();
    // The pill itself fills the row; the capsule inside it is what hugs the text.
    EXPECT_EQ(pill->width(), 500);
    EXPECT_LT(cap->width(), 200);
    EXPECT_NEAR(cap->geometry().center().x(), 250, 1);
    const int oneLine = cap->height();

    QWidget narrow;
    auto* col2 = new QVBoxLayout(&narrow);
    col2->setContentsMargins(0, 0, 0, 0);
    auto* long_ = new KivNotePill(QStringLiteral("A much longer note that cannot fit on one line in a narrow panel"),
                                  QStringLiteral("info.circle"), &narrow);
    col2->addWidget(long_);
    col2->addStretch(1);
    narrow.resize(220, 300);
    narrow.show();
    EXPECT_LE(long_->capsule()->width(), 220);
    // More than 10 taller than the one-line capsule, which shows that the text wrapped rather than
    // being cut off.
    EXPECT_GT(long_->capsule()->height(), oneLine + 10);
}

TEST_F(KivNotePillTest, hoverBrightensAndGrowsExceptWithReduceMotion)
{
    for (const bool reduce : {false, true}) {
        QWidget root;
        KivEnvironment::setReduceMotion(&root, reduce);
        auto* col = new QVBoxLayout(&root);
        auto* pill = new KivNotePill(QStringLiteral("Note"), QStringLiteral("info.circle"), &root);
        col->addWidget(pill);
        root.resize(300, 80);
        root.show();
        // The enter goes to the capsule, not to the full-width pill around it, since the capsule
        // is what reacts.
        sendEnter(pill->capsule(), {5, 5});
        queue->advance(0.2);
        EXPECT_TRUE(pill->isHovered());
        // Hover progress still reaches 1 with reduced motion; what is held back is the growth
        // checked below.
        EXPECT_DOUBLE_EQ(pill->hoverProgress(), 1);
        const auto* effect = KivSurfaceEffect::find(pill->capsule());
        // Ends the test before the pointer is used if the capsule has no effect.
        ASSERT_TRUE(effect);
        EXPECT_DOUBLE_EQ(effect->total().scale, reduce ? 1.0 : 1.015);
        sendLeave(pill->capsule());
        queue->advance(0.2);
        EXPECT_DOUBLE_EQ(pill->hoverProgress(), 0);
    }
}

class KivScrollingTrailTest : public KitTest {
protected:
    // Makes n widgets of fixed width without a parent. They are handed to setItems, which must
    // place them under the trail: mapTo in the first test requires the trail to be an ancestor.
    static QList<QWidget*> items(int n, int width)
    {
        QList<QWidget*> out;
        for (int i = 0; i < n; ++i) {
            auto* w = new QWidget;
            w->setFixedSize(width, 20);
            out << w;
        }
        return out;
    }
};

TEST_F(KivScrollingTrailTest, shortTrailSitsCentredOrAtTheLeadingEdge)
{
    for (const bool centered : {true, false}) {
        KivScrollingTrail trail(centered, 33);
        trail.resize(400, 33);
        const auto list = items(2, 40);
        trail.setItems(list);
        trail.show();
        // Lets pending layout events run, so that the item positions read below are final.
        QCoreApplication::processEvents();
        EXPECT_EQ(trail.maximumScroll(), 0);
        // The content is 93 wide: two items of 40, a gap of 6 after each, and 1 more at the end.
        // Centred in 400, that leaves 153 on the left.
        const int left = list.first()->mapTo(&trail, QPoint(0, 0)).x();
        if (centered)
            EXPECT_NEAR(left, (400 - (40 + 6 + 40 + 6 + 1)) / 2, 2);
        else
            EXPECT_EQ(left, 0);
    }
}

TEST_F(KivScrollingTrailTest, longTrailKeepsItsNewestItemInView)
{
    KivScrollingTrail trail(false, 33);
    trail.resize(200, 33);
    // Six items of 60 take 360 before any gaps, well over the 200 visible, so the trail has to
    // scroll.
    trail.setItems(items(6, 60));
    trail.setLastID(QStringLiteral("a/b/c/d/e/f"));
    // Runs the work that setLastID queued while the trail is still hidden.
    queue->runPending();
    trail.show();
    QCoreApplication::processEvents();
    const int end = trail.maximumScroll();
    EXPECT_GT(end, 0);
    EXPECT_EQ(trail.scrollPosition(), end); // at the end at once when first shown

    // Moved away from the end by hand, so any scroll caused by the repeated id would show.
    trail.horizontalScrollBar()->setValue(0);
    trail.setLastID(QStringLiteral("a/b/c/d/e/f")); // the same id: no scroll
    queue->advance(1);
    EXPECT_EQ(trail.scrollPosition(), 0);

    trail.setItems(items(7, 60));
    trail.setLastID(QStringLiteral("a/b/c/d/e/f/g"));
    // This runs Qt's own events but not the fixture's queue, so the new layout is in place while
    // the scroll has yet to start.
    QCoreApplication::processEvents();
    EXPECT_EQ(trail.scrollPosition(), 0); // waits for the main queue's turn
    queue->runPending();
    // Caught part of the way: the scroll to a new item is animated, unlike the jump on first
    // showing. The further 0.2 lets it finish.
    queue->advance(0.175);
    const int mid = trail.scrollPosition();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, trail.maximumScroll());
    queue->advance(0.2);
    EXPECT_EQ(trail.scrollPosition(), trail.maximumScroll());
    // The seventh item made the range longer, so stopping at the old end would fail the check
    // above.
    EXPECT_GT(trail.maximumScroll(), end);
}
