/*
 * Animates a number from a start value to a target. animateTo() records both with the start time,
 * each tick lets step() derive the value from elapsed time, and finish() lands on the exact
 * target. A completion is moved out of its member before it is called, so it runs once and may
 * itself start another animation.
 */
#include "ui/KivAnimation.h"

namespace quavelin {

void KivAnimatedValue::setValue(double value)
{
    m_tick.cancel();
    m_from = m_to = value;
    const bool changed = m_value != value;
    m_value = value;
    if (auto done = std::exchange(m_completion, {}))
        done();
    if (changed && onChange)
        onChange();
}

void KivAnimatedValue::animateTo(double target, const KivCurve& curve, std::function<void()> completion)
{
    // Runs before the start value is read below, so a value set by the old completion becomes the
    // new starting point.
    if (auto done = std::exchange(m_completion, {}))
        done();
    // Also keeps step() from dividing by zero.
    if (curve.duration <= 0) {
        m_completion = std::move(completion);
        setValue(target);
        return;
    }
    if (!isAnimating() && m_value == target) {
        if (completion)
            completion();
        return;
    }
    m_from = m_value;
    m_to = target;
    m_curve = curve;
    m_completion = std::move(completion);
    m_start = MainQueue::shared().now();
    m_tick = MainQueue::shared().every(frameInterval, [this] { step(); });
}

void KivAnimatedValue::moveTo(double target, bool animated, const KivCurve& curve, std::function<void()> completion)
{
    if (animated) {
        animateTo(target, curve, std::move(completion));
    } else {
        m_completion = std::move(completion);
        setValue(target);
    }
}

void KivAnimatedValue::step()
{
    const double t = (MainQueue::shared().now() - m_start) / m_curve.duration;
    // The tolerance lets a last frame that falls short only by rounding count as the end.
    if (t >= 1.0 - 1e-9) {
        finish();
        return;
    }
    m_value = kivMix(m_from, m_to, m_curve.progress(t));
    if (onChange)
        onChange();
}

void KivAnimatedValue::finish()
{
    m_tick.cancel();
    m_value = m_to;
    m_from = m_to;
    auto done = std::exchange(m_completion, {});
    if (onChange)
        onChange();
    if (done)
        done();
}

QColor kivMix(const QColor& a, const QColor& b, double t)
{
    const QColor x = a.toRgb(), y = b.toRgb();
    return QColor::fromRgbF(float(kivMix(x.redF(), y.redF(), t)), float(kivMix(x.greenF(), y.greenF(), t)),
                            float(kivMix(x.blueF(), y.blueF(), t)), float(kivMix(x.alphaF(), y.alphaF(), t)));
}

} // namespace quavelin
