/*
 * Strokes a partial ellipse as a control layer of the widget's KivSurfaceEffect, because the line
 * reaches past the widget's bounds. Both setters go through reach(), which installs the layer
 * again and so also triggers the redraw.
 */
#include "ui/KivSpinningArc.h"

#include "ui/KivSurfaceEffect.h"

#include <QPainter>
#include <QPainterPath>

namespace quavelin {

KivSpinningArc::KivSpinningArc(const QColor& color, double lineWidth, QWidget* parent)
    : QWidget(parent), m_color(color), m_lineWidth(lineWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    reach();
}

QPainterPath KivSpinningArc::arc(const QRectF& bounds)
{
    QPainterPath path;
    path.arcMoveTo(bounds, 0);
    // A positive sweep runs counter-clockwise in Qt: 360 * 0.28 = 100.8 degrees.
    path.arcTo(bounds, 0, 360 * strokeEnd);
    return path;
}

void KivSpinningArc::paint(QPainter& p, const QRectF& bounds, const QColor& color, double lineWidth)
{
    if (bounds.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc(bounds));
    p.restore();
}

void KivSpinningArc::setColor(const QColor& color)
{
    m_color = color;
    reach();
}

void KivSpinningArc::setLineWidth(double lineWidth)
{
    m_lineWidth = lineWidth;
    reach();
}

void KivSpinningArc::reach()
{
    // Half the line lies outside the bounds, and 1 more covers the antialiased edge: a width of 3
    // needs 2.5.
    const double r = m_lineWidth / 2 + 1;
    KivSurfaceEffect::of(this)->setLayer(KivSurfaceSlot::control,
                                         {{},
                                          [this](QPainter& p, const QRectF& bounds) { paint(p, bounds, m_color, m_lineWidth); },
                                          QMarginsF(r, r, r, r)});
}

} // namespace quavelin
