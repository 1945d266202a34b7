#pragma once

#include <QColor>
#include <QWidget>

namespace quavelin {

// A fixed stroke over the first 28 % of the ellipse inscribed in its bounds
// (from the right-hand point, counter-clockwise), with round caps. The line
// is centred on the ellipse, so half of it lies outside the bounds. It does
// not rotate and lets clicks through.
class KivSpinningArc : public QWidget {
    Q_OBJECT
public:
    static constexpr double strokeEnd = 0.28;

    KivSpinningArc(const QColor& color, double lineWidth, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setLineWidth(double lineWidth);
    QColor color() const { return m_color; }
    double lineWidth() const { return m_lineWidth; }

    // The arc's path in a rectangle.
    static QPainterPath arc(const QRectF& bounds);
    // Draws the arc for `bounds` where its view would.
    static void paint(QPainter& painter, const QRectF& bounds, const QColor& color, double lineWidth);

private:
    void reach();

    QColor m_color;
    double m_lineWidth;
};

} // namespace quavelin
