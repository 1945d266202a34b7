#include "ui/KivTheme.h"

namespace quavelin::KivTheme {

QEasingCurve Curve::easing() const
{
    QEasingCurve e(QEasingCurve::BezierSpline);
    e.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return e;
}

Curve easeCurve() { return {{0.22, 1}, {0.36, 1}, 0.9}; }
Curve pillSlide() { return {{0.18, 0.92}, {0.28, 1}, 0.58}; }
Curve onboardingPageTransition() { return {{0.22, 0.9}, {0.24, 1}, 0.85}; }

QColor white(double opacity)
{
    QColor c(255, 255, 255);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace quavelin::KivTheme
