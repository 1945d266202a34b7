/*
 * Supplies the timing curves, palette helpers and interface font that views share. A KivCurve can
 * be handed to Qt through easing() or evaluated directly with progress(); both describe the same
 * cubic from (0,0) to (1,1).
 */
#include "ui/KivTheme.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quavelin {

QEasingCurve KivCurve::easing() const
{
    QEasingCurve e(QEasingCurve::BezierSpline);
    e.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return e;
}

namespace {

// x(s) and y(s) of the cubic from (0,0) to (1,1) with the two control points.
double bezier(double s, double p1, double p2)
{
    const double u = 1 - s;
    // The start point's term is zero and drops out; the end point's leaves s * s * s.
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

} // namespace

double KivCurve::progress(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1)
        return t;
    // Solve x(s) = t by bisection; x is monotonic for control points in 0...1.
    double lo = 0, hi = 1, s = t;
    // Each pass halves the interval, so 48 are more than enough for the 1e-7 tolerance, which
    // normally ends the loop sooner.
    for (int i = 0; i < 48; ++i) {
        s = (lo + hi) / 2;
        const double x = bezier(s, c1.x(), c2.x());
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? lo : hi) = s;
    }
    return bezier(s, c1.y(), c2.y());
}

namespace KivTheme {

KivCurve easeCurve() { return {{0.22, 1}, {0.36, 1}, 0.9}; }
KivCurve pillSlide() { return {{0.18, 0.92}, {0.28, 1}, 0.58}; }
KivCurve onboardingPageTransition() { return {{0.22, 0.9}, {0.24, 1}, 0.85}; }

QColor white(double opacity)
{
    QColor c(255, 255, 255);
    c.setAlphaF(float(opacity));
    return c;
}

QColor black(double opacity)
{
    QColor c(0, 0, 0);
    c.setAlphaF(float(opacity));
    return c;
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QFont font(double pointSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    f.setStyleHint(QFont::SansSerif);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Converts pixels to the screen's points: size 13 at 96 dpi is set as 9.75 points, which
    // renders 13 pixels high. Without a screen, 96 dpi is assumed.
    f.setPointSizeF(pointSize * 72.0 / dpi);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace KivTheme

QColor lighter(const QColor& color, double amount)
{
    if (!color.isValid())
        return color;
    const double f = std::clamp(amount, 0.0, 1.0);
    // Alpha is mixed toward 1 too, so a translucent colour also grows more opaque: alpha 0.5 with
    // amount 0.5 becomes 0.75.
    auto mix = [f](float c) { return float(c + (1.0 - c) * f); };
    if (color.spec() == QColor::ExtendedRgb) {
        // Outside sRGB's range: blend in the colour's own space.
        return QColor::fromRgbF(mix(color.redF()), mix(color.greenF()), mix(color.blueF()), mix(color.alphaF()))
            .convertTo(QColor::ExtendedRgb);
    }
    const QColor rgb = color.toRgb();
    return QColor::fromRgbF(mix(rgb.redF()), mix(rgb.greenF()), mix(rgb.blueF()), mix(rgb.alphaF()));
}

} // namespace quavelin
