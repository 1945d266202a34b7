#pragma once

#include <QPainterPath>
#include <QWidget>

namespace quavelin {

// The dark translucent backdrop placed behind a panel's content. Its window
// needs a translucent background; the backdrop is dark whatever the
// desktop's theme. X11 offers no blur of what lies behind a window, so the
// backdrop is a tinted glass without blur.
class KivVibrancyBackground : public QWidget {
    Q_OBJECT
public:
    explicit KivVibrancyBackground(QWidget* parent = nullptr);

    // The tint of the glass.
    static QColor tint();
    // Draws the backdrop inside a shape, for views that paint their own surface.
    static void paint(QPainter& painter, const QPainterPath& shape);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace quavelin
