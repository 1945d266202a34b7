#include "ui/KivHaptics.h"

#include "platform/HapticPerformer.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <limits>

namespace quavelin {

namespace {
// When the last haptic was accepted, on the main queue's clock. Starts so far
// back that the first call is never throttled.
double lastTap = -std::numeric_limits<double>::infinity();
} // namespace

std::optional<KivHaptics::Level> KivHaptics::level(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return Level(raw);
}

bool KivHaptics::enabled()
{
    // Only a stored false, or the number 0, turns haptics off.
    const UserDefaults& d = UserDefaults::standard();
    const QString key = QLatin1String(enabledKey);
    if (d.boolValue(key) == false)
        return false;
    if (d.doubleValue(key) == 0.0)
        return false;
    return true;
}

long long KivHaptics::strength()
{
    return UserDefaults::standard().integerValue(QLatin1String(strengthKey)).value_or(1);
}

int KivHaptics::step(Level level, long long strength)
{
    const long long s = std::clamp<long long>(strength, -10, 10);
    return int(std::clamp<long long>(int(level) + s - 1, 0, 2));
}

void KivHaptics::play(Level level)
{
    if (!enabled())
        return;
    const double now = MainQueue::shared().now();
    // A call exactly at the end of the window is still inside it (the
    // clock's rounding must not let it through).
    if (!(now - lastTap > throttle + 1e-9))
        return;
    lastTap = now;
    HapticPerformer& performer = HapticPerformer::shared();
    switch (step(level, strength())) {
    case 0:
        performer.perform(HapticPattern::alignment);
        break;
    case 1:
        performer.perform(HapticPattern::levelChange);
        break;
    default:
        performer.perform(HapticPattern::levelChange);
        MainQueue::shared().after(secondTapDelay, [] { HapticPerformer::shared().perform(HapticPattern::levelChange); });
        break;
    }
}

void KivHaptics::resetThrottle() { lastTap = -std::numeric_limits<double>::infinity(); }

} // namespace quavelin
