#pragma once

#include "ui/KivBlur.h"

#include <QGraphicsEffect>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace quavelin {

// The owners of a widget's surface effect, each with its own slot.
enum class KivSurfaceSlot { shadow, press, hover, platter, card, control, glow, highlight };

// The one graphics effect of a kit widget. It lets feedback and decoration
// reach outside the widget's rectangle: the press and hover scales (about
// the centre), brightness, a shadow of the drawn content, painted layers
// under and over the content (cast shadows, glows, outlines) and an
// antialiased clip of the content. Every owner sets its own slot; scales
// multiply, brightness and offsets add.
class KivSurfaceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    struct Transform {
        double scale = 1;
        double brightness = 0;
        QPointF offset;
        bool operator==(const Transform&) const = default;
    };
    // A shadow of the content's own shape, drawn at `opacity`.
    struct ContentShadow {
        QColor color = Qt::black;
        double radius = 0;
        QPointF offset;
        double opacity = 0;
        bool operator==(const ContentShadow&) const = default;
    };
    using Painter = std::function<void(QPainter&, const QRectF& bounds)>;
    // Layers painted in the widget's coordinates, inside the transform;
    // `reach` says how far outside the widget they may draw.
    struct Layer {
        Painter under;
        Painter over;
        QMarginsF reach;
    };

    // The widget's surface effect, installed on first use.
    static KivSurfaceEffect* of(QWidget* widget);
    // The installed one, or none.
    static KivSurfaceEffect* find(const QWidget* widget);

    void setTransform(KivSurfaceSlot slot, const Transform& transform);
    void setContentShadow(KivSurfaceSlot slot, const ContentShadow& shadow);
    void setLayer(KivSurfaceSlot slot, Layer layer);
    void clearLayer(KivSurfaceSlot slot);
    void setClip(std::optional<QPainterPath> clip);
    // Redraws the layers (they changed but their reach did not).
    void refresh() { update(); }

    Transform transform(KivSurfaceSlot slot) const;
    // The combined transform of all slots.
    Transform total() const;
    QMarginsF reach() const { return m_reach; }

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Adds `amount` (0...1) to every colour channel, as a brightness filter does.
    static QImage brightened(const QImage& source, double amount);

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    explicit KivSurfaceEffect(QWidget* widget);
    void recomputeReach();
    bool isPlain() const;

    QPointer<QWidget> m_widget;
    std::map<KivSurfaceSlot, Transform> m_transforms;
    std::map<KivSurfaceSlot, ContentShadow> m_shadows;
    std::map<KivSurfaceSlot, Layer> m_layers;
    std::optional<QPainterPath> m_clip;
    QMarginsF m_reach;
    // The content's shadows, kept until the content is drawn again.
    std::map<KivSurfaceSlot, std::pair<ContentShadow, KivBlur::Shadow>> m_shadowCache;
    qint64 m_shadowSource = 0;
};

} // namespace quavelin
