/*
 * Tests how shortcuts are named, shown, recorded and stored. Table checks cover the pure text
 * functions, and the fixture drives a live recorder with synthetic clicks and key presses. A click
 * on the field starts recording, the next non-modifier key ends it, and the result goes out
 * through two bindings, key code before modifier mask. The fixture's bindings write to plain
 * integers and a log, so both the values and their order can be compared. One test swaps them for
 * settings keys, and another uses the field without its recorder.
 */
#include "platform/UserDefaults.h"
#include "support/TestHome.h"
#include "ui/KeyNames.h"
#include "ui/KivShortcutRecorder.h"
#include "ui/KivTheme.h"

#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

// Single bits of the stored mask, so a combination is their bitwise or: cmd | shift is 0x120000.
constexpr qint64 cmd = 0x100000, shift = 0x20000, option = 0x80000, control = 0x40000, capsLock = 0x10000;

// A recorder over two plain integers that logs every write, in order.
class KivShortcutRecorderTest : public test::TestHome {
protected:
    void SetUp() override
    {
        // The base class sets up first and the settings are installed before the recorder is
        // built. TearDown undoes this in reverse, destroying the recorder before the base class
        // cleans up.
        TestHome::SetUp();
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
        // The bindings capture this, so the recorder reads and writes the fixture's own integers
        // and must not outlive it. Modifier writes are logged in hex without a prefix.
        recorder = std::make_unique<KivShortcutRecorder>(
            KivShortcutRecorder::Binding{[this] { return keyCode; }, [this](qint64 v) { keyCode = v; writes << QStringLiteral("key=%1").arg(v); }},
            KivShortcutRecorder::Binding{[this] { return modifiers; },
                                         [this](qint64 v) { modifiers = v; writes << QStringLiteral("mods=%1").arg(v, 0, 16); }});
        recorder->resize(160, 24);
        recorder->show();
        field = recorder->field();
    }
    void TearDown() override
    {
        recorder.reset();
        TestHome::TearDown();
    }
    void clickField() { QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center()); }

    qint64 keyCode = 0;
    qint64 modifiers = 0;
    QStringList writes;
    std::unique_ptr<KivShortcutRecorder> recorder;
    // Borrowed from the recorder and not deleted here; it must not be used once the recorder is
    // reset.
    ShortcutRecorderField* field = nullptr;
};

} // namespace

TEST(KeyNames, namesAndFallbacks)
{
    // Codes without a name fall back to "Key n". That includes 122, which the recorder stores for
    // F1, and codes far out of range such as 500.
    const std::pair<qint64, const char*> cases[] = {
        {0, "A"}, {40, "K"}, {46, "M"}, {22, "6"}, {23, "5"}, {29, "0"}, {36, "Return"}, {48, "Tab"}, {49, "Space"},
        {51, "Delete"}, {53, "Escape"}, {76, "Keypad Enter"}, {123, "\u2190"}, {126, "\u2191"},
        {10, "Key 10"}, {27, "Key 27"}, {122, "Key 122"}, {82, "Key 82"}, {117, "Key 117"}, {500, "Key 500"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(KeyNames::name(code), QString::fromUtf8(name)) << code;
}

TEST(ShortcutRecorderFieldForm, displayForm)
{
    // Symbols come out in a fixed order, command, option, control, shift, whatever order the bits
    // were combined in. Bits outside these four, such as caps lock, are dropped. Code 0 is the A
    // key, so 0 counts as empty only when the mask is 0 too: 0 with cmd gives ⌘A. A negative code
    // or mask also reads as no shortcut.
    const std::tuple<qint64, qint64, const char*> cases[] = {
        {40, cmd | shift, "\u2318\u21e7K"},
        {123, option | control, "\u2325\u2303\u2190"},
        {40, shift | control | option | cmd, "\u2318\u2325\u2303\u21e7K"},
        {40, cmd | capsLock | 0x800000, "\u2318K"},
        {0, 0, "Record shortcut"},
        {0, cmd, "\u2318A"},
        {122, 0, "Key 122"},
        {40, -1, "Record shortcut"},
        {-5, cmd, "Record shortcut"},
    };
    for (const auto& [code, mods, text] : cases)
        EXPECT_EQ(ShortcutRecorderField::displayForm(code, mods), QString::fromUtf8(text)) << code << " " << mods;
}

TEST_F(KivShortcutRecorderTest, recordsACombinationKeyCodeFirst)
{
    EXPECT_EQ(field->title(), QStringLiteral("Record shortcut"));
    clickField();
    EXPECT_TRUE(field->isRecording());
    EXPECT_EQ(field->title(), QStringLiteral("Press shortcut\u2026"));

    // Super stands for Command.
    QTest::keyClick(field, Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier);
    // 0x100000 | 0x20000 is logged as 120000. Comparing the whole list also proves that each
    // binding was written once, key code first.
    EXPECT_EQ(writes, (QStringList{QStringLiteral("key=40"), QStringLiteral("mods=120000")}));
    EXPECT_EQ(field->title(), QStringLiteral("\u2318\u21e7K"));
    EXPECT_FALSE(field->isRecording());

    // Not recording: keys do nothing.
    QTest::keyClick(field, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(writes.size(), 2);
}

TEST_F(KivShortcutRecorderTest, anyKeyCountsButModifiersAloneDoNot)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        qint64 code;
        qint64 mask;
        const char* shown;
    };
    // Shifted keys map back to the physical key: Backtab is stored as Tab's 48 and Plus as 24. The
    // keypad flag selects another code, 87 for the keypad 5 against 23 for the main one, but adds
    // nothing to the mask.
    const Case cases[] = {
        {Qt::Key_F1, {}, 122, 0, "Key 122"},
        {Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier, 123, option | control, "\u2325\u2303\u2190"},
        {Qt::Key_Tab, Qt::ControlModifier, 48, control, "\u2303Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, 48, shift, "\u21e7Tab"},
        {Qt::Key_Plus, Qt::ShiftModifier | Qt::ControlModifier, 24, shift | control, "\u2303\u21e7Key 24"},
        {Qt::Key_5, Qt::KeypadModifier | Qt::AltModifier, 87, option, "\u2325Key 87"},
        {Qt::Key_Enter, Qt::KeypadModifier, 76, 0, "Keypad Enter"},
        {Qt::Key_A, {}, 0, 0, "Record shortcut"}, // A alone is stored as 0/0
    };
    // All cases share one recorder, so each starts from the values the previous one stored. The
    // last case therefore proves a real write: the key code has to go from 76 to 0.
    for (const Case& c : cases) {
        clickField();
        QTest::keyClick(field, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Control, Qt::ControlModifier);
        // Pressing Shift or Control by itself must leave the field waiting; otherwise no
        // combination could be entered.
        ASSERT_TRUE(field->isRecording());
        QTest::keyClick(field, c.key, c.mods);
        EXPECT_FALSE(field->isRecording());
        EXPECT_EQ(keyCode, c.code) << c.shown;
        EXPECT_EQ(modifiers, c.mask) << c.shown;
        EXPECT_EQ(field->title(), QString::fromUtf8(c.shown));
    }
}

TEST_F(KivShortcutRecorderTest, escapeRecordsNothing)
{
    keyCode = 40;
    modifiers = cmd;
    // The integers were set directly, past the bindings, so the recorder has to be told to reread
    // them. It also keeps the write log empty for the check below.
    recorder->refresh();
    clickField();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_FALSE(field->isRecording());
    // Back to the stored shortcut rather than left at "Press shortcut…".
    EXPECT_EQ(field->title(), QStringLiteral("\u2318K"));
}

// Counterpart of the test above: the field ends recording without touching its title, so putting
// the stored shortcut back is the recorder's part. Code that uses the field alone has to call
// updateLabel itself.
TEST_F(KivShortcutRecorderTest, fieldAloneKeepsItsTitleAfterEscape)
{
    ShortcutRecorderField bare;
    bool recorded = false;
    bare.onRecord = [&](qint64, quint64) { recorded = true; };
    bare.updateLabel(40, cmd);
    bare.beginRecording();
    QTest::keyClick(&bare, Qt::Key_Escape);
    EXPECT_FALSE(recorded);
    EXPECT_EQ(bare.title(), QStringLiteral("Press shortcut\u2026"));
}

TEST_F(KivShortcutRecorderTest, boundToSettingsWritesAndFollowsThem)
{
    UserDefaults& d = UserDefaults::standard();
    QStringList order;
    QObject::connect(&d, &UserDefaults::changed, [&](const QString& k) { order << k; });
    // forDefaults hands over a plain pointer, which the test takes into its own unique_ptr.
    std::unique_ptr<KivShortcutRecorder> bound(
        KivShortcutRecorder::forDefaults(QStringLiteral("quavelinKivDropShortcutKey"), QStringLiteral("quavelinKivDropShortcutModifiers")));
    bound->show();
    ShortcutRecorderField* f = bound->field();
    QTest::mouseClick(f, Qt::LeftButton, {}, f->rect().center());
    QTest::keyClick(f, Qt::Key_D, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(order, (QStringList{QStringLiteral("quavelinKivDropShortcutKey"), QStringLiteral("quavelinKivDropShortcutModifiers")}));
    EXPECT_EQ(d.integerValue(QStringLiteral("quavelinKivDropShortcutKey")), 2);
    EXPECT_EQ(d.integerValue(QStringLiteral("quavelinKivDropShortcutModifiers")), cmd | option);

    // A change made outside the recorder reaches the title without a refresh call. Only the key is
    // replaced, so the recorded command and option stay and 126 gives ⌘⌥↑.
    d.set(QStringLiteral("quavelinKivDropShortcutKey"), qint64(126));
    EXPECT_EQ(f->title(), QStringLiteral("\u2318\u2325\u2191"));
}

TEST_F(KivShortcutRecorderTest, recordingIsDrawnWithTheBlueEdge)
{
    // Each call paints the field anew and samples the middle of its top row, so the two colours
    // reflect the state at the time of the call.
    auto edgePixel = [&] { return field->grab().toImage().pixelColor(field->width() / 2, 0); };
    const QColor idle = edgePixel();
    clickField();
    const QColor recording = edgePixel();
    EXPECT_NE(idle, recording);
    // The top edge blends the theme's blue edge into the pixel.
    EXPECT_GT(recording.blue(), recording.red() + 40);
    // Four pixels in from the left at mid height lies inside the edge, so this checks that the
    // interior turns bluish too.
    const QColor middle = field->grab().toImage().pixelColor(4, field->height() / 2);
    EXPECT_GT(middle.blue(), middle.red());
}
