/*
 * Plays synthetic enter, leave, hover and mouse events at small widgets and checks what the
 * feedback helpers do with them: animated scale and brightness, haptic taps, sound cues and
 * callbacks. The fixture supplies the state the tests read back: queue for time, haptics and cues
 * for what was played, defaults for settings. A typical test attaches a helper, sends an event,
 * advances the queue, then reads the helper or the widget's KivSurfaceEffect. Loops that reuse the
 * haptics or cues records clear them first, because the expected counts are per case.
 */
#include "KitFixture.h"

#include "ui/KivAnimation.h"
#include "ui/KivEnvironment.h"
#include "ui/KivHoverFeedback.h"
#include "ui/KivHoverTracker.h"
#include "ui/KivPressStyle.h"
#include "ui/KivSurfaceEffect.h"

#include <QPushButton>

using namespace quavelin;
using namespace quavelin::test;

class KivAnimationTest : public KitTest {};

TEST_F(KivAnimationTest, followsItsCurveOnTheManualClock)
{
    KivAnimatedValue v(0);
    int changes = 0;
    v.onChange = [&] { ++changes; };
    bool done = false;
    v.animateTo(10, KivCurve::easeInOut(0.5), [&] { done = true; });
    queue->advance(0.25);
    EXPECT_NEAR(v.value(), 5, 0.5); // ease-in-out is half way at half time
    EXPECT_FALSE(done);
    // 0.25 + 0.26 = 0.51, just past the 0.5 duration, so the value must be exactly the target and
    // the completion must have run.
    queue->advance(0.26);
    EXPECT_DOUBLE_EQ(v.value(), 10);
    EXPECT_TRUE(done);
    EXPECT_FALSE(v.isAnimating());
    // More than ten reports means onChange fires for the steps in between, not just at the start
    // and end.
    EXPECT_GT(changes, 10);
}

TEST_F(KivAnimationTest, replacingAnAnimationEndsTheOldOneAndStartsFromWhereItIs)
{
    KivAnimatedValue v(0);
    bool firstDone = false;
    v.animateTo(1, KivCurve::linear(1), [&] { firstDone = true; });
    queue->advance(0.5);
    const double mid = v.value();
    // The new animation takes over at about 0.5. The old completion has to run inside this call,
    // as the check below comes before the queue moves again.
    v.animateTo(0, KivCurve::linear(1));
    EXPECT_TRUE(firstDone);
    // A linear run from about 0.5 to 0 in one second moves only 0.01 in this time, well within the
    // 0.05 tolerance. Restarting from 1 or jumping to 0 would fall outside it.
    queue->advance(0.02);
    EXPECT_NEAR(v.value(), mid, 0.05);
    queue->advance(1);
    EXPECT_DOUBLE_EQ(v.value(), 0);
}

class KivHapticsTest : public KitTest {};

TEST_F(KivHapticsTest, acceptsOneTapPerSixtyMillisecondsProcessWide)
{
    struct Case {
        double gap;
        size_t taps;
    };
    // The last case fixes the boundary: a second tap exactly 0.06 after the first is still
    // dropped, so the gap has to be longer than that.
    for (const Case c : {Case{0.05, 1}, Case{0.07, 2}, Case{0.06, 1}}) {
        haptics->performed.clear();
        queue->advance(1); // well past any earlier tap
        KivHaptics::play(KivHaptics::Level::tick);
        queue->advance(c.gap);
        // The second tap uses another level on purpose: the limit is shared by the levels, not
        // kept for each one.
        KivHaptics::play(KivHaptics::Level::click);
        EXPECT_EQ(haptics->performed.size(), c.taps) << "gap " << c.gap;
    }
}

TEST_F(KivHapticsTest, switchedOffPlaysNothingAndDoesNotHoldBackLaterTaps)
{
    for (const QVariant& off : {QVariant(false), QVariant(0)}) {
        haptics->performed.clear();
        queue->advance(1);
        KivHaptics::play(KivHaptics::Level::tick); // accepted
        // Switching off comes after an accepted tap, so there is a stamp that the ignored tap
        // could wrongly overwrite.
        defaults->set(QLatin1String(KivHaptics::enabledKey), off);
        queue->advance(0.07);
        KivHaptics::play(KivHaptics::Level::tick); // off: nothing, stamp untouched
        defaults->set(QLatin1String(KivHaptics::enabledKey), true);
        queue->advance(0.01);                      // 0.08 after the accepted one
        // If the ignored tap had moved the stamp, this one would come just 0.01 after it and be
        // dropped, leaving one tap instead of two.
        KivHaptics::play(KivHaptics::Level::tick);
        EXPECT_EQ(haptics->performed.size(), 2u) << off.toString().toStdString();
    }
    // Only a Bool false or a zero turns haptics off.
    defaults->set(QLatin1String(KivHaptics::enabledKey), QStringLiteral("NO"));
    // Moves past the last tap of the loop, so that a missing tap here could not be blamed on the
    // rate limit.
    queue->advance(1);
    haptics->performed.clear();
    KivHaptics::play(KivHaptics::Level::tick);
    EXPECT_EQ(haptics->performed.size(), 1u);
}

// The three results form a ladder: one alignment, one level change, two level changes. Strength 0
// moves a level one step down and 2 one step up, stopping at the ends; with no strength stored,
// tick, click and bump map to the three steps in order.
TEST_F(KivHapticsTest, strengthShiftsEveryLevel)
{
    using P = HapticPattern;
    using L = KivHaptics::Level;
    struct Case {
        QVariant strength;
        L level;
        std::vector<P> patterns;
    };
    const std::vector<P> once = {P::alignment}, change = {P::levelChange}, twice = {P::levelChange, P::levelChange};
    // The string "2" counts as unset: tick stays at one alignment, where the number 2 would give a
    // level change. Strengths beyond 0 to 2 shift further: -3 takes bump down two steps, while 0
    // takes it down one, so clamping the strength itself to 0 to 2 would break the last two cases.
    const Case cases[] = {
        {QVariant(), L::tick, once},         {QVariant(), L::click, change},      {QVariant(), L::bump, twice},
        {QVariant(0), L::tick, once},        {QVariant(0), L::click, once},       {QVariant(0), L::bump, change},
        {QVariant(2), L::tick, change},      {QVariant(2), L::click, twice},      {QVariant(2), L::bump, twice},
        {QVariant(QStringLiteral("2")), L::bump, twice}, {QVariant(QStringLiteral("2")), L::tick, once},
        {QVariant(-3), L::bump, once},       {QVariant(9), L::tick, twice},
    };
    for (const Case& c : cases) {
        // An invalid QVariant stands for no stored value, so the key is removed; otherwise the
        // strength of an earlier case would remain.
        if (c.strength.isValid())
            defaults->set(QLatin1String(KivHaptics::strengthKey), c.strength);
        else
            defaults->remove(QLatin1String(KivHaptics::strengthKey));
        haptics->performed.clear();
        queue->advance(1);
        KivHaptics::play(c.level);
        // Long enough for the second tap of a double, which follows 0.04 later. It also keeps that
        // tap from landing in the next case's record.
        queue->advance(0.05);
        EXPECT_EQ(haptics->patterns(), c.patterns) << c.strength.toString().toStdString() << " level " << int(c.level);
    }
}

TEST_F(KivHapticsTest, aDoubleTapComesFortyMillisecondsLater)
{
    queue->advance(5);
    KivHaptics::play(KivHaptics::Level::bump);
    queue->advance(0.1);
    // Stops the test here if a tap is missing, because the next line indexes both entries. The
    // second tap arrives inside the 0.06 window, so the rate limit must not apply to it.
    ASSERT_EQ(haptics->performed.size(), 2u);
    EXPECT_NEAR(haptics->performed[1].at - haptics->performed[0].at, 0.04, 1e-9);
    // Raw numbers outside the known levels give an empty optional rather than the nearest level.
    EXPECT_EQ(KivHaptics::level(2), KivHaptics::Level::bump);
    EXPECT_FALSE(KivHaptics::level(3).has_value());
    EXPECT_FALSE(KivHaptics::level(-1).has_value());
}

class KivHoverTrackerTest : public KitTest {};

TEST_F(KivHoverTrackerTest, reportsFractionsFromTheTopLeftAndEndsOnHide)
{
    QWidget root;
    root.resize(300, 200);
    auto* target = new QWidget(&root);
    target->setGeometry(50, 40, 200, 100);
    root.show();
    std::vector<bool> hovers;
    std::vector<QPointF> moves;
    // The two callbacks are separate: the first gets changes of the hover state, the second gets
    // the position as a fraction of the target's size. For the 200 by 100 target, (50, 75) becomes
    // (0.25, 0.75).
    KivHoverTracker::attach(target, [&](bool in) { hovers.push_back(in); }, [&](QPointF p) { moves.push_back(p); });

    sendEnter(target, QPointF(0, 0));
    sendHoverMove(target, QPointF(200, 100));
    sendHoverMove(target, QPointF(50, 75));
    // Three entries for one enter and two moves: entering reports a position too.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], QPointF(0, 0));
    EXPECT_EQ(moves[1], QPointF(1, 1));
    EXPECT_EQ(moves[2], QPointF(0.25, 0.75));

    // Hiding ends the hover without a leave event. Showing again does not start a new one, so the
    // second hide has nothing to report.
    target->hide();
    target->show();
    target->hide();
    EXPECT_EQ(hovers, (std::vector<bool>{true, false})); // the exit is reported once
}

TEST_F(KivHoverTrackerTest, neverTakesAClick)
{
    QPushButton button(QStringLiteral("Go"));
    button.resize(80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // Attached after the clicked connection and with empty callbacks, so the test looks purely at
    // whether press and release still reach the button.
    KivHoverTracker::attach(&button, [](bool) {}, [](QPointF) {});
    sendEnter(&button, QPointF(10, 10));
    sendMouse(&button, QEvent::MouseButtonPress, QPointF(10, 10));
    sendMouse(&button, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KivHoverTrackerTest, alwaysHoverSwitchesTheSourceToTheTracker)
{
    for (const bool always : {false, true}) {
        QWidget root;
        root.resize(100, 100);
        // Set on the root rather than the target, and before kivOnHover is called, so the choice
        // is in place when the target registers.
        KivEnvironment::setAlwaysHover(&root, always);
        auto* target = new QWidget(&root);
        target->setGeometry(0, 0, 50, 50);
        root.show();
        std::vector<bool> reports;
        kivOnHover(target, [&](bool in) { reports.push_back(in); });
        sendEnter(target, QPointF(5, 5));
        sendLeave(target);
        // Each path reports once per change, never both.
        EXPECT_EQ(reports, (std::vector<bool>{true, false})) << always;
    }
}

class KivPressStyleTest : public KitTest {};

TEST_F(KivPressStyleTest, pressPlaysItsCuesAndCallsOnPress)
{
    struct Case {
        bool playsClick;
        bool silent;
        bool enabled;
        std::vector<UISound> cues;
        int presses;
    };
    // Pressing gives appClick, and playsClick adds toggleOff after it. Silent drops both cues but
    // still calls the callback, while a disabled button gives neither cue nor callback.
    const Case cases[] = {
        {false, false, true, {UISound::appClick}, 1},
        {true, false, true, {UISound::appClick, UISound::toggleOff}, 1},
        {true, true, true, {}, 1},
        {true, false, false, {}, 0},
    };
    for (const Case& c : cases) {
        cues.clear();
        QPushButton button(QStringLiteral("Go"));
        button.resize(80, 30);
        button.setEnabled(c.enabled);
        button.show();
        int presses = 0;
        KivPressStyle::apply(&button, c.playsClick, c.silent, [&] { ++presses; });
        sendMouse(&button, QEvent::MouseButtonPress, QPointF(10, 10));
        sendMouse(&button, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::NoButton);
        EXPECT_EQ(cues, c.cues);
        EXPECT_EQ(presses, c.presses);
    }
}

TEST_F(KivPressStyleTest, shrinksWhilePressedUnlessMotionIsReduced)
{
    for (const bool reduce : {false, true}) {
        cues.clear();
        QWidget root;
        KivEnvironment::setReduceMotion(&root, reduce);
        auto* button = new QPushButton(QStringLiteral("Go"), &root);
        button->resize(80, 30);
        root.show();
        auto* style = KivPressStyle::apply(button);
        sendMouse(button, QEvent::MouseButtonPress, QPointF(10, 10));
        // Part of the way through the shrink, so the scale must lie strictly between 1 and 0.94.
        queue->advance(0.1);
        if (!reduce) {
            EXPECT_LT(style->scale(), 1.0);
            EXPECT_GT(style->scale(), 0.94);
        }
        // 0.21 in total, by which time the shrink has ended. The scale is read from the surface
        // effect here, which shows that the style's value reaches what is drawn.
        queue->advance(0.11);
        EXPECT_DOUBLE_EQ(KivSurfaceEffect::of(button)->total().scale, reduce ? 1.0 : 0.94);
        EXPECT_EQ(cues.size(), 1u); // the cue plays either way
        sendMouse(button, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::NoButton);
        queue->advance(0.21);
        EXPECT_DOUBLE_EQ(style->scale(), 1.0);
    }
}

class KivHoverFeedbackTest : public KitTest {};

TEST_F(KivHoverFeedbackTest, growsBrightensAndLiftsWithAHapticOnEntry)
{
    QWidget root;
    root.resize(200, 100);
    auto* pill = new QWidget(&root);
    pill->setGeometry(50, 30, 100, 30);
    root.show();
    KivHoverFeedback::apply(pill, 1.05, 2, KivHaptics::Level::click);

    sendEnter(pill, QPointF(5, 5));
    // The first reading falls in mid-animation; the next 0.13 brings the total to 0.25, when the
    // full values must be reached.
    queue->advance(0.12);
    const auto half = KivSurfaceEffect::of(pill)->total();
    EXPECT_GT(half.scale, 1.0);
    EXPECT_LT(half.scale, 1.05);
    queue->advance(0.13);
    const auto full = KivSurfaceEffect::of(pill)->total();
    EXPECT_DOUBLE_EQ(full.scale, 1.05);
    EXPECT_NEAR(full.brightness, 0.035, 1e-9);
    EXPECT_EQ(haptics->patterns(), std::vector<HapticPattern>{HapticPattern::levelChange});

    sendLeave(pill);
    // The record is not cleared before leaving, so the count of one below covers entry and exit
    // together.
    queue->advance(0.3);
    EXPECT_DOUBLE_EQ(KivSurfaceEffect::of(pill)->total().scale, 1.0);
    EXPECT_EQ(haptics->performed.size(), 1u); // leaving gives no haptic
}

TEST_F(KivHoverFeedbackTest, shadowIsDrawnBelowTheWidgetOutsideItsBounds)
{
    QWidget root;
    root.resize(200, 100);
    root.setAutoFillBackground(false);
    auto* pill = new QWidget(&root);
    pill->setGeometry(50, 30, 100, 30);
    // A plain child widget does not fill its background by default. This gives the pill opaque
    // white pixels, while the root stays transparent so that alpha shows the shadow.
    pill->setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    pill->setPalette(pal);
    root.show();
    // Scale 1.0 and no haptic leave the shadow as the thing under test. The pill covers rows 30 to
    // 59, so row 63 is outside it and can only be darkened by the shadow.
    KivHoverFeedback::apply(pill, 1.0, 4, std::nullopt);
    const QImage before = render(root);
    EXPECT_EQ(qAlpha(before.pixel(100, 63)), 0);
    sendEnter(pill, QPointF(5, 5));
    queue->advance(0.3);
    const QImage after = render(root);
    // Black shadow 4 points down, beyond the widget's bottom edge; brighter
    // content cannot exceed white.
    EXPECT_GT(qAlpha(after.pixel(100, 63)), 20);
    EXPECT_EQ(QColor(after.pixel(100, 45)), QColor(Qt::white));
}

class KivSettingPlatterFeedbackTest : public KitTest {};

// The row must notice presses that land on its child button and still let the button handle them.
TEST_F(KivSettingPlatterFeedbackTest, pressWinsOverHoverAndChildButtonsStillWork)
{
    QWidget root;
    root.resize(300, 100);
    auto* row = new QWidget(&root);
    row->setGeometry(10, 10, 280, 60);
    auto* button = new QPushButton(QStringLiteral("Do"), row);
    button->setGeometry(200, 10, 60, 30);
    root.show();
    auto* feedback = KivSettingPlatterFeedback::apply(row);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    sendEnter(row, QPointF(5, 5));
    queue->advance(0.2);
    EXPECT_NEAR(feedback->scale(), 1.012, 1e-9);
    EXPECT_EQ(haptics->patterns(), std::vector<HapticPattern>{HapticPattern::alignment}); // a tick

    // Sent straight to the button, with positions in the button's coordinates. The event lives on
    // the stack, as sendEvent does not take ownership.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    queue->advance(0.15);
    EXPECT_TRUE(feedback->isPressed());
    // The pointer is still over the row, yet the pressed scale replaces the hover scale instead of
    // combining with it.
    EXPECT_NEAR(feedback->scale(), 0.985, 1e-9);
    // The left button is the one that changed; the set of buttons still held is empty, as Qt
    // expects for a release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    queue->advance(0.15);
    EXPECT_FALSE(feedback->isPressed());
    // Back to the hover scale and not to 1, because no leave was sent.
    EXPECT_NEAR(feedback->scale(), 1.012, 1e-9);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KivSettingPlatterFeedbackTest, reduceMotionKeepsTheScaleButStillBrightens)
{
    QWidget root;
    root.resize(300, 100);
    KivEnvironment::setReduceMotion(&root, true);
    auto* row = new QWidget(&root);
    row->setGeometry(10, 10, 280, 60);
    root.show();
    auto* feedback = KivSettingPlatterFeedback::apply(row);
    sendEnter(row, QPointF(5, 5));
    // The same time as in the hover test above, so an unchanged scale means no growth rather than
    // too early a reading.
    queue->advance(0.2);
    EXPECT_DOUBLE_EQ(feedback->scale(), 1.0);
    EXPECT_NEAR(KivSurfaceEffect::of(row)->total().brightness, 0.045, 1e-9);
}
