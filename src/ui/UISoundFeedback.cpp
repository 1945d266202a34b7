#include "ui/UISoundFeedback.h"

namespace quavelin {

namespace {
constexpr std::array<const char*, uiSoundCount> raws = {
    "KivDelete_App_Open", "KivDelete_App_Click", "KivDelete_File_Deleted_Success_", "KivDelete_Toggle_Switch_On",
    "KivDelete_Toggle_Switch_Off", "KivDelete_Paused_State", "KivDelete_Enter_Onboarding", "KivDelete_Onboarding_Page_2",
    "KivDelete_Onboarding_Page_3", "KivDelete_Onboarding_Page_4", "KivDelete_Onboarding_Page_5", "KivDelete_Onboarding_Page_6",
    "KivDelete_Onboarding_Page_7", "KivDelete_Onboarding_Page_8", "KivDelete_Pill_Select_Left", "KivDelete_Pill_Select_Right",
    "KivDelete_Accessibility_Granted", "KivDelete_Accessibility_Lost", "KivDelete_Quit_Confirmation", "KivDelete_Update_Detected",
    "KivDelete_Update_Ready_To_Install", "KivDelete_Update_Up_To_Date"};
} // namespace

QString rawValue(UISound sound) { return QString::fromLatin1(raws[size_t(sound)]); }

std::optional<UISound> uiSoundFromRaw(const QString& raw)
{
    for (size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return UISound(i);
    return std::nullopt;
}

UISoundFeedback& UISoundFeedback::shared()
{
    static UISoundFeedback* instance = new UISoundFeedback();
    return *instance;
}

void UISoundFeedback::play(UISound) {}

} // namespace quavelin
