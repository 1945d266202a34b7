#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <functional>

class QPainter;

namespace quavelin {

// What the three toast roots share: the panel-sized root (800 × 260) with a
// capsule card 80 high of dark glass, a 2-point rim and a baked shadow,
// scaled as a whole by the display scale and centred 80 points above the
// bottom edge; and the buttons drawn on the card.
class KivToastRootView : public QWidget {
    Q_OBJECT
public:
    static constexpr double panelWidth = 800;
    static constexpr double panelHeight = 260;
    static constexpr double cardHeight = 80;

    explicit KivToastRootView(double displayScale, QWidget* parent = nullptr);

    double displayScale() const { return m_scale; }
    // The card's own size, before scaling.
    virtual QSizeF cardSize() const = 0;
    // Card coordinates (unscaled, top-left origin) to this view's.
    QTransform cardTransform() const;
    // Where the scaled card lies in this view.
    QRectF cardRect() const;

    // A button on the card, in card coordinates.
    struct Control {
        QString name;
        QRectF rect;
        double hoverScale = 1;
        QString help;
        bool circular = false;
        std::function<void()> action;
        std::function<void(QPainter&, const QRectF&)> paint;
    };
    QList<Control> controls() const { return layoutControls(); }
    // Where the named control is drawn in this view (scaled); empty when absent.
    QRectF controlRect(const QString& name) const;

signals:
    // The card changed its size, so the area that takes clicks moves.
    void cardGeometryChanged();

protected:
    virtual QColor rimColor() const = 0;
    // Draws the row's static content in card coordinates.
    virtual void paintRow(QPainter& painter) = 0;
    virtual QList<Control> layoutControls() const { return {}; }
    // Told when the pointer enters or leaves the visible capsule.
    virtual void cardHoverChanged(bool) {}

    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF toCard(const QPointF& p) const;
    QString controlAt(const QPointF& cardPoint) const;
    void track(const QPointF& viewPoint);

    double m_scale;
    QString m_hovered;
    QString m_pressed;
    bool m_cardHovered = false;
    QTimer m_helpTimer;
};

} // namespace quavelin
