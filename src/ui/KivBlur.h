#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

namespace quavelin {

// The one Gaussian blur of the interface: separable, on premultiplied ARGB.
namespace KivBlur {

// A copy of the image blurred with standard deviation `sigma` pixels. The
// image keeps its size: callers leave 3 sigma of transparent margin.
QImage gaussian(const QImage& image, double sigma);

// The standard deviation that gives a shadow of the given blur radius, as
// layer and view shadows measure it.
inline double sigmaForShadowRadius(double radius) { return radius / 2.0; }
// How far a shadow of that radius reaches beyond its caster.
inline double shadowReach(double radius) { return 3.0 * sigmaForShadowRadius(radius) + 1.0; }

// A pre-rendered shadow: `image` is to be drawn with its top-left at `origin`
// in the caster's coordinates.
struct Shadow {
    QImage image;
    QPointF origin;
    bool isNull() const { return image.isNull(); }
};

// The shadow of `shape` in `color` (its alpha included), blurred to `radius`
// and moved by `offset`. With `cutOut`, the shape's own area is removed, so
// only the shadow outside the caster stays; `clipGrow` then limits it
// to the shape's bounds grown by that much (a negative value: no limit).
Shadow shapeShadow(const QPainterPath& shape, const QColor& color, double radius, QPointF offset, double scale = 1.0,
                   bool cutOut = false, double clipGrow = -1);

// The shadow of an image's alpha channel (the shadow of drawn content).
Shadow alphaShadow(const QImage& content, QPointF contentOrigin, const QColor& color, double radius, QPointF offset);

} // namespace KivBlur

} // namespace quavelin
