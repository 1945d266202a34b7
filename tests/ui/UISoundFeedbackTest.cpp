/*
 * Drives UISoundFeedback with a fake player, in-memory defaults and a main queue that runs only on
 * request. The constructor searches the folders, builds and prepares a pool of voices for the cues
 * and writes the startup log, so cue files and the fake's limits must be in place before a test
 * creates it. The enabled and volume settings, by contrast, are changed between calls to play().
 * Results are read from the fake's list of starts, from the pool counters and from the log file,
 * whose lines are compared without their time stamps.
 */
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeSoundPlayer.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "ui/UISoundFeedback.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quavelin;

namespace {

// Installs the fakes in the current Platform before a test body runs, since the class under test
// is given only folders and finds the rest there.
class UISoundFeedbackTest : public test::TestHome {
protected:
    void SetUp() override
    {
        // The base goes first because home() is used further down.
        TestHome::SetUp();
        Platform& p = Platform::current();
        queue = &p.installNew<MainQueue, ManualMainQueue>();
        p.install<UserDefaults>(UserDefaults::inMemory());
        sounds = &p.installNew<SoundPlayer, FakeSoundPlayer>();
        folder = home() + QStringLiteral("/Sounds");
        QDir().mkpath(folder);
    }

    // Writes a stand-in file for every cue except those listed; `mp3Only` get an MP3 instead.
    void makeCueFiles(const QList<UISound>& missing = {}, const QList<UISound>& mp3Only = {})
    {
        // A cue in both lists gets no file, as missing is tested first. One byte is enough content
        // because the fake player stands in for real decoding.
        for (UISound s : allUISounds()) {
            if (missing.contains(s))
                continue;
            const char* ext = mp3Only.contains(s) ? ".mp3" : ".wav";
            QFile f(folder + QLatin1Char('/') + rawValue(s) + QLatin1String(ext));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    // The fake's voiceLimit, unplayable and failingStarts are keyed by this path, so it has to
    // match the one UISoundFeedback builds, character for character.
    QString cuePath(UISound s, const char* ext = ".wav") const { return folder + QLatin1Char('/') + rawValue(s) + QLatin1String(ext); }

    // Returns the whole log each time, or an empty list if there is none. Tests that care about
    // later lines note the count after startup and compare from there.
    QStringList logLines() const
    {
        QFile f(Paths::logs() + QStringLiteral("/audio-diagnostics.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Drop the "2026-01-01T00:00:00Z " stamp.
        for (QString& l : lines)
            l = l.section(QLatin1Char(' '), 1);
        return lines;
    }

    // Borrowed pointers to the fakes installed by SetUp; the fixture does not delete them.
    ManualMainQueue* queue = nullptr;
    FakeSoundPlayer* sounds = nullptr;
    QString folder;
};

} // namespace

TEST_F(UISoundFeedbackTest, loadsAPoolPerCueAndLogsWhatIsMissing)
{
    // Sets up four kinds of trouble: no file at all, only an MP3, a player that stops after two
    // voices, and a file that gives no voice.
    makeCueFiles({UISound::onboardingPage6}, {UISound::updateReady});
    sounds->voiceLimit[cuePath(UISound::toggleOn)] = 2;
    sounds->unplayable << cuePath(UISound::pausedState);
    // The first folder does not exist, so finding the cues shows that the search goes on to the
    // next one.
    UISoundFeedback feedback({home() + QStringLiteral("/nowhere"), folder});

    EXPECT_EQ(feedback.poolSize(UISound::appClick), 16);
    EXPECT_EQ(feedback.poolSize(UISound::appOpen), 4);
    // A partly filled pool is kept and stays usable.
    EXPECT_EQ(feedback.poolSize(UISound::toggleOn), 2);
    EXPECT_EQ(feedback.poolSize(UISound::pausedState), 0);
    EXPECT_EQ(feedback.poolSize(UISound::onboardingPage6), 0);
    // No WAV: the MP3 of the same name is used.
    EXPECT_EQ(feedback.filePath(UISound::updateReady), cuePath(UISound::updateReady, ".mp3"));
    EXPECT_EQ(feedback.poolSize(UISound::updateReady), 4);
    for (FakeSoundPlayer::Voice* v : sounds->voices)
        EXPECT_EQ(v->prepares, 1);

    const QStringList lines = logLines();
    // One header, two lines each for the toggle and paused cues, one for the absent file and one
    // summary make 7. The toggle cue lacks two voices yet logs a single construction failure, and
    // the MP3 fallback logs nothing.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("=== Quavelin ? audio startup \u2014 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" ===")));
    EXPECT_EQ(lines[1], QStringLiteral("Quavelin could not construct AVAudioPlayer for KivDelete_Toggle_Switch_On at KivDelete_Toggle_Switch_On.wav"));
    EXPECT_EQ(lines[2], QStringLiteral("Quavelin UI sound pool incomplete: KivDelete_Toggle_Switch_On (2/4)"));
    EXPECT_EQ(lines[3], QStringLiteral("Quavelin could not construct AVAudioPlayer for KivDelete_Paused_State at KivDelete_Paused_State.wav"));
    EXPECT_EQ(lines[4], QStringLiteral("Quavelin UI sound pool incomplete: KivDelete_Paused_State (0/4)"));
    EXPECT_EQ(lines[5], QStringLiteral("Quavelin UI sound missing from bundle: KivDelete_Onboarding_Page_6"));
    // Only cues with an empty pool are counted here, so the toggle cue with 2 of 4 voices is left
    // out.
    EXPECT_EQ(lines[6], QStringLiteral("Quavelin UI sound startup: 2 sound(s) have NO prepared voice: KivDelete_Paused_State, "
                                       "KivDelete_Onboarding_Page_6"));
}

TEST_F(UISoundFeedbackTest, startupWithEveryCueSaysSoAndAppendsToTheLog)
{
    makeCueFiles();
    { UISoundFeedback first({folder}); }
    UISoundFeedback second({folder});
    const QStringList lines = logLines();
    // Each startup writes a header and a summary, so two startups give 4 lines if the second
    // appends.
    ASSERT_EQ(lines.size(), 4);
    // The number is spelled out here and in the next test, so adding or removing a cue means
    // changing both texts.
    EXPECT_EQ(lines[1], QStringLiteral("Quavelin UI sound startup: all 22 sounds have a prepared voice."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("=== Quavelin")));
    EXPECT_EQ(lines[3], lines[1]);
}

TEST_F(UISoundFeedbackTest, diagnosticsLogKeepsOnlyItsNewestLines)
{
    makeCueFiles();
    QDir().mkpath(Paths::logs());
    QFile f(Paths::logs() + QStringLiteral("/audio-diagnostics.log"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < UISoundFeedback::diagnosticsKeepLines + 500; ++i)
        f.write(QByteArray("2020-01-01T00:00:00Z old line ") + QByteArray::number(i) + "\n");
    // Closed before the feedback object is made, so that all the old lines are on disk when it
    // trims the log.
    f.close();

    UISoundFeedback feedback({folder});
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), UISoundFeedback::diagnosticsKeepLines);
    EXPECT_EQ(lines.last(), QStringLiteral("Quavelin UI sound startup: all 22 sounds have a prepared voice."));
    // The oldest lines went first.
    EXPECT_EQ(lines.first(), QStringLiteral("old line 502"));
}

TEST_F(UISoundFeedbackTest, volumeSettingIsClampedAndFallsBack)
{
    makeCueFiles();
    UISoundFeedback feedback({folder});
    UserDefaults& d = UserDefaults::standard();
    // An empty stored value means that the key is removed, which is the unset case.
    struct Case {
        std::optional<QVariant> stored;
        float played;
    };
    // Numbers are clamped to 0 to 1, and an integer counts as a number. Text and Bool do not, even
    // where they could be converted, so they fall back to 0.07 as if unset; NaN becomes 0.
    const Case cases[] = {
        {std::nullopt, 0.07f},
        {QVariant(1.5), 1.0f},
        {QVariant(-0.2), 0.0f},
        {QVariant(0.5), 0.5f},
        {QVariant(qint64(1)), 1.0f},
        {QVariant(QStringLiteral("0.5")), 0.07f},
        {QVariant(true), 0.07f},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 0.0f},
    };
    // One feedback object serves all the cases, so each new value has to be picked up at the next
    // play().
    for (const Case& c : cases) {
        if (c.stored)
            d.set(QStringLiteral("quavelinUISoundVolume"), *c.stored);
        else
            d.remove(QStringLiteral("quavelinUISoundVolume"));
        const size_t before = sounds->starts.size();
        feedback.play(UISound::toggleOff);
        ASSERT_EQ(sounds->starts.size(), before + 1);
        EXPECT_FLOAT_EQ(sounds->starts.back().volume, c.played) << (c.stored ? c.stored->toString().toStdString() : "unset");
        // Even a silent volume counts as a started play.
        EXPECT_TRUE(sounds->starts.back().started);
        // Frees the voice. Otherwise the eight cases would run through the pool of 4 and begin to
        // reuse busy voices.
        sounds->starts.back().voice->finish();
    }
}

TEST_F(UISoundFeedbackTest, switchedOffPlaysNothingAndLogsNothing)
{
    // A cue without a file normally logs a line when played, so it shows whether the switch also
    // stops that report.
    makeCueFiles({UISound::accessibilityLost});
    UISoundFeedback feedback({folder});
    // Startup has already written lines, among them the missing file, so only growth beyond this
    // count matters.
    const int linesAtStart = int(logLines().size());
    UserDefaults& d = UserDefaults::standard();

    d.set(QStringLiteral("quavelinUISoundsEnabled"), false);
    feedback.play(UISound::appOpen);
    feedback.play(UISound::accessibilityLost);
    EXPECT_TRUE(sounds->starts.empty());
    EXPECT_EQ(logLines().size(), linesAtStart);

    // Only a stored Bool false silences; a text does not.
    d.set(QStringLiteral("quavelinUISoundsEnabled"), QStringLiteral("NO"));
    feedback.play(UISound::appOpen);
    EXPECT_EQ(sounds->starts.size(), 1u);
}

TEST_F(UISoundFeedbackTest, seventeenQuickClicksReuseTheVoiceTheRotationNames)
{
    makeCueFiles();
    UISoundFeedback feedback({folder});
    const std::vector<FakeSoundPlayer::Voice*> pool = sounds->voicesOf(cuePath(UISound::appClick));
    ASSERT_EQ(pool.size(), 16u);

    // No voice is finished in this loop, so all stay busy and click i has to take voice i.
    for (int i = 0; i < 16; ++i) {
        feedback.play(UISound::appClick);
        EXPECT_EQ(sounds->starts.back().voice, pool[size_t(i)]);
    }
    // The counter is the last used index plus one and is stored without wrapping: 16 here, reduced
    // to 16 % 16 = 0 when the next voice is picked.
    EXPECT_EQ(feedback.nextVoice(UISound::appClick), 16);

    feedback.play(UISound::appClick);
    // 16 wraps to voice 0, which is stopped, prepared again and restarted.
    EXPECT_EQ(sounds->starts.back().voice, pool[0]);
    EXPECT_EQ(pool[0]->stops, 1);
    EXPECT_EQ(pool[0]->prepares, 2);
    EXPECT_EQ(feedback.nextVoice(UISound::appClick), 1);

    // Busy again: the rotation goes on with voice 1.
    feedback.play(UISound::appClick);
    EXPECT_EQ(sounds->starts.back().voice, pool[1]);

    // A free voice always wins over the rotation.
    pool[7]->finish();
    feedback.play(UISound::appClick);
    EXPECT_EQ(sounds->starts.back().voice, pool[7]);
    // Only a busy voice is stopped before reuse; this one had finished.
    EXPECT_EQ(pool[7]->stops, 0);
    // Taking a free voice moves the rotation too: 7 + 1 = 8.
    EXPECT_EQ(feedback.nextVoice(UISound::appClick), 8);
}

TEST_F(UISoundFeedbackTest, silentCueIsReportedOnceAndFailedStartsEachTime)
{
    makeCueFiles({UISound::quitConfirmation});
    // These voices can be made and prepared but do not start, so the trouble shows at play time
    // and not at startup.
    sounds->failingStarts << cuePath(UISound::updateDetected);
    UISoundFeedback feedback({folder});
    const int atStart = int(logLines().size());

    for (int i = 0; i < 3; ++i)
        feedback.play(UISound::quitConfirmation);
    feedback.play(UISound::updateDetected);
    feedback.play(UISound::updateDetected);

    const QStringList lines = logLines().mid(atStart);
    // Three plays of the cue without voices give one line, while each of the two failed starts
    // gives its own.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Quavelin UI sound has no prepared voice at play time: KivDelete_Quit_Confirmation"),
                                  QStringLiteral("Quavelin UI sound playback failed: KivDelete_Update_Detected"),
                                  QStringLiteral("Quavelin UI sound playback failed: KivDelete_Update_Detected")}));
}

TEST_F(UISoundFeedbackTest, playFromAnotherThreadPlaysOnTheMainQueue)
{
    makeCueFiles();
    UISoundFeedback feedback({folder});
    QThread* worker = QThread::create([&] { feedback.play(UISound::actionSuccess); });
    worker->start();
    // The lambda holds references to locals of this test, so the thread must end before they do.
    // Waiting also makes sure play() has returned before the starts are checked.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    // Off the main thread, play() only queues the work. In the other tests it starts the voice at
    // once, without runPending().
    EXPECT_TRUE(sounds->starts.empty());
    queue->runPending();
    ASSERT_EQ(sounds->starts.size(), 1u);
    EXPECT_EQ(sounds->starts[0].path, cuePath(UISound::actionSuccess));
}

TEST(UISoundTest, rawValuesRoundTrip)
{
    for (UISound s : allUISounds())
        EXPECT_EQ(uiSoundFromRaw(rawValue(s)), s);
    // The trailing underscore is part of the name. Lookup is exact, so leaving it out or changing
    // the case finds nothing.
    EXPECT_EQ(rawValue(UISound::actionSuccess), QStringLiteral("KivDelete_File_Deleted_Success_"));
    EXPECT_EQ(uiSoundFromRaw(QStringLiteral("KivDelete_File_Deleted_Success")), std::nullopt);
    EXPECT_EQ(uiSoundFromRaw(QStringLiteral("kivdelete_app_open")), std::nullopt);
}
