// Accent colours, motion curves, haptic taps and the test-run switches.
#include "ShelfFixture.h"

#include "platform/fakes/FakeHapticPerformer.h"
#include "shelf/KivDropAccent.h"
#include "shelf/KivDropMotion.h"
#include "shelf/KivDropPreviewTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// The text counts only with the id "custom". Spaces and tabs at the ends and every # are dropped,
// so " \t#12#34#56\t " gives 123456, but a line break at the end is not forgiven. Anything other
// than six hex digits, and any unknown id, gives 0x6CA4FE; ids are case-sensitive, so "Red" is
// unknown.
TEST(KivDropAccent, presetsAndCustomTextsResolve)
{
    struct Case {
        QString id;
        QString custom;
        QRgb rgb;
    } cases[] = {
        {"red", "", 0xFF4D57},
        {"custom", "#ff4d57", 0xFF4D57},
        {"custom", " \t#12#34#56\t ", 0x123456},
        {"custom", "#123456\n", 0x6CA4FE},
        {"custom", "#12345", 0x6CA4FE},
        {"custom", "#1234567", 0x6CA4FE},
        {"custom", "#12345G", 0x6CA4FE},
        {"violet", "#000000", 0x6CA4FE},
        {"Red", "", 0x6CA4FE},
        {"silver", "", 0xD4D8DE},
    };
    // rgb() sets the alpha byte to 0xFF, so the mask removes it before comparing with the plain
    // six-digit values.
    for (const Case& c : cases)
        EXPECT_EQ(KivDropAccent::color(c.id, c.custom).rgb() & 0xFFFFFF, c.rgb) << c.id.toStdString() << " " << c.custom.toStdString();
    EXPECT_EQ(KivDropAccent::presets().size(), 9);
    EXPECT_EQ(KivDropAccent::presets().first().name, "Aura Blue");
}

TEST(KivDropAccent, hexStringRoundsClampsAndReadsBack)
{
    EXPECT_EQ(KivDropAccent::hexString(Qt::white), "#FFFFFF");
    EXPECT_EQ(KivDropAccent::hexString(QColor::fromRgbF(0.5f, 0, 0)), "#800000") << "127.5 rounds up";
    // 1.7 is cut to 1 and gives FF, -0.3 is cut to 0 and gives 00, and 0.25 × 255 = 63.75 rounds
    // to 64, which is 40 in hex.
    EXPECT_EQ(KivDropAccent::hexString(QColor::fromRgbF(1.7f, -0.3f, 0.25f)), "#FF0040") << "extended components are clamped";
    // The small components of (1, 2, 3) need leading zeros, as in #010203, or the text could not
    // be read back.
    for (const QColor c : {QColor(1, 2, 3), QColor(250, 128, 7), QColor::fromHsvF(0.3f, 0.7f, 0.9f)})
        EXPECT_EQ(KivDropAccent::hexValue(KivDropAccent::hexString(c)), c.rgb() & 0xFFFFFF);
}

// Swaps in a performer that records each tap with its pattern and time, so the tests can count
// taps on the fixture's clock.
class KivDropHapticsTest : public ShelfFixture {
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        // The haptics are called through static functions and remember the last tap, so without a
        // reset one test could swallow the first tap of the next.
        KivDropHaptics::reset();
        performer = &Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
    }
    FakeHapticPerformer* performer = nullptr;
    std::vector<FakeHapticPerformer::Performed>& played() { return performer->performed; }
};

TEST_F(KivDropHapticsTest, tapsCloserThanSixHundredthsOfASecondAreDropped)
{
    defaults().set("quavelinKivDropHapticStrength", 1);
    KivDropHaptics::tap();
    advance(0.05);
    KivDropHaptics::tap();
    EXPECT_EQ(played().size(), 1u);
    // The third tap comes 0.05 + 0.07 = 0.12 s after the first and 0.07 s after the dropped one,
    // so it is beyond the limit by either measure.
    advance(0.07);
    KivDropHaptics::tap();
    EXPECT_EQ(played().size(), 2u);
}

TEST_F(KivDropHapticsTest, strengthPicksThePatternAndStrongPulsesTwice)
{
    struct Case {
        QVariant stored;
        std::vector<HapticPattern> patterns;
    };
    using P = HapticPattern;
    // Stored 0 and 1 have patterns of their own, and other values give the strong double pulse.
    // The type matters: the text "1" is not taken for the number 1 and also pulses twice.
    const Case cases[] = {
        {0, {P::alignment}}, {1, {P::levelChange}}, {5, {P::levelChange, P::levelChange}}, {QString("1"), {P::levelChange, P::levelChange}},
    };
    for (const Case& c : cases) {
        // The performer is shared by all cases, so earlier taps must be cleared before counting.
        played().clear();
        KivDropHaptics::reset();
        defaults().set("quavelinKivDropHapticStrength", c.stored);
        KivDropHaptics::tap();
        // The second pulse is played 0.04 s after the first, so the clock has to move before the
        // count is complete.
        advance(0.2);
        ASSERT_EQ(played().size(), c.patterns.size()) << c.stored.toString().toStdString();
        for (size_t i = 0; i < played().size(); ++i) {
            EXPECT_EQ(played()[i].pattern, c.patterns[i]);
        }
        if (played().size() == 2) {
            EXPECT_NEAR(played()[1].at - played()[0].at, 0.04, 1e-9);
        }
    }
    // A second call 0.05 s into a strong double pulse is dropped.
    played().clear();
    // The strength is still the text "1" from the last case, so a single tap gives two pulses; had
    // the second call gone through, there would be four.
    KivDropHaptics::reset();
    KivDropHaptics::tap();
    advance(0.05);
    KivDropHaptics::tap();
    advance(0.2);
    EXPECT_EQ(played().size(), 2u);
}

// The text "false" leaves the haptics on; a stored boolean false silences both cue() and tap(), so
// the count stays at one.
TEST_F(KivDropHapticsTest, onlyAStoredFalseSwitchesThemOff)
{
    defaults().set("quavelinKivDropHaptics", QString("false"));
    KivDropHaptics::cue(HapticPattern::alignment);
    EXPECT_EQ(played().size(), 1u);
    defaults().set("quavelinKivDropHaptics", false);
    KivDropHaptics::cue(HapticPattern::alignment);
    KivDropHaptics::tap();
    EXPECT_EQ(played().size(), 1u);
}

TEST(KivDropMotion, oneCurveWithNamedDurations)
{
    const std::pair<KivTheme::Curve, double> curves[] = {
        {KivDropMotion::enter(), 0.42},   {KivDropMotion::exit(), 0.32},       {KivDropMotion::item(), 0.40},
        {KivDropMotion::hover(), 0.24},   {KivDropMotion::pressIn(), 0.20},    {KivDropMotion::pressOut(), 0.32},
        {KivDropMotion::flyOut(), 0.24},  {KivDropMotion::settle(), 0.42},     {KivDropMotion::track(), 0.12},
        {KivDropMotion::panelEnter(), 0.36}, {KivDropMotion::panelExit(), 0.26},
    };
    // The control points mirror each other around (0.5, 0.5), which gives the symmetry checked
    // below; the motions differ in duration alone.
    for (const auto& [curve, duration] : curves) {
        EXPECT_EQ(curve.c1, QPointF(0.37, 0));
        EXPECT_EQ(curve.c2, QPointF(0.63, 1));
        EXPECT_DOUBLE_EQ(curve.duration, duration);
    }
    // Symmetric: half way in time is half way in value.
    EXPECT_NEAR(KivDropMotion::dock().valueForProgress(0.5), 0.5, 1e-3);
    // The curve starts slowly, so a tenth of the time covers less than a tenth of the way.
    EXPECT_LT(KivDropMotion::dock().valueForProgress(0.1), 0.1);
}

class KivDropPreviewTestSwitches : public ShelfFixture {
protected:
    // Environment variables belong to the whole process, so one left set would turn later tests
    // into preview runs.
    void TearDown() override
    {
        for (const char* v : {KivDropPreviewTest::featureTestVariable, KivDropPreviewTest::clickTestVariable,
                              KivDropPreviewTest::shakeGuardVariable, KivDropPreviewTest::behindDesktopVariable})
            unsetenv(v);
        ShelfFixture::TearDown();
    }
};

TEST_F(KivDropPreviewTestSwitches, testRunsAndTheBehindDesktopLevel)
{
    EXPECT_FALSE(KivDropPreviewTest::detect());
    setenv(KivDropPreviewTest::shakeGuardVariable, "", 1);
    EXPECT_TRUE(KivDropPreviewTest::detect()) << "an empty value counts";

    // Unlike detect(), which accepts an empty value, the level looks at the text: only an exact
    // "1" puts the window behind the desktop, and "01" or "true" leave it floating on top.
    for (const char* v : {"true", "01", "0"}) {
        setenv(KivDropPreviewTest::behindDesktopVariable, v, 1);
        EXPECT_EQ(KivDropPreviewTest::windowLevel(), KivDropPreviewTest::WindowLevel::floating) << v;
        EXPECT_TRUE(KivDropPreviewTest::windowFlags() & Qt::WindowStaysOnTopHint);
    }
    setenv(KivDropPreviewTest::behindDesktopVariable, "1", 1);
    EXPECT_EQ(KivDropPreviewTest::windowLevel(), KivDropPreviewTest::WindowLevel::behindDesktop);
    EXPECT_TRUE(KivDropPreviewTest::windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_FALSE(KivDropPreviewTest::windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(KivDropPreviewTestSwitches, pinnedSettingsComeBackAsTheyWere)
{
    // These two have stored values before pinning while the three keys checked at the end have
    // none, so both ways of restoring are covered.
    defaults().set("quavelinKivDropGrid", true);
    defaults().set("quavelinKivDropAppearDelay", 0.4);
    KivDropPreviewTest::pinSettings();
    EXPECT_EQ(defaults().boolValue("quavelinKivDropGrid"), false);
    EXPECT_EQ(defaults().boolValue("quavelinKivDropEnabled"), true);
    EXPECT_EQ(defaults().stringValue("quavelinKivDropShakeOpens"), "new");
    EXPECT_EQ(defaults().doubleValue("quavelinKivDropAppearDelay"), 0.0);

    KivDropPreviewTest::restoreSettings();
    EXPECT_EQ(defaults().boolValue("quavelinKivDropGrid"), true);
    EXPECT_EQ(defaults().doubleValue("quavelinKivDropAppearDelay"), 0.4);
    // A key that had no stored value must be removed again; writing its default back would leave a
    // stored setting behind.
    for (const char* k : {"quavelinKivDropEnabled", "quavelinKivDropAutoHide", "quavelinKivDropShakeOpens"})
        EXPECT_FALSE(defaults().hasStoredValue(k)) << k;
}

// A missing value and the text "NO" both leave the bar on; it takes a stored boolean false to hide
// it.
TEST_F(KivDropPreviewTestSwitches, theBarIsOnUnlessStoredOff)
{
    EXPECT_TRUE(KivDropBarPreference::isOn());
    defaults().set("quavelinKivDropActionBar", QString("NO"));
    EXPECT_TRUE(KivDropBarPreference::isOn());
    defaults().set("quavelinKivDropActionBar", false);
    EXPECT_FALSE(KivDropBarPreference::isOn());
    // The level used to recognise a drag must be among the layers passed on from the watcher, or a
    // running drag would not be noticed.
    watcher->layers = {0, DragWatcher::draggingLayer};
    EXPECT_TRUE(KivDropDragSignal::layers().contains(KivDropDragSignal::draggingLevel()));
}

} // namespace
