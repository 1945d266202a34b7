/*
 * Turns hover and press into animated scale, brightness and shadow on a widget's KivSurfaceEffect.
 * Input handlers set flags and animate values towards a target, and each value change rewrites the
 * effect's entries. The two classes write to separate slots, hover and platter, and each object is
 * a child of the widget it decorates.
 */
#include "ui/KivHoverFeedback.h"

#include "ui/KivEnvironment.h"
#include "ui/KivHoverTracker.h"
#include "ui/KivPressTracker.h"
#include "ui/KivSurfaceEffect.h"

#include <QWidget>

namespace quavelin {

KivHoverFeedback::KivHoverFeedback(QWidget* widget, double scale, double lift, std::optional<KivHaptics::Level> haptic)
    : QObject(widget), m_widget(widget), m_scale(scale), m_lift(lift), m_haptic(haptic)
{
    m_progress.onChange = [this] { refresh(); };
    kivOnHover(widget, [this](bool hovering) { hoverChanged(hovering); });
}

KivHoverFeedback* KivHoverFeedback::apply(QWidget* widget, double scale, double lift, std::optional<KivHaptics::Level> haptic)
{
    return new KivHoverFeedback(widget, scale, lift, haptic);
}

// Applied at the current hover progress without an animation, so a hovered widget jumps to the new
// scale and a resting one looks unchanged.
void KivHoverFeedback::setScale(double scale)
{
    m_scale = scale;
    refresh();
}

void KivHoverFeedback::setLift(double lift)
{
    m_lift = lift;
    refresh();
}

// Only entering can give a haptic; leaving is silent.
void KivHoverFeedback::hoverChanged(bool hovering)
{
    m_hovering = hovering;
    if (hovering && m_haptic)
        KivHaptics::play(*m_haptic);
    m_progress.animateTo(hovering ? 1 : 0, curve());
}

void KivHoverFeedback::refresh()
{
    if (!m_widget)
        return;
    const double p = m_progress.value();
    auto* effect = KivSurfaceEffect::of(m_widget);
    effect->setTransform(KivSurfaceSlot::hover, {kivMix(1, m_scale, p), brightness * p, {}});
    // Offset and opacity both follow the progress, so the shadow vanishes at rest; a lift of 4
    // gives an offset of 2 halfway.
    effect->setContentShadow(KivSurfaceSlot::hover, {Qt::black, shadowRadius, QPointF(0, m_lift * p), shadowOpacity * p});
}

KivSettingPlatterFeedback::KivSettingPlatterFeedback(QWidget* row) : QObject(row), m_row(row)
{
    // Shared by both animated values because they run on different timings: whichever moves, the
    // effect is written from the current state of both. At h = 0.5 the brightness is 0.0225 and
    // the shadow opacity 0.11.
    auto apply = [this] {
        if (!m_row)
            return;
        const double h = m_hover.value();
        auto* effect = KivSurfaceEffect::of(m_row);
        effect->setTransform(KivSurfaceSlot::platter, {m_scale.value(), 0.045 * h, {}});
        effect->setContentShadow(KivSurfaceSlot::platter, {Qt::black, 5, QPointF(0, 2 * h), 0.22 * h});
    };
    m_hover.onChange = apply;
    m_scale.onChange = apply;
    kivOnHover(row, [this](bool hovered) {
        m_hovered = hovered;
        if (hovered)
            KivHaptics::play(KivHaptics::Level::tick);
        update(true);
    });
    KivPressTracker::watch(row, [this](bool pressed) {
        // Dropping repeats keeps a second report of the same state from restarting the scale
        // animation.
        if (pressed == m_pressed)
            return;
        m_pressed = pressed;
        update(false);
    });
}

KivSettingPlatterFeedback* KivSettingPlatterFeedback::apply(QWidget* row) { return new KivSettingPlatterFeedback(row); }

// A press wins over hover, so releasing over the row goes from 0.985 to 1.012, and releasing
// outside it goes to 1. Reduced motion holds only the scale at 1; brightness and shadow still
// follow hover. The setting is read on each update, so a change shows at the next hover or press.
double KivSettingPlatterFeedback::targetScale() const
{
    if (!m_row || KivEnvironment::reduceMotion(m_row))
        return 1;
    if (m_pressed)
        return 0.985;
    return m_hovered ? 1.012 : 1;
}

void KivSettingPlatterFeedback::update(bool animateHover)
{
    // Hover changes move on a 0.16 s ease-out, press changes on 0.12 s.
    const KivCurve curve = KivCurve::easeOut(animateHover ? 0.16 : 0.12);
    // A press leaves m_hover alone, so a hover fade under way keeps its own curve.
    if (animateHover)
        m_hover.animateTo(m_hovered ? 1 : 0, curve);
    m_scale.animateTo(targetScale(), curve);
}

} // namespace quavelin
