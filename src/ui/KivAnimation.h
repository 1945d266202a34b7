#pragma once

#include "platform/MainQueue.h"
#include "ui/KivTheme.h"

#include <functional>

namespace quavelin {

// A number that moves to a target along a timing curve, stepped by the main
// queue's clock (so tests drive it with the manual clock).
class KivAnimatedValue {
public:
    explicit KivAnimatedValue(double initial = 0) : m_value(initial), m_from(initial), m_to(initial) {}
    KivAnimatedValue(const KivAnimatedValue&) = delete;
    KivAnimatedValue& operator=(const KivAnimatedValue&) = delete;

    double value() const { return m_value; }
    double target() const { return m_to; }
    bool isAnimating() const { return m_tick.handle() != 0; }

    // Jumps to the value, ending a running animation (its completion runs).
    void setValue(double value);
    // Moves from the current value to `target`. A running animation is
    // replaced; its completion runs at once. A zero duration jumps.
    void animateTo(double target, const KivCurve& curve, std::function<void()> completion = {});
    // animateTo, or setValue when `animated` is false.
    void moveTo(double target, bool animated, const KivCurve& curve, std::function<void()> completion = {});

    // Called after every change of value().
    std::function<void()> onChange;

    static constexpr double frameInterval = 1.0 / 60.0;

private:
    void step();
    void finish();

    double m_value;
    double m_from;
    double m_to;
    double m_start = 0;
    KivCurve m_curve;
    std::function<void()> m_completion;
    ScopedTask m_tick;
};

// Linear interpolation, the shape of every animated property.
inline double kivMix(double a, double b, double t) { return a + (b - a) * t; }
QColor kivMix(const QColor& a, const QColor& b, double t);

} // namespace quavelin
