#pragma once

#include "ui/KivBlur.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace quavelin {

// The app's horizontal value slider: a capsule track, a tinted fill that
// ends under the thumb's centre, an optional marker tick and a round white
// thumb. A press moves the value at once to the pointer; dragging writes it
// continuously. Its only output is valueChanged.
class KivSlider : public QWidget {
    Q_OBJECT
public:
    KivSlider(double value, double lower, double upper, double trackHeight, double thumbDiameter, const QColor& tint,
              std::optional<double> marker = std::nullopt, QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Sets the value as the caller's binding changed it (no valueChanged).
    void setValue(double value);
    void setRange(double lower, double upper);
    void setMarker(std::optional<double> marker);
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }

    // Geometry for a slider `width` wide with thumb diameter `d`.
    static double fraction(double value, double lower, double upper);
    static double usable(double width, double d);
    static double thumbX(double value, double lower, double upper, double width, double d);
    static std::optional<double> markerLeading(std::optional<double> marker, double lower, double upper, double width, double d);
    static double valueAt(double x, double lower, double upper, double width, double d);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void drag(double x);
    void paintThumb(QPainter& p);

    double m_value;
    double m_lower;
    double m_upper;
    double m_trackHeight;
    double m_d;
    QColor m_tint;
    std::optional<double> m_marker;
    KivBlur::Shadow m_thumbShadow;
};

} // namespace quavelin
