#pragma once

#include "ui/KivCard.h"
#include "ui/KivDrawnControls.h"
#include "ui/KivTooltipHost.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quavelin {

// What the three toast roots share: the panel-sized root (800 × 260) with a
// capsule card 80 high of dark glass, a 2-point rim and a baked shadow,
// scaled as a whole by the display scale and centred 80 points above the
// bottom edge; and the kit's controls drawn on the card.
class KivToastRootView : public QWidget {
    Q_OBJECT
public:
    static constexpr double panelWidth = 800;
    static constexpr double panelHeight = 260;
    static constexpr double cardHeight = 80;

    KivToastRootView(double displayScale, bool hasTooltips, QWidget* parent = nullptr);
    ~KivToastRootView() override;

    double displayScale() const { return m_scale; }
    // The card's own size, before scaling.
    virtual QSizeF cardSize() const = 0;
    // Card coordinates (unscaled, top-left origin) to this view's.
    QTransform cardTransform() const;
    // Where the scaled card lies in this view.
    QRectF cardRect() const;

    // The buttons on the card, in card coordinates.
    using Control = KivDrawnButton;
    QList<Control> controls() const { return layoutControls(); }
    // Where the named control is drawn in this view (scaled); empty when absent.
    QRectF controlRect(const QString& name) const;
    KivDrawnControls* drawnControls() const { return m_controls; }
    // The root's own tooltip store and host; none for a root without tooltips.
    const std::optional<KivTooltips>& tooltips() const { return m_tooltips; }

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
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void trackCard(const QPointF& viewPoint);

    double m_scale;
    bool m_cardHovered = false;
    KivDrawnControls* m_controls;
    std::optional<KivTooltips> m_tooltips;
    KivBakedShadowCache m_shadow;
};

} // namespace quavelin
