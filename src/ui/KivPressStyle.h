#pragma once

#include "ui/KivAnimation.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;

namespace quavelin {

// The press style of every clickable control: the label shrinks to 0.94
// while pressed (not with reduce motion) and the press plays the app-click
// cue, with the toggle-off cue after it when `playsClick` is set; `silent`
// plays none. `onPress` runs when the button goes down. A disabled button
// gives no cue and no call. The button's own action still runs on release.
class KivPressStyle : public QObject {
    Q_OBJECT
public:
    static constexpr double pressedScale = 0.94;
    static KivCurve curve() { return KivCurve::feedback(0.2); }

    static KivPressStyle* apply(QAbstractButton* button, bool playsClick = false, bool silent = false,
                                std::function<void()> onPress = {});

    // The response itself, for controls that are drawn rather than widgets:
    // the scale moves to its pressed or resting value and going down plays
    // the cues and calls `onPress`.
    static void respond(KivAnimatedValue& scale, bool down, bool enabled, bool reduceMotion, bool playsClick, bool silent,
                        const std::function<void()>& onPress);

    void setSilent(bool silent) { m_silent = silent; }
    void setPlaysClick(bool playsClick) { m_playsClick = playsClick; }
    void setOnPress(std::function<void()> onPress) { m_onPress = std::move(onPress); }
    double scale() const { return m_scale.value(); }

private:
    KivPressStyle(QAbstractButton* button, bool playsClick, bool silent, std::function<void()> onPress);
    void pressedChanged(bool down);

    QPointer<QAbstractButton> m_button;
    bool m_playsClick;
    bool m_silent;
    std::function<void()> m_onPress;
    KivAnimatedValue m_scale{1};
};

} // namespace quavelin
