#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPointF>

namespace quavelin {

// A cubic timing curve given by its two control points, with a duration.
struct KivCurve {
    QPointF c1;
    QPointF c2;
    double duration = 0;

    QEasingCurve easing() const;
    // The curve's progress at the fraction t of its duration (clamped to 0...1).
    double progress(double t) const;

    static KivCurve linear(double duration) { return {{0, 0}, {1, 1}, duration}; }
    static KivCurve easeIn(double duration) { return {{0.42, 0}, {1, 1}, duration}; }
    static KivCurve easeOut(double duration) { return {{0, 0}, {0.58, 1}, duration}; }
    static KivCurve easeInOut(double duration) { return {{0.42, 0}, {0.58, 1}, duration}; }
    // The ease-in-out curve of press and hover feedback, and of the fades that go with it.
    static constexpr KivCurve feedback(double duration) { return {{0.37, 0}, {0.63, 1}, duration}; }

    bool operator==(const KivCurve&) const = default;
};

// The fixed dark palette, named animation curves and type of every view.
namespace KivTheme {

inline const QColor bg0{26, 26, 26};
inline const QColor bg1{34, 34, 34};
inline const QColor bg2{47, 47, 47};
inline const QColor blue{59, 130, 246};
inline const QColor blueEdge{108, 164, 254};
inline const QColor orange{232, 85, 32};
inline const QColor orangeLight{240, 136, 78};
inline const QColor focusOrange{255, 170, 107};
inline const QColor gold{242, 201, 76};
inline const QColor red{255, 77, 87};
inline const QColor green{61, 220, 151};
inline const QColor purple{124, 77, 255};
inline const QColor purpleLight{180, 156, 255};
inline const QColor lime{127, 179, 42};
inline const QColor teal{35, 183, 168};

using Curve = KivCurve;

inline constexpr double easeDuration = 0.9;
KivCurve easeCurve();
KivCurve pillSlide();
KivCurve onboardingPageTransition();

// White at the given opacity, the colour of secondary text.
QColor white(double opacity = 1.0);
QColor black(double opacity = 1.0);
// The colour with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

// The interface's font (Inter, so measured widths are the same everywhere)
// at a size in points, one point being one device-independent pixel.
QFont font(double pointSize, QFont::Weight weight = QFont::Normal);

} // namespace KivTheme

// The colour mixed toward white by `amount` (0 leaves it, 1 gives white).
// Colours in the extended range are blended in their own space.
QColor lighter(const QColor& color, double amount);

} // namespace quavelin
