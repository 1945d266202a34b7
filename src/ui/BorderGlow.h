#pragma once

#include "platform/MainQueue.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace quavelin {

class BorderGlowView;

// An animated glowing outline laid over a control or card: a plain glow, an
// emphasized one, the permission style (a soft pulsing blurred outline) or a
// beacon (a strong pulsing outline), any of them optionally dashed with a
// marching dash. It takes no clicks.
struct BorderGlow {
    QColor color{};
    double cornerRadius = 999; // clamped to half the height
    bool emphasized = false;
    bool permissionStyle = false;
    bool beacon = false;
    std::optional<QList<double>> dash{};
    double outset = 0; // 0: the line's centre 1 pt inside the bounds

    // Lays the glow over `target`, or updates the one already there.
    BorderGlowView* attach(QWidget* target) const;
    static void remove(QWidget* target);
    static BorderGlowView* find(const QWidget* target);
};

// The glow's drawing state: one shape layer (its stroke, shadow and filter)
// with its running animations, drawn over the target through its surface
// effect and reaching outside the target's bounds.
class BorderGlowView : public QObject {
    Q_OBJECT
public:
    static constexpr const char* edgeGlowKey = "edgeGlow";
    static constexpr const char* marchingKey = "marching";
    static constexpr double glowDuration = 1.08;
    static constexpr double plainDuration = 1.0;
    static constexpr double marchDuration = 0.9;

    // The border layer's model values.
    struct Layer {
        QColor strokeColor;
        QColor shadowColor;
        double lineWidth = 2;
        double shadowRadius = 5;
        double shadowOpacity = 0.85;
        double opacity = 1;
        bool blurFilter = false; // "permissionBlur", input radius 0 at rest
        Qt::PenCapStyle cap = Qt::FlatCap;
        std::optional<QList<double>> dashPattern;
    };
    // What is drawn at a moment: the model with running animations applied.
    struct Presentation {
        double opacity = 1;
        double lineWidth = 2;
        double shadowRadius = 5;
        double shadowOpacity = 0;
        double blurRadius = 0;
        double scale = 1;
        double dashPhase = 0;
    };

    explicit BorderGlowView(QWidget* target);

    // The glow update: style, stroke values, path and animations.
    void update(const BorderGlow& glow, bool reduceMotion);
    void updatePath();
    void updateAnimation();

    const Layer& border() const { return m_border; }
    bool hasAnimation(const char* key) const { return m_animations.contains(QLatin1String(key)); }
    // The outline's rectangle and corner radius in the target's coordinates;
    // none when the inset rectangle is empty.
    std::optional<QRectF> outline() const { return m_outline; }
    double outlineRadius() const { return m_radiusUsed; }
    // The stroked path that casts the shadow; none with a dash pattern.
    const std::optional<QPainterPath>& shadowPath() const { return m_shadowPath; }
    Presentation presentation() const;
    bool isReduced() const { return m_reduced; }
    // The rectangle the glow surrounds, when it is not the whole target
    // (a capsule drawn narrower than its widget).
    void setBounds(std::function<QRectF()> bounds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow() const;
    void removeAnimations();
    void install();
    void paint(QPainter& p);
    double reachOf() const;

    QRectF bounds() const;

    QPointer<QWidget> m_target;
    std::function<QRectF()> m_bounds;
    Layer m_border;
    double m_radius = 999;
    bool m_reduced = false;
    bool m_permissionStyle = false;
    bool m_beacon = false;
    std::optional<QList<double>> m_dash;
    double m_outset = 0;
    std::optional<QRectF> m_outline;
    double m_radiusUsed = 0;
    std::optional<QPainterPath> m_shadowPath;
    std::map<QString, double> m_animations; // key -> start time
    ScopedTask m_frames;
    // Frames of the glow cycle, rendered once per shape and style.
    std::map<int, QImage> m_frameCache;
    QPointF m_frameOrigin;
};

} // namespace quavelin
