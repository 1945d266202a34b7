/*
 * Plays the shelf's haptic ticks according to the stored settings, which are read on each call, so
 * a change takes effect with the next tick. The time of the last tap is shared by the whole
 * program.
 */
#include "shelf/KivDropMotion.h"

#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

#include <optional>

namespace quavelin {

namespace {
// None before the first tap.
std::optional<double>& lastTap()
{
    static std::optional<double> t;
    return t;
}
} // namespace

QEasingCurve KivDropMotion::dock() { return KivTheme::Curve{c1, c2, 0}.easing(); }

int KivDropHaptics::strength() { return int(UserDefaults::standard().integerValue(QLatin1String(strengthKey)).value_or(2)); }

bool KivDropHaptics::isOn() { return UserDefaults::standard().boolValue(QLatin1String(enabledKey)).value_or(true); }

void KivDropHaptics::tap()
{
    if (!isOn())
        return;
    const double now = MainQueue::shared().now();
    if (lastTap() && now - *lastTap() <= minimumGap)
        return;
    // Dropped taps do not move this time: of taps at 0, 0.04 and 0.08 s, the first and third play.
    lastTap() = now;
    switch (strength()) {
    case 0:
        HapticPerformer::shared().perform(HapticPattern::alignment);
        break;
    case 1:
        HapticPerformer::shared().perform(HapticPattern::levelChange);
        break;
    default:
        HapticPerformer::shared().perform(HapticPattern::levelChange);
        // The second pulse bypasses tap(), whose 0.06 s gap would swallow it after 0.04 s.
        MainQueue::shared().after(secondPulseDelay, [] { HapticPerformer::shared().perform(HapticPattern::levelChange); });
        break;
    }
}

void KivDropHaptics::cue(HapticPattern pattern)
{
    if (isOn())
        HapticPerformer::shared().perform(pattern);
}

void KivDropHaptics::reset() { lastTap().reset(); }

} // namespace quavelin
