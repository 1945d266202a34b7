#pragma once

#include <optional>

namespace quavelin {

// Trackpad taps for hover and state changes, throttled process-wide to one
// per 0.06 s. Main thread only.
class KivHaptics {
public:
    enum class Level { tick = 0, click = 1, bump = 2 };

    static constexpr const char* enabledKey = "quavelinHaptics";
    static constexpr const char* strengthKey = "quavelinHapticStrength";
    static constexpr double throttle = 0.06;
    static constexpr double secondTapDelay = 0.04;

    // The level of a raw value; none for any other integer.
    static std::optional<Level> level(int raw);

    // Gives one haptic, or nothing while switched off or throttled.
    static void play(Level level);

    // The step a level gives at a stored strength: 0 alignment, 1 level
    // change, 2 level change twice.
    static int step(Level level, long long strength);

    // Forgets when the last tap was accepted (for a fresh clock).
    static void resetThrottle();

private:
    static bool enabled();
    static long long strength();
};

} // namespace quavelin
