#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace quavelin {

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

// The one place that plays interface sounds; honours the user's switch and
// volume on every call.
class UISoundFeedback : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinUISoundsEnabled";
    static constexpr const char* volumeKey = "quavelinUISoundVolume";

    static UISoundFeedback& shared();
    void play(UISound sound);

protected:
    UISoundFeedback() = default;
};

} // namespace quavelin
