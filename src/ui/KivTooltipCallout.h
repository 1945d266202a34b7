#pragma once

#include <QPainterPath>
#include <QRectF>

namespace quavelin {

// The bubble's outline: a rounded body with a 20-point-wide arrow on its top
// (pointing up) or bottom edge (pointing down), the tip on the rectangle's edge.
struct KivTooltipCallout {
    bool pointsDown = false;
    double arrowX = 0; // the arrow tip's distance from the left edge
    double arrowHeight = 9;
    double cornerRadius = 16;

    QPainterPath path(const QRectF& rect) const;
};

} // namespace quavelin
