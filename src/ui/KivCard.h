#pragma once

#include "ui/KivAnimation.h"
#include "ui/KivBlur.h"
#include "ui/KivSegmentedPill.h"
#include "ui/KivSheen.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quavelin {

struct KivCardOptions {
    QColor tint = QColor(59, 130, 246);
    bool interactive = false;
    double padding = 15;
    std::optional<QColor> pulseColor{};
    double cornerRadius = 28;
    bool flatten = false;
    bool smallShadow = false;
};

// The cast shadow of a rounded platter with the platter's own area cut out,
// up to 60 points beyond its edges: the translucent fills above it stay
// free of its darkening.
struct KivPlatterShadow {
    double cornerRadius = 28;
    bool lifted = false;
    bool small = false;

    double factor() const { return small ? 0.9 : 1.0; }
    double opacity() const { return (lifted ? 0.5 : 0.43) * factor(); }
    double radius() const { return (lifted ? 22 : 16) * factor(); }
    double offsetY() const { return (lifted ? 12 : 8) * factor(); }
    static constexpr double maskGrow = 60;

    KivBlur::Shadow render(QSizeF size, double scale = 1.0) const;
};

// A shape's outer shadow, rendered once with room for its whole blur and
// offset (pad = 2 × radius + |y| + 10), the shape itself cut out.
struct KivBakedShadow {
    double opacity = 0.3;
    double radius = 10;
    double y = 4;
    QColor color = Qt::black;

    double pad() const { return 2 * radius + std::abs(y) + 10; }
    KivBlur::Shadow render(const QPainterPath& shape, double scale = 1.0) const;
    // Draws the shadow under `widget`, for the shape its size gives.
    void attach(QWidget* widget, std::function<QPainterPath(QSizeF)> shape) const;
};

// A baked shadow drawn by a view that paints its own surfaces, rendered
// again only when the shape's frame or the drawing's resolution changes.
class KivBakedShadowCache {
public:
    void paint(QPainter& painter, const KivBakedShadow& shadow, const QPainterPath& shape);

private:
    KivBlur::Shadow m_shadow;
    QRectF m_frame;
    double m_scale = 0;
    KivBakedShadow m_for;
};

// The standard surface of the pages: a rounded, translucent, tinted platter
// around its content with a thin coloured edge and a cast shadow; an
// interactive card lifts when hovered and squashes when pressed; a pulse
// colour adds a soft pulsing glow.
class KivCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* cardModeVariable = "QUAVELIN_PREVIEW_CARD_MODE";

    explicit KivCard(const KivCardOptions& options, QWidget* content = nullptr, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    const KivCardOptions& options() const { return m_options; }
    bool isHovering() const { return m_hovering; }
    bool isPressed() const { return m_pressed; }
    bool hoverActive() const { return m_hovering && m_options.interactive; }
    double scale() const { return m_scale.value(); }
    // The older, darker rendering, chosen by the preview switch when drawn.
    static bool oldRendering();
    KivSheen sheen() const { return kivSheen(m_options.cornerRadius, 0.2, 1.35); }
    QPainterPath shape() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void stateChanged(bool hoverChange);
    double targetScale() const;
    void paintShadow(QPainter& p);

    KivCardOptions m_options;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_hovering = false;
    bool m_pressed = false;
    KivAnimatedValue m_hover{0};  // hovering, 0...1
    KivAnimatedValue m_active{0}; // hover active, 0...1
    KivAnimatedValue m_scale{1};
    KivBlur::Shadow m_restShadow;
    KivBlur::Shadow m_liftShadow;
    KivBlur::Shadow m_oldShadow;
    QSize m_shadowSize;
};

// A compact On/Off switch with hover help. Turning it sets its value first,
// then calls onToggle with it.
class KivToggle : public KivMiniSwitch {
    Q_OBJECT
public:
    KivToggle(bool isOn, std::optional<QString> explanation, std::function<void(bool)> onToggle = {}, QWidget* parent = nullptr);
};

} // namespace quavelin
