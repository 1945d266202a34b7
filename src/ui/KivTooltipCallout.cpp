/*
 * Builds the outline of a tooltip bubble as one closed path, running clockwise from the top left
 * corner and detouring to the arrow tip on the edge the arrow sits on.
 */
#include "ui/KivTooltipCallout.h"

#include <algorithm>

namespace quavelin {

QPainterPath KivTooltipCallout::path(const QRectF& R) const
{
    const double top = pointsDown ? R.top() : R.top() + arrowHeight;
    const double bottom = pointsDown ? R.bottom() - arrowHeight : R.bottom();
    const double r = std::min((bottom - top) * 0.5, cornerRadius);
    // Keeps the arrow's 20-point base clear of the rounded corners: with radius 16 and width 270,
    // the tip stays between 28 and 242.
    const double ax = R.left() + std::min(std::max(arrowX, 12 + r), R.width() - r - 12);

    QPainterPath p;
    p.moveTo(R.left() + r, top);
    if (!pointsDown) {
        p.lineTo(ax - 10, top);
        p.lineTo(ax, R.top());
        p.lineTo(ax + 10, top);
    }
    p.lineTo(R.right() - r, top);
    p.quadTo(R.right(), top, R.right(), top + r);
    p.lineTo(R.right(), bottom - r);
    p.quadTo(R.right(), bottom, R.right() - r, bottom);
    if (pointsDown) {
        p.lineTo(ax + 10, bottom);
        p.lineTo(ax, R.bottom());
        p.lineTo(ax - 10, bottom);
    }
    p.lineTo(R.left() + r, bottom);
    p.quadTo(R.left(), bottom, R.left(), bottom - r);
    p.lineTo(R.left(), top + r);
    p.quadTo(R.left(), top, R.left() + r, top);
    p.closeSubpath();
    return p;
}

} // namespace quavelin
