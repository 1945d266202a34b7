#pragma once

#include "platform/HapticPerformer.h"
#include "ui/KivTheme.h"

#include <QEasingCurve>

namespace quavelin {

// The one easing curve of every shelf movement, (0.37, 0) (0.63, 1), with
// a named duration for each kind of movement.
struct KivDropMotion {
    static constexpr QPointF c1{0.37, 0};
    static constexpr QPointF c2{0.63, 1};

    static KivTheme::Curve enter() { return {c1, c2, 0.42}; }
    static KivTheme::Curve exit() { return {c1, c2, 0.32}; }
    static KivTheme::Curve item() { return {c1, c2, 0.40}; }
    static KivTheme::Curve hover() { return {c1, c2, 0.24}; }
    static KivTheme::Curve pressIn() { return {c1, c2, 0.20}; }
    static KivTheme::Curve pressOut() { return {c1, c2, 0.32}; }
    static KivTheme::Curve flyOut() { return {c1, c2, 0.24}; }
    static KivTheme::Curve settle() { return {c1, c2, 0.42}; }
    static KivTheme::Curve track() { return {c1, c2, 0.12}; }
    static KivTheme::Curve panelEnter() { return {c1, c2, 0.36}; }
    static KivTheme::Curve panelExit() { return {c1, c2, 0.26}; }
    // Window-frame moves set their own duration; only the curve is shared.
    static QEasingCurve dock();
};

// The shelf's trackpad tick: rate-limited, at the user's strength.
struct KivDropHaptics {
    static constexpr const char* enabledKey = "quavelinKivDropHaptics";
    static constexpr const char* strengthKey = "quavelinKivDropHapticStrength";
    static constexpr double minimumGap = 0.06;
    static constexpr double secondPulseDelay = 0.04;

    // 0 light, 1 medium, anything else strong; 2 when not stored as an integer.
    static int strength();
    // Off only when stored as the Bool false.
    static bool isOn();
    // One tap now, unless the last was less than 0.06 s ago.
    static void tap();
    // A pattern at once, without the rate limit or the strength.
    static void cue(HapticPattern pattern);
    // Forgets the last tap (tests).
    static void reset();
};

} // namespace quavelin
