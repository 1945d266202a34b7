#pragma once

#include <QPointF>
#include <QRectF>

namespace quavelin {

// Global screen coordinates with the origin at the bottom left of the primary
// screen and y growing upwards, the frame of reference of all placement
// formulas. Qt's are top-left with y downwards; these are the one crossing.
struct ScreenGeometry {
    // The primary screen's rectangle in Qt coordinates.
    QRectF primaryQt;

    QPointF toQt(QPointF bottomLeft) const
    {
        return {bottomLeft.x() + primaryQt.x(), primaryQt.y() + primaryQt.height() - bottomLeft.y()};
    }
    QPointF fromQt(QPointF topLeft) const
    {
        return {topLeft.x() - primaryQt.x(), primaryQt.y() + primaryQt.height() - topLeft.y()};
    }
    QRectF toQt(const QRectF& r) const
    {
        return {r.x() + primaryQt.x(), primaryQt.y() + primaryQt.height() - (r.y() + r.height()), r.width(), r.height()};
    }
    QRectF fromQt(const QRectF& r) const
    {
        return {r.x() - primaryQt.x(), primaryQt.y() + primaryQt.height() - (r.y() + r.height()), r.width(), r.height()};
    }
};

} // namespace quavelin
