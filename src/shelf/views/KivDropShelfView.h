#pragma once

#include <QPointer>
#include <QWidget>

namespace quavelin {

class KivDropShelf;

// The shelf's face: a dark rounded square telling what the shelf holds,
// with its pin and close buttons.
class KivDropShelfView : public QWidget {
    Q_OBJECT
public:
    KivDropShelfView(KivDropShelf* shelf, QWidget* parent);

    QRectF squareRect() const;
    QRectF closeButtonRect() const;
    QRectF pinButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<KivDropShelf> m_shelf;
};

} // namespace quavelin
