/*
 * Draws the card surface of the pages and the cast shadows used around it. Pointer and press
 * events set flags on the card, stateChanged turns these into targets for three animated values,
 * and their change callbacks repaint the card or rescale it through its KivSurfaceEffect. The
 * shadow is a layer of that effect, since it reaches beyond the widget's own rectangle. Blurred
 * images are kept between paints and rendered again when the size or look they were made for
 * changes.
 */
#include "ui/KivCard.h"

#include "platform/Environment.h"
#include "ui/BorderGlow.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivPressTracker.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quavelin {

namespace {

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath p;
    // The radius is held to half the shorter side: a 40 x 20 rectangle asked for radius 28 gets
    // 10.
    const double rr = std::min({radius, r.width() / 2, r.height() / 2});
    p.addRoundedRect(r, rr, rr);
    return p;
}

} // namespace

KivBlur::Shadow KivPlatterShadow::render(QSizeF size, double scale) const
{
    const QPainterPath shape = rounded(QRectF(QPointF(0, 0), size), cornerRadius);
    // The lifted shadow reaches 3 * 11 + 1 = 34 beyond the shape, plus its offset of 12, so 46 at
    // most; the 60 of maskGrow does not cut into it.
    return KivBlur::shapeShadow(shape, KivTheme::black(opacity()), radius(), QPointF(0, offsetY()), scale, true, maskGrow);
}

KivBlur::Shadow KivBakedShadow::render(const QPainterPath& shape, double scale) const
{
    return KivBlur::shapeShadow(shape, KivTheme::withOpacity(color, opacity), radius, QPointF(0, y), scale, true, pad());
}

void KivBakedShadow::attach(QWidget* widget, std::function<QPainterPath(QSizeF)> shapeFor) const
{
    // The layer's painter runs long after this call, so it holds a copy of the settings. The cache
    // is behind a shared pointer because the lambda is const, and copies of the std::function must
    // share one image.
    const KivBakedShadow baked = *this;
    auto cache = std::make_shared<std::pair<QSizeF, KivBlur::Shadow>>();
    const double reach = pad();
    KivSurfaceEffect::of(widget)->setLayer(KivSurfaceSlot::shadow,
                                           {[baked, shapeFor, cache, widget](QPainter& p, const QRectF& bounds) {
                                                if (cache->first != bounds.size() || cache->second.isNull()) {
                                                    cache->first = bounds.size();
                                                    cache->second = baked.render(shapeFor(bounds.size()).translated(bounds.topLeft()),
                                                                                 widget->devicePixelRatioF());
                                                }
                                                p.drawImage(cache->second.origin, cache->second.image);
                                            },
                                            {},
                                            QMarginsF(reach, reach, reach, reach)});
}

void KivBakedShadowCache::paint(QPainter& p, const KivBakedShadow& shadow, const QPainterPath& shape)
{
    // The square root of the determinant is the drawing's overall scale: at twice the size the
    // determinant is 4 and k is 2. The clamp bounds the size of the rendered image.
    const double k = std::clamp(std::sqrt(std::abs(p.deviceTransform().determinant())), 0.25, 8.0);
    const QRectF frame = shape.boundingRect();
    const bool same = m_for.opacity == shadow.opacity && m_for.radius == shadow.radius && m_for.y == shadow.y
        && m_for.color == shadow.color;
    // The shape is compared by its bounding rectangle alone, so a different outline with equal
    // bounds reuses the image.
    if (m_shadow.isNull() || frame != m_frame || k != m_scale || !same) {
        m_shadow = shadow.render(shape, k);
        m_frame = frame;
        m_scale = k;
        m_for = shadow;
    }
    p.drawImage(m_shadow.origin, m_shadow.image);
}

bool KivCard::oldRendering() { return Environment::equals(cardModeVariable, QStringLiteral("old")); }

KivCard::KivCard(const KivCardOptions& options, QWidget* content, QWidget* parent) : QWidget(parent), m_options(options)
{
    setAttribute(Qt::WA_Hover);
    m_layout = new QVBoxLayout(this);
    const int pad = int(std::lround(options.padding));
    m_layout->setContentsMargins(pad, pad, pad, pad);
    m_layout->setSpacing(0);
    if (content)
        setContent(content);

    auto repaint = [this] {
        // The shadow layer fades with m_active and lies outside the widget's own painting, so the
        // effect needs a refresh besides update().
        if (auto* e = KivSurfaceEffect::find(this))
            e->refresh();
        update();
    };
    m_hover.onChange = repaint;
    m_active.onChange = repaint;
    m_scale.onChange = [this] { KivSurfaceEffect::of(this)->setTransform(KivSurfaceSlot::card, {m_scale.value(), 0, {}}); };

    // Room for the larger, lifted shadow: shadowReach(22) is 34, so 48 on three sides and 60
    // below, where the offset of 12 moves it to 46.
    const double reach = KivBlur::shadowReach(22) + 14;
    KivSurfaceEffect::of(this)->setLayer(KivSurfaceSlot::card,
                                         {[this](QPainter& p, const QRectF&) { paintShadow(p); }, {}, QMarginsF(reach, reach, reach, reach + 12)});
    if (options.pulseColor) {
        BorderGlow glow;
        glow.color = *options.pulseColor;
        glow.cornerRadius = options.cornerRadius;
        glow.permissionStyle = true;
        glow.attach(this);
    }
    KivPressTracker::watch(this, [this](bool pressed) {
        // A card that is not interactive stays unpressed, and repeated reports of the same state
        // start no new animation.
        const bool wanted = pressed && m_options.interactive;
        if (wanted == m_pressed)
            return;
        m_pressed = wanted;
        stateChanged(false);
    });
}

void KivCard::setContent(QWidget* content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deleted later, since the call may come from a handler of the old content itself.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        m_layout->addWidget(content);
        // setParent hides a widget, so it has to be shown again. A null content leaves the card
        // empty.
        content->show();
    }
}

QPainterPath KivCard::shape() const { return rounded(QRectF(rect()), m_options.cornerRadius); }

bool KivCard::event(QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        m_hovering = event->type() == QEvent::Enter;
        stateChanged(true);
    }
    return QWidget::event(event);
}

double KivCard::targetScale() const
{
    // Pressing wins over hovering: a hovered card goes from 1.012 to 0.985, and back to 1.012 if
    // released with the pointer still on it.
    if (m_pressed && m_options.interactive)
        return 0.985;
    return hoverActive() ? 1.012 : 1;
}

void KivCard::stateChanged(bool hoverChange)
{
    const KivCurve curve = hoverChange ? KivTheme::easeCurve() : KivCurve::feedback(0.2);
    // m_hover follows the pointer on any card and tints the fill; m_active moves only on
    // interactive cards and drives the shadow and edge. A press changes the scale alone.
    if (hoverChange) {
        m_hover.animateTo(m_hovering ? 1 : 0, curve);
        m_active.animateTo(hoverActive() ? 1 : 0, curve);
    }
    m_scale.animateTo(targetScale(), curve);
}

void KivCard::resizeEvent(QResizeEvent*)
{
    // The shadows are baked for one size; clearing them makes the next paintShadow render them
    // anew.
    m_restShadow = {};
    m_liftShadow = {};
    m_oldShadow = {};
}

void KivCard::paintShadow(QPainter& p)
{
    const double dpr = devicePixelRatioF();
    if (oldRendering()) {
        if (m_oldShadow.isNull())
            m_oldShadow = KivBlur::shapeShadow(shape(), KivTheme::black(0.3), 10, QPointF(0, 5), dpr);
        p.drawImage(m_oldShadow.origin, m_oldShadow.image);
        return;
    }
    // Both images are rendered together, so testing one is enough.
    if (m_restShadow.isNull()) {
        m_restShadow = KivPlatterShadow{m_options.cornerRadius, false, m_options.smallShadow}.render(size(), dpr);
        m_liftShadow = KivPlatterShadow{m_options.cornerRadius, true, m_options.smallShadow}.render(size(), dpr);
    }
    // Both shadows are baked once; hover cross-fades between them.
    const double a = m_active.value();
    // The weights add up to 1: at a = 0.25 the resting shadow is drawn at 0.75 and the lifted one
    // at 0.25. At either end only one image is drawn.
    if (a < 1) {
        p.setOpacity(1 - a);
        p.drawImage(m_restShadow.origin, m_restShadow.image);
    }
    if (a > 0) {
        p.setOpacity(a);
        p.drawImage(m_liftShadow.origin, m_liftShadow.image);
    }
    p.setOpacity(1);
}

void KivCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath s = shape();
    const double h = m_hover.value(), a = m_active.value();
    if (oldRendering()) {
        p.fillPath(s, KivTheme::black(0.58));
        p.fillPath(s, KivTheme::withOpacity(m_options.tint, kivMix(0.14, 0.19, h)));
    } else {
        p.fillPath(s, KivTheme::black(0.48));
        p.fillPath(s, KivTheme::white(0.02));
        p.fillPath(s, KivTheme::withOpacity(m_options.tint, kivMix(0.12, 0.17, h)));
    }
    const QColor edge = kivMix(KivTheme::withOpacity(m_options.tint, 0.55), KivTheme::blueEdge, a);
    // A pen of width 2 covers 1 on each side of its path, so the path is inset by 1 to keep the
    // edge inside the widget, and its radius is 1 smaller to stay parallel to the outline.
    p.strokePath(rounded(QRectF(rect()).adjusted(1, 1, -1, -1), m_options.cornerRadius - 1), QPen(edge, 2));
}

KivToggle::KivToggle(bool isOn, std::optional<QString> explanation, std::function<void(bool)> onToggle, QWidget* parent)
    : KivMiniSwitch(isOn, true, QStringLiteral("Setting"), parent)
{
    kivHoverHelp(this, std::move(explanation), Qt::AlignTop | Qt::AlignLeft);
    // An empty onToggle is left unconnected, because calling an empty std::function throws.
    if (onToggle)
        connect(this, &KivMiniSwitch::toggled, this, [onToggle](bool on) { onToggle(on); });
}

} // namespace quavelin
