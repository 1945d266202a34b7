#pragma once

// Stand-ins for kit controls and surfaces that the toasts draw inside their
// scaled cards: the pill button, the spinning arc, the tooltip bubble, the
// baked shadow, the translucent background and the press/hover feedback.
// They live here alone so that the real kit pieces can take their place.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace quavelin {

// A capsule button: optional symbol, then a bold title, 2-point inner edge.
struct KivToastPillStandIn {
    QString title;
    QString icon;
    QColor fill;
    QColor edge;
    double fontSize = 11;
    double horizontalPadding = 16;
    double height = 34;
    double hoverScale = 1.035;

    QSizeF idealSize() const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

// Scale of a control while pressed or hovered.
double kivToastFeedbackScale(bool hovered, bool pressed, double hoverScale);

// A fixed arc over the first 28 % of the ellipse inscribed in the rectangle.
void kivToastPaintSpinningArc(QPainter& painter, const QRectF& rect, const QColor& color, double lineWidth);

// The dark translucent backdrop under the glass.
void kivToastPaintVibrancy(QPainter& painter, const QPainterPath& clip);

// The outer shadow of a shape, cut out where the shape itself lies so that a
// translucent shape is not darkened by its own shadow. `deviceScale` is how
// many pixels one point takes where it is drawn.
void kivToastPaintBakedShadow(QPainter& painter, const QPainterPath& shape, double opacity, double radius, double y,
                              const QColor& color, double deviceScale);

// A hover help bubble above a control (in the owner's coordinates); an empty text hides it.
void kivToastShowHelp(QWidget* owner, const QRectF& controlRect, const QString& text);
inline constexpr double kivToastHelpDelay = 0.3;

} // namespace quavelin
