#pragma once

#include "ui/KivAnimation.h"
#include "ui/KivHaptics.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace quavelin {

// Hover response of every clickable control: while hovered it grows by
// `scale` about its centre, brightens by 0.035 and casts a black shadow at
// 0.3 opacity, radius 7, `lift` points down; entering taps `haptic`.
class KivHoverFeedback : public QObject {
    Q_OBJECT
public:
    static constexpr double brightness = 0.035;
    static constexpr double shadowOpacity = 0.3;
    static constexpr double shadowRadius = 7;
    static KivCurve curve() { return KivCurve::feedback(0.24); }

    static KivHoverFeedback* apply(QWidget* widget, double scale, double lift, std::optional<KivHaptics::Level> haptic);

    void setScale(double scale);
    void setLift(double lift);
    void setHaptic(std::optional<KivHaptics::Level> haptic) { m_haptic = haptic; }
    bool isHovering() const { return m_hovering; }
    // 0 at rest, 1 fully hovered.
    double progress() const { return m_progress.value(); }

private:
    KivHoverFeedback(QWidget* widget, double scale, double lift, std::optional<KivHaptics::Level> haptic);
    void hoverChanged(bool hovering);
    void refresh();

    QPointer<QWidget> m_widget;
    double m_scale;
    double m_lift;
    std::optional<KivHaptics::Level> m_haptic;
    bool m_hovering = false;
    KivAnimatedValue m_progress{0};
};

// Hover and press response of a settings row: 1.012 hovered, 0.985 pressed
// (1 with reduce motion), brightness 0.045 and a shadow (black 0.22, radius
// 5, 2 down) while hovered, a tick on entering. Presses are seen anywhere in
// the row while its own controls keep working.
class KivSettingPlatterFeedback : public QObject {
    Q_OBJECT
public:
    static KivSettingPlatterFeedback* apply(QWidget* row);

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    double scale() const { return m_scale.value(); }

private:
    explicit KivSettingPlatterFeedback(QWidget* row);
    void update(bool animateHover);
    double targetScale() const;

    QPointer<QWidget> m_row;
    bool m_hovered = false;
    bool m_pressed = false;
    KivAnimatedValue m_hover{0};
    KivAnimatedValue m_scale{1};
};

} // namespace quavelin
