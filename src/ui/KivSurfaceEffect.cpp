/*
 * Redraws a widget's content with the transforms, shadows, layers and clip its owners have set.
 * Each owner writes to its own slot, and the setters that affect the extent recompute the reach,
 * which boundingRectFor adds to the widget's rectangle. draw() then paints the under layers,
 * content shadows, content and over layers, all inside one combined transform. The slots live in
 * ordered maps, so layers stack in the order of the KivSurfaceSlot enumerators, whatever order
 * they were set in.
 */
#include "ui/KivSurfaceEffect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

QMarginsF maxMargins(const QMarginsF& a, const QMarginsF& b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

} // namespace

QImage KivSurfaceEffect::brightened(const QImage& source, double amount)
{
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int add = int(std::lround(std::clamp(amount, 0.0, 1.0) * 255));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            // Premultiplied channels may not exceed alpha, so the increment is scaled by alpha and
            // the sum capped at it. With amount 0.5, add is 128; at alpha 128 inc is 64, and a
            // channel of 100 becomes 128 rather than 164.
            const int inc = add * a / 255;
            line[x] = qRgba(std::min(a, qRed(px) + inc), std::min(a, qGreen(px) + inc), std::min(a, qBlue(px) + inc), a);
        }
    }
    return img;
}

KivSurfaceEffect::KivSurfaceEffect(QWidget* widget) : QGraphicsEffect(widget), m_widget(widget) {}

KivSurfaceEffect* KivSurfaceEffect::of(QWidget* widget)
{
    if (auto* found = find(widget))
        return found;
    auto* effect = new KivSurfaceEffect(widget);
    // The widget takes ownership. It holds a single graphics effect, so one of another class is
    // deleted and replaced here.
    widget->setGraphicsEffect(effect);
    return effect;
}

KivSurfaceEffect* KivSurfaceEffect::find(const QWidget* widget) { return qobject_cast<KivSurfaceEffect*>(widget->graphicsEffect()); }

void KivSurfaceEffect::setTransform(KivSurfaceSlot slot, const Transform& transform)
{
    auto it = m_transforms.find(slot);
    // An unchanged value returns early, so setting it repeatedly causes no redraw. setLayer has no
    // such check because std::function objects cannot be compared.
    if (it != m_transforms.end() && it->second == transform)
        return;
    m_transforms[slot] = transform;
    recomputeReach();
    update();
}

void KivSurfaceEffect::setContentShadow(KivSurfaceSlot slot, const ContentShadow& shadow)
{
    auto it = m_shadows.find(slot);
    if (it != m_shadows.end() && it->second == shadow)
        return;
    m_shadows[slot] = shadow;
    recomputeReach();
    update();
}

void KivSurfaceEffect::setLayer(KivSurfaceSlot slot, Layer layer)
{
    m_layers[slot] = std::move(layer);
    recomputeReach();
    update();
}

void KivSurfaceEffect::clearLayer(KivSurfaceSlot slot)
{
    if (m_layers.erase(slot)) {
        recomputeReach();
        update();
    }
}

void KivSurfaceEffect::setClip(std::optional<QPainterPath> clip)
{
    m_clip = std::move(clip);
    update();
}

KivSurfaceEffect::Transform KivSurfaceEffect::transform(KivSurfaceSlot slot) const
{
    auto it = m_transforms.find(slot);
    return it == m_transforms.end() ? Transform{} : it->second;
}

KivSurfaceEffect::Transform KivSurfaceEffect::total() const
{
    Transform t;
    for (const auto& [slot, part] : m_transforms) {
        t.scale *= part.scale;
        t.brightness += part.brightness;
        t.offset += part.offset;
    }
    return t;
}

void KivSurfaceEffect::recomputeReach()
{
    QMarginsF reach;
    for (const auto& [slot, layer] : m_layers)
        reach = maxMargins(reach, layer.reach);
    for (const auto& [slot, s] : m_shadows) {
        if (s.opacity <= 0)
            continue;
        const double r = KivBlur::shadowReach(s.radius);
        // The offset moves the blurred shape, so it adds room on one side and takes it from the
        // other: a reach of 6 with offset (0, 2) needs 4 above and 8 below. maxMargins keeps a
        // side from going below zero.
        reach = maxMargins(reach, QMarginsF(r - s.offset.x(), r - s.offset.y(), r + s.offset.x(), r + s.offset.y()));
    }
    const Transform t = total();
    if (m_widget && t.scale > 1) {
        // Scaling is about the centre, so each side gains half the growth, plus 1 for soft edges:
        // a width of 100 at scale 1.1 needs 6 on the left and right. Shrinking needs no room.
        const double gx = m_widget->width() * (t.scale - 1) / 2 + 1, gy = m_widget->height() * (t.scale - 1) / 2 + 1;
        reach += QMarginsF(gx, gy, gx, gy);
    }
    const double dx = std::abs(t.offset.x()) + 1, dy = std::abs(t.offset.y()) + 1;
    reach += QMarginsF(dx, dy, dx, dy);
    if (reach != m_reach) {
        m_reach = reach;
        // Qt has to be told whenever boundingRectFor would give a new result, or it goes on using
        // the old area.
        updateBoundingRect();
    }
}

QRectF KivSurfaceEffect::boundingRectFor(const QRectF& rect) const { return rect.marginsAdded(m_reach); }

bool KivSurfaceEffect::isPlain() const
{
    const Transform t = total();
    if (t.scale != 1 || t.brightness != 0 || !t.offset.isNull() || m_clip || !m_layers.empty())
        return false;
    // A shadow at opacity 0 stays in its slot but does not count, so a fully faded one still
    // allows the short path in draw().
    return std::all_of(m_shadows.begin(), m_shadows.end(), [](const auto& s) { return s.second.opacity <= 0; });
}

void KivSurfaceEffect::sourceChanged(ChangeFlags flags)
{
    m_shadowCache.clear();
    // The room needed for scaling depends on the widget's size.
    if (flags & SourceBoundingRectChanged)
        recomputeReach();
}

void KivSurfaceEffect::draw(QPainter* painter)
{
    if (isPlain()) {
        // Not drawSource(): it places the widget twice over when the whole
        // tree is rendered onto another device.
        QPoint offset;
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, content);
        return;
    }
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // The cache key changes with the pixmap's content, so shadows made from an earlier drawing are
    // dropped here as well.
    if (content.cacheKey() != m_shadowSource) {
        m_shadowCache.clear();
        m_shadowSource = content.cacheKey();
    }
    const Transform t = total();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = bounds.center();
    // Painter transforms apply in reverse order: content is scaled about its centre first and
    // moved last, so the offset itself is not scaled.
    painter->translate(t.offset);
    painter->translate(centre);
    painter->scale(t.scale, t.scale);
    painter->translate(-centre);

    for (const auto& [slot, layer] : m_layers)
        if (layer.under) {
            painter->save();
            layer.under(*painter, bounds);
            painter->restore();
        }

    QImage image = content.toImage();
    if (m_clip) {
        // Clips by compositing instead of setClipPath to get smooth edges: the path is filled as a
        // mask, and SourceIn keeps the image in proportion to the mask's alpha.
        QImage masked(image.size(), QImage::Format_ARGB32_Premultiplied);
        masked.setDevicePixelRatio(image.devicePixelRatio());
        masked.fill(Qt::transparent);
        QPainter mp(&masked);
        mp.setRenderHint(QPainter::Antialiasing);
        // The clip is in widget coordinates, while the image's top-left pixel lies at offset.
        mp.translate(-QPointF(offset));
        mp.fillPath(*m_clip, Qt::black);
        mp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        mp.resetTransform();
        mp.drawImage(0, 0, image);
        mp.end();
        image = masked;
    }

    for (const auto& [slot, s] : m_shadows) {
        if (s.opacity <= 0 || s.radius < 0)
            continue;
        auto& cached = m_shadowCache[slot];
        // Pre-rendered once per drawing of the content; opacity and offset animate over it.
        if (cached.second.isNull() || cached.first.color != s.color || cached.first.radius != s.radius) {
            cached.first = s;
            cached.second = KivBlur::alphaShadow(image, QPointF(offset), s.color, s.radius, QPointF());
        }
        painter->save();
        // Multiplied in, so that an opacity already set on the painter still counts.
        painter->setOpacity(painter->opacity() * std::min(1.0, s.opacity));
        painter->drawImage(cached.second.origin + s.offset, cached.second.image);
        painter->restore();
    }

    // A total of zero or less leaves the content as it is; brightened() caps one above 1.
    if (t.brightness > 0)
        image = brightened(image, t.brightness);
    painter->drawImage(QPointF(offset), image);

    for (const auto& [slot, layer] : m_layers)
        if (layer.over) {
            painter->save();
            layer.over(*painter, bounds);
            painter->restore();
        }
    painter->restore();
}

} // namespace quavelin
