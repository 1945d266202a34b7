#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quavelin {

class SoundVoice;

// The interface sound cues; the raw value is the sound file's name.
enum class UISound {
    appOpen, appClick, actionSuccess, toggleOn, toggleOff, pausedState, enterOnboarding,
    onboardingPage2, onboardingPage3, onboardingPage4, onboardingPage5, onboardingPage6, onboardingPage7, onboardingPage8,
    pillSelectLeft, pillSelectRight, accessibilityGranted, accessibilityLost, quitConfirmation,
    updateDetected, updateReady, updateUpToDate
};

inline constexpr int uiSoundCount = 22;

QString rawValue(UISound sound);
std::optional<UISound> uiSoundFromRaw(const QString& raw);
// Every cue in declaration order.
std::array<UISound, uiSoundCount> allUISounds();

// The one place that plays interface sounds; honours the user's switch and
// volume on every call. Every voice is made and prepared when the object is
// created, so a cue starts without loading its file.
class UISoundFeedback : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinUISoundsEnabled";
    static constexpr const char* volumeKey = "quavelinUISoundVolume";
    static constexpr double defaultVolume = 0.07;
    static constexpr const char* diagnosticsFileName = "audio-diagnostics.log";
    // The diagnostics file keeps its newest lines only.
    static constexpr int diagnosticsKeepLines = 2000;
    static constexpr const char* diagnosticsVariable = "QUAVELIN_AUDIO_DIAGNOSTICS";

    // Created on first use (the launch sequence makes it early).
    static UISoundFeedback& shared();

    // Loads every cue from the first of the folders that holds its file.
    explicit UISoundFeedback(const QStringList& soundFolders, QObject* parent = nullptr);
    ~UISoundFeedback() override;

    // Plays the cue; from any thread; never fails to the caller.
    void play(UISound sound);

    // Where the cues are looked for: share/quavelin/Sounds beside the
    // executable's folder or one of its parents (the build tree and the
    // install prefix), then the data folders of the desktop.
    static QStringList defaultSoundFolders();
    static int wantedVoices(UISound sound) { return sound == UISound::appClick ? 16 : 4; }
    // The volume setting, clamped to 0...1; 0.07 when unset or not a number.
    static float volumeSetting();

    int poolSize(UISound sound) const;
    // The pool index that is taken next when every voice is busy.
    int nextVoice(UISound sound) const { return m_nextVoice.value(sound, 0); }
    QString filePath(UISound sound) const { return m_files.value(sound); }

private:
    void load(const QStringList& folders);
    static void diagnosticLog(const QString& message);

    std::unordered_map<UISound, std::vector<std::unique_ptr<SoundVoice>>> m_players;
    QHash<UISound, int> m_nextVoice;
    QHash<UISound, QString> m_files;
    // Cues already reported silent at play time in this run.
    QSet<UISound> m_reportedSilent;
};

} // namespace quavelin
