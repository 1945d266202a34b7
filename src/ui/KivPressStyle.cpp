/*
 * Shrinks a button while it is held down and gives the cues and the callback of a press. The
 * button's pressed and released signals both lead to pressedChanged, which reads the enabled and
 * reduce-motion state at that moment and hands it to the static respond. Each new scale comes back
 * through onChange and goes to the press slot of the button's surface effect.
 */
#include "ui/KivPressStyle.h"

#include "ui/KivEnvironment.h"
#include "ui/KivSoundCue.h"
#include "ui/KivSurfaceEffect.h"

#include <QAbstractButton>

namespace quavelin {

KivPressStyle::KivPressStyle(QAbstractButton* button, bool playsClick, bool silent, std::function<void()> onPress)
    : QObject(button), m_button(button), m_playsClick(playsClick), m_silent(silent), m_onPress(std::move(onPress))
{
    m_scale.onChange = [this] {
        if (m_button)
            KivSurfaceEffect::of(m_button)->setTransform(KivSurfaceSlot::press, {m_scale.value(), 0, {}});
    };
    connect(button, &QAbstractButton::pressed, this, [this] { pressedChanged(true); });
    connect(button, &QAbstractButton::released, this, [this] { pressedChanged(false); });
}

KivPressStyle* KivPressStyle::apply(QAbstractButton* button, bool playsClick, bool silent, std::function<void()> onPress)
{
    // The button owns the style as its QObject parent, so the returned pointer is valid only while
    // the button lives.
    return new KivPressStyle(button, playsClick, silent, std::move(onPress));
}

void KivPressStyle::pressedChanged(bool down)
{
    if (!m_button)
        return;
    respond(m_scale, down, m_button->isEnabled(), KivEnvironment::reduceMotion(m_button), m_playsClick, m_silent, m_onPress);
}

void KivPressStyle::respond(KivAnimatedValue& scale, bool down, bool enabled, bool reduceMotion, bool playsClick,
                            bool silent, const std::function<void()>& onPress)
{
    // Runs before the enabled check, so a button disabled while held still grows back to 1.0.
    scale.animateTo(down && !reduceMotion ? pressedScale : 1.0, curve());
    if (!down || !enabled)
        return;
    if (!silent) {
        KivSoundCue::play(UISound::appClick);
        if (playsClick)
            KivSoundCue::play(UISound::toggleOff);
    }
    if (onPress)
        onPress();
}

} // namespace quavelin
