#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointF>

namespace quavelin {

// The fixed dark palette and named animation curves of every view.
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

struct Curve {
    QPointF c1;
    QPointF c2;
    double duration;
    QEasingCurve easing() const;
};

inline constexpr double easeDuration = 0.9;
Curve easeCurve();
Curve pillSlide();
Curve onboardingPageTransition();

// White at the given opacity, the colour of secondary text.
QColor white(double opacity = 1.0);

} // namespace KivTheme

} // namespace quavelin
