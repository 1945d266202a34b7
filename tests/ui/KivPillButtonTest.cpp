/*
 * Drives pill buttons, segmented pills, the on/off switches and the path bar with synthetic mouse
 * events, then compares their geometry, cues, haptics and rendered pixels with worked-out values.
 * Animations and haptic throttling are stepped by hand: a test sends an input, advances the queue
 * and then reads the state. Cues and haptics pile up in the fixture during a test, so the loops
 * that compare whole lists clear them at the start of each pass. Most expected positions come from
 * two insets: 5 points at each side of a wide capsule and 4 points around a selection plate.
 */
#include "KitFixture.h"

#include "ui/BorderGlow.h"
#include "ui/KivPathBar.h"
#include "ui/KivPillButton.h"
#include "ui/KivScrollingTrail.h"
#include "ui/KivSegmentedPill.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QAccessible>
#include <QHBoxLayout>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// The sizing numbers in the tests lean on these values: 14 of padding on each side adds 28 to the
// content width, a height of 30 is also the diameter of a circle, and 1.05 is the hover scale
// asked for before any limit applies.
KivPillButtonOptions pill(QString title, std::optional<double> width = std::nullopt, bool stretches = false)
{
    KivPillButtonOptions s;
    s.title = std::move(title);
    s.fill = KivTheme::blue;
    s.edge = KivTheme::blueEdge;
    s.fontSize = 12;
    s.horizontalPadding = 14;
    s.height = 30;
    s.width = width;
    s.hoverScale = 1.05;
    s.stretches = stretches;
    return s;
}

} // namespace

class KivPillButtonTest : public KitTest {};

TEST_F(KivPillButtonTest, widthAndHoverScaleFollowTheSizingRules)
{
    // The outer width is passed to capsuleWidth separately, because a stretching pill has no width
    // of its own in the options. The hover scale is worked out from the options alone.
    struct Case {
        const char* what;
        KivPillButtonOptions options;
        double outer;
        double capsule;
        double hover;
    };
    // An icon with an empty title and no width gives a circle: the capsule is as wide as it is
    // high, 30.
    auto circle = pill(QString());
    circle.icon = QStringLiteral("xmark");
    auto emptyWide = pill(QString(), 300.0);
    // From 240 up, the capsule gives up 5 points on each side so that it has room to grow on
    // hover, and the scale fills exactly that room: 290 * 300 / 290 = 300, where 1.05 would reach
    // 304.5. At 200 there is no margin and the requested 1.05 stands. An empty title in a fixed
    // width shrinks the capsule to 30 but keeps the scale of its 300-point width.
    const Case cases[] = {
        {"wide fixed", pill(QStringLiteral("Save"), 300.0), 300, 290, 300.0 / 290.0},
        {"narrow fixed", pill(QStringLiteral("Save"), 200.0), 200, 200, 1.05},
        {"at 240", pill(QStringLiteral("Save"), 240.0), 240, 230, 240.0 / 230.0},
        {"stretching", pill(QStringLiteral("Save"), std::nullopt, true), 400, 390, 1.02},
        {"circle", circle, 30, 30, 1.05},
        {"empty title in a fixed width", emptyWide, 300, 30, 300.0 / 290.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(KivPillButton::capsuleWidth(c.options, c.outer), c.capsule) << c.what;
        EXPECT_NEAR(KivPillButton::hoverScaleFor(c.options), c.hover, 1e-9) << c.what;
    }
    auto capped = pill(QStringLiteral("Save"), 300.0);
    // The room to grow is an upper limit and not a target: 300 / 290 is about 1.034, so a smaller
    // request such as 1.01 is kept as it is.
    capped.hoverScale = 1.01;
    EXPECT_DOUBLE_EQ(KivPillButton::hoverScaleFor(capped), 1.01);

    // A natural pill is its content plus the padding; text is Inter 12 bold.
    KivPillButton natural(pill(QStringLiteral("Save")), {});
    const double title = QFontMetricsF(KivTheme::font(12, QFont::Bold)).horizontalAdvance(QStringLiteral("Save"));
    // The widget width is a whole number, so the sum is rounded up; rounding down could leave the
    // title a fraction short of its advance.
    EXPECT_EQ(natural.width(), int(std::ceil(title + 28)));
    EXPECT_EQ(natural.height(), 30);
    auto withIcon = pill(QStringLiteral("Save"));
    withIcon.icon = QStringLiteral("checkmark");
    // contentWidth leaves the padding out: 12 for the icon, 7 for the gap, then the title.
    EXPECT_DOUBLE_EQ(KivPillButton::contentWidth(withIcon), 12 + 7 + title);
    auto withSwitch = withIcon;
    withSwitch.switchGlyph = true;
    // The icon is still set here, yet its 12 points are not counted: the switch glyph takes its
    // place with 1.75 * 17 = 29.75 points, and the gap of 7 stays.
    EXPECT_DOUBLE_EQ(KivPillButton::contentWidth(withSwitch), 1.75 * 17 + 7 + title);
}

TEST_F(KivPillButtonTest, drawsItsCapsuleAndSwitchGlyphInsteadOfTheIcon)
{
    QWidget root;
    root.resize(300, 60);
    auto options = pill(QStringLiteral("Wi-Fi"));
    options.icon = QStringLiteral("wifi");
    // False still asks for a switch glyph, one drawn in its off state. Leaving the field unset is
    // what gives the plain icon.
    options.switchGlyph = false;
    auto* button = new KivPillButton(options, {}, &root);
    button->move(20, 15);
    root.show();
    const QImage img = render(root, KivTheme::bg0);
    const QRect r = button->geometry();
    // Content starts 14 points in. This sample is 20 further along but only 4 down, below the
    // 2-point edge and above the glyph, so it meets nothing but the fill.
    EXPECT_LE(colourDistance(img.pixel(r.left() + 14 + 20, r.top() + 4), KivTheme::blue), 3);  // fill
    EXPECT_LE(colourDistance(img.pixel(r.center().x(), r.top()), KivTheme::blueEdge), 40);       // edge, 2 pt
    // The switch glyph where the icon would be: off, a light grey track with the knob at the leading end.
    EXPECT_LE(colourDistance(img.pixel(r.left() + 14 + 25, r.center().y()), QColor(209, 209, 214)), 6);
    // The glyph is 29.75 points wide, so 8 falls on the knob at its leading end and 25, sampled
    // above, on the bare track.
    EXPECT_LE(colourDistance(img.pixel(r.left() + 14 + 8, r.center().y()), Qt::white), 6);
}

TEST_F(KivPillButtonTest, hoverHapticIsStrongestForTheRedFill)
{
    for (const bool red : {true, false}) {
        haptics->performed.clear();
        // Moves the clock well past the previous pass, so that the haptic throttle cannot swallow
        // the first tick of this one.
        queue->advance(1);
        auto options = pill(QStringLiteral("Delete"));
        options.fill = red ? KivTheme::red : KivTheme::orange;
        KivPillButton button(options, {});
        button.show();
        sendEnter(&button, {5, 5});
        // Both ticks of the red pill must have been performed by now; other fills stop at one, so
        // the wait also shows that no second tick follows for orange.
        queue->advance(0.1);
        const auto expected = red ? std::vector<HapticPattern>{HapticPattern::levelChange, HapticPattern::levelChange}
                                  : std::vector<HapticPattern>{HapticPattern::levelChange};
        EXPECT_EQ(haptics->patterns(), expected) << red;
    }
}

TEST_F(KivPillButtonTest, pressClicksTwiceUnlessSilentAndClickRunsTheAction)
{
    for (const bool silent : {false, true}) {
        cues.clear();
        auto options = pill(QStringLiteral("Go"));
        options.silent = silent;
        int runs = 0;
        KivPillButton button(options, [&] { ++runs; });
        button.show();
        const QPointF mid(button.width() / 2.0, 15);
        // The button is fed real press and release events, since the cues belong to the press
        // while the action belongs to the completed click. Silent drops both cues but must not
        // stop the action.
        sendMouse(&button, QEvent::MouseButtonPress, mid);
        sendMouse(&button, QEvent::MouseButtonRelease, mid, Qt::NoButton);
        EXPECT_EQ(runs, 1);
        const std::vector<UISound> expected = silent ? std::vector<UISound>{} : std::vector<UISound>{UISound::appClick, UISound::toggleOff};
        EXPECT_EQ(cues, expected);
    }
    // Only the capsule is the click area.
    int runs = 0;
    KivPillButton wide(pill(QStringLiteral("Go"), 300.0), [&] { ++runs; });
    wide.show();
    // The 290-point capsule of a 300-point pill starts at x = 5, so x = 2 is inside the widget but
    // in the margin kept for hover growth.
    sendMouse(&wide, QEvent::MouseButtonPress, {2, 15});
    sendMouse(&wide, QEvent::MouseButtonRelease, {2, 15}, Qt::NoButton);
    EXPECT_EQ(runs, 0);
}

TEST_F(KivPillButtonTest, pulseRingsThePillWithABeacon)
{
    auto options = pill(QStringLiteral("Allow"), 300.0);
    options.pulse = KivTheme::orangeLight;
    KivPillButton button(options, {});
    button.show();
    BorderGlowView* glow = BorderGlow::find(&button);
    // The glow is dereferenced below, so the test has to stop here if none was attached.
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->hasAnimation(BorderGlowView::edgeGlowKey));
    EXPECT_EQ(glow->border().strokeColor, KivTheme::orangeLight);
    // Around the 290-point capsule, 3 pt outside it.
    EXPECT_EQ(*glow->outline(), QRectF(5 - 3, -3, 296, 36));
    options.pulse.reset();
    // Options are applied as a whole, and applying them without a pulse must remove the glow that
    // the earlier options attached, not merely stop its animation.
    button.setOptions(options);
    EXPECT_FALSE(BorderGlow::find(&button));
}

class KivSegmentedPillTest : public KitTest {
protected:
    std::vector<KivPillSegment> three() const
    {
        // Filled by position, so the order must match the fields of KivPillSegment. Only the
        // second segment has an icon, and only the third sets the last field.
        return {{QStringLiteral("a"), QStringLiteral("One"), std::nullopt, KivTheme::blue, KivTheme::blueEdge, std::nullopt},
                {QStringLiteral("b"), QStringLiteral("Two"), QStringLiteral("star"), KivTheme::orange, KivTheme::orangeLight, std::nullopt},
                {QStringLiteral("c"), QStringLiteral("Three"), std::nullopt, KivTheme::green, KivTheme::teal, QStringLiteral("Third")}};
    }
    // Sends a press and a release at the centre in place of QAbstractButton::click(), so that the
    // button's own mouse handling and its press cues take part.
    void click(QAbstractButton* b)
    {
        const QPointF mid(b->width() / 2.0, b->height() / 2.0);
        sendMouse(b, QEvent::MouseButtonPress, mid);
        sendMouse(b, QEvent::MouseButtonRelease, mid, Qt::NoButton);
    }
};

TEST_F(KivSegmentedPillTest, selectionPlateSitsOnItsSegmentAndSlides)
{
    std::vector<QString> clicks;
    // No segment has the id "zzz", which exercises the fallback for an unknown selection. The
    // sound function answers for "c" alone, so clicks on the others have no cue.
    KivSegmentedPill pill(three(), QStringLiteral("zzz"), 30, KivTheme::white(0.25), 2,
                          [](const QString& id) { return id == QLatin1String("c") ? std::optional(UISound::pillSelectRight) : std::nullopt; },
                          std::nullopt, [&](const QString& id) { clicks.push_back(id); });
    pill.resize(300, 30);
    pill.show();
    // Each segment gets a third of the 300 points, and the plate sits 4 inside it on every side:
    // 100 - 8 = 92 wide and 30 - 8 = 22 high. The third segment's plate therefore starts at 200 +
    // 4 = 204.
    EXPECT_EQ(pill.selectionPlate(), QRectF(4, 4, 92, 22)); // no match: the first segment
    pill.setSelectedID(QStringLiteral("c"));
    queue->advance(0.1);
    const double x = pill.selectionPlate().left();
    // Strictly between the two resting positions, which proves that the plate slides and does not
    // jump.
    EXPECT_GT(x, 4);
    EXPECT_LT(x, 204);
    queue->advance(0.5);
    EXPECT_EQ(pill.selectionPlate(), QRectF(204, 4, 92, 22));

    // Clicking the selected segment still plays its cue and reports; the
    // control never changes its own selection.
    click(pill.segmentButton(2));
    click(pill.segmentButton(0));
    EXPECT_EQ(clicks, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(cues, std::vector<UISound>{UISound::pillSelectRight}); // presses are silent without a button sound
    // The last click was on "a", yet "c" stays selected: whoever owns the pill has to answer the
    // callback with setSelectedID.
    EXPECT_EQ(pill.selectedID(), QStringLiteral("c"));
}

TEST_F(KivSegmentedPillTest, hoverStaysOnTheNextSegmentWhenItsEntryComesFirst)
{
    KivSegmentedPill pill(three(), QStringLiteral("a"), 30, Qt::white, 2, {}, UISound::appClick, {});
    pill.resize(300, 30);
    pill.show();
    sendEnter(pill.segmentButton(0), {5, 5});
    EXPECT_EQ(pill.hoveredID(), QStringLiteral("a"));
    queue->advance(0.1);
    sendEnter(pill.segmentButton(1), {5, 5});
    // The leave of the first segment arrives after the entry of the second, so a leave may clear
    // the hover only if its own segment still holds it. Clearing it regardless would lose "b"
    // here.
    sendLeave(pill.segmentButton(0));
    EXPECT_EQ(pill.hoveredID(), QStringLiteral("b"));
    EXPECT_EQ(haptics->performed.size(), 2u); // a tick per entry, throttle permitting
    sendLeave(pill.segmentButton(1));
    EXPECT_FALSE(pill.hoveredID());
    // With a button sound, presses play the press style's cues.
    const QPointF mid(50, 11);
    sendMouse(pill.segmentButton(0), QEvent::MouseButtonPress, mid);
    EXPECT_EQ(cues, (std::vector<UISound>{UISound::appClick, UISound::toggleOff}));
}

TEST_F(KivSegmentedPillTest, miniSwitchChangesOnlyWhenTheStateDiffers)
{
    KivMiniSwitch toggle(false, true, QStringLiteral("Sounds"));
    toggle.show();
    EXPECT_EQ(toggle.size(), QSize(78, 24));
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Sounds"));
    // Asks the accessibility interface afresh on each call, so the same lambda reads the value
    // before and after the switch changes.
    auto value = [&] { return QAccessible::queryAccessibleInterface(&toggle)->text(QAccessible::Value); };
    EXPECT_EQ(value(), QStringLiteral("Off"));
    std::vector<bool> changes;
    QObject::connect(&toggle, &KivMiniSwitch::toggled, [&](bool on) { changes.push_back(on); });

    click(toggle.segmentButton(0)); // "off" while off
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(haptics->performed.empty());
    // The cue belongs to the click and not to the change: choosing "off" again still sounds, but
    // emits no signal and gives no haptic.
    EXPECT_EQ(cues, std::vector<UISound>{UISound::toggleOff});

    queue->advance(1);
    click(toggle.segmentButton(1));
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(toggle.isOn());
    // Unlike the plain segmented pill, the switch moves its own selection when clicked.
    EXPECT_EQ(toggle.selectedID(), QStringLiteral("on"));
    EXPECT_EQ(haptics->patterns(), std::vector<HapticPattern>{HapticPattern::levelChange}); // a click
    EXPECT_EQ(cues.back(), UISound::toggleOn);
    EXPECT_EQ(value(), QStringLiteral("On"));

    KivMiniSwitch wide(true, false, QStringLiteral("x"));
    EXPECT_EQ(wide.size(), QSize(104, 30));
    KivEnableRail rail(false, QStringLiteral("Prevent Sleep"), QStringLiteral("Keeps the computer awake."));
    EXPECT_EQ(rail.size(), QSize(148, 34));
    // Segment 0 is off and segment 1 is on, the same order that the clicks on the mini switch rely
    // on.
    EXPECT_EQ(rail.segments()[0].icon, QStringLiteral("power"));
    EXPECT_EQ(rail.segments()[1].icon, QStringLiteral("checkmark"));
    EXPECT_EQ(rail.segments()[1].fill, KivTheme::orange);
}

TEST_F(KivSegmentedPillTest, selectedSegmentDrawsItsColoursOverTheTrack)
{
    QWidget root;
    root.resize(320, 50);
    auto* pill = new KivSegmentedPill(three(), QStringLiteral("b"), 30, KivTheme::white(0.25), 2, {}, std::nullopt, {}, &root);
    pill->setGeometry(10, 10, 300, 30);
    root.show();
    const QImage img = render(root, KivTheme::bg0);
    // With the pill at x = 10 the second plate spans 114 to 206. So 120 lies inside its 2-point
    // edge, 115 on that edge, and 212 in the gap before the third plate starts at 214.
    EXPECT_LE(colourDistance(img.pixel(10 + 100 + 10, 25), KivTheme::orange), 3);   // the plate, left of the label
    EXPECT_LE(colourDistance(img.pixel(10 + 100 + 5, 25), KivTheme::orangeLight), 60); // its 2-point edge
    const QColor track(img.pixel(10 + 200 + 2, 25));                                 // track between plates
    EXPECT_LT(track.red(), KivTheme::bg0.red() + 2);
}

class KivPathBarTest : public KitTest {
protected:
    // Turns the row into a readable list by walking its child objects, so it reports creation
    // order. Objects of other types are skipped, and a symbol that is not the chevron shows up as
    // "?" and fails the comparison.
    static QStringList kinds(const KivPathBar& bar)
    {
        QStringList out;
        for (QObject* o : bar.trail()->row()->children()) {
            if (auto* s = qobject_cast<KivSymbolView*>(o))
                out << (s->name() == QLatin1String("chevron.right") ? QStringLiteral(">") : QStringLiteral("?"));
            else if (auto* p = qobject_cast<KivPillButton*>(o))
                out << QStringLiteral("pill:") + p->options().title;
            else if (auto* l = qobject_cast<KivPathCurrentLabel*>(o))
                out << QStringLiteral("label:") + l->title();
        }
        return out;
    }
};

TEST_F(KivPathBarTest, levelsWithActionsArePillsAndTheRestAreLabels)
{
    auto go = [] {};
    KivPathBar one(QStringLiteral("Back"), QStringLiteral("Go back."), go, {{QStringLiteral("Home"), go}});
    // Carries out pending deleteLater() calls, so that widgets already given up by the row are not
    // listed among its children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Home has an action but is the last level, the one being shown, so it is a label and not a
    // pill.
    EXPECT_EQ(kinds(one), (QStringList{QStringLiteral(">"), QStringLiteral("label:Home")}));
    EXPECT_EQ(one.backButton()->options().icon, QStringLiteral("arrow.left"));
    EXPECT_EQ(one.height(), 36);

    KivPathBar three(QStringLiteral("Back"), QStringLiteral("Go back."), go,
                     {{QStringLiteral("Drives"), go}, {QStringLiteral("Macintosh HD"), {}}, {QStringLiteral("Users"), go}});
    // A level becomes a pill only if it has an action and is not the last: Macintosh HD fails the
    // first condition, Users the second.
    EXPECT_EQ(kinds(three), (QStringList{QStringLiteral(">"), QStringLiteral("pill:Drives"), QStringLiteral(">"),
                                         QStringLiteral("label:Macintosh HD"), QStringLiteral(">"), QStringLiteral("label:Users")}));
    EXPECT_EQ(three.trail()->lastID(), QStringLiteral("Drives/Macintosh HD/Users"));
    // Drives is the only pill in the row, so the first match is the right one. Its explanation is
    // made from the level's title.
    auto* back = three.trail()->row()->findChild<KivPillButton*>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->options().explanation, QStringLiteral("Go back to Drives."));
}

#include <QAccessible>

TEST_F(KivPathBarTest, currentLevelReadsAsAHeading)
{
    KivPathCurrentLabel label(QStringLiteral("Downloads"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&label);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Heading);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Downloads"));
    EXPECT_EQ(label.height(), 29);
}
