/*
 * Draws a pulsing outline and its shadow around a widget. attach() finds or creates one
 * BorderGlowView child on the target, and update() turns the requested style into model values, a
 * path and animation start times. The 60 Hz task only asks the surface effect to refresh; the look
 * at each moment is worked out from the clock by presentation() during painting. Solid outlines
 * are kept as images by quantized frame, so a change of shape or style must clear that cache.
 */
#include "ui/BorderGlow.h"

#include "ui/KivAnimation.h"
#include "ui/KivBlur.h"
#include "ui/KivEnvironment.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

// Steps into which the frame key divides line width and shadow radius. It must stay below 100, or
// the shadow part of the key would run into the line width part.
constexpr int cycleFrames = 24;

// An autoreversing, repeating ease-in-out timing: 0 → 1 → 0 ...
double pulse(double elapsed, double duration)
{
    const double phase = std::max(0.0, elapsed) / duration;
    const double k = std::floor(phase);
    const double e = KivCurve::easeInOut(1).progress(phase - k);
    // Even half-cycles rise and odd ones fall: 1.62 s at a duration of 1.08 s is phase 1.5, so k
    // is 1 and the result is 1 minus the curve at 0.5.
    return (long long)(k) % 2 == 0 ? e : 1 - e;
}

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, const std::optional<QList<double>>& dash, double phase)
{
    QPen pen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
    if (dash && !dash->isEmpty() && width > 0) {
        // Qt measures dashes in line widths; the layer measures them in points.
        QList<qreal> pattern;
        for (double d : *dash)
            pattern << std::max(0.0, d) / width;
        // Qt wants an even number of entries, so an odd list is doubled: 4, 2, 1 becomes 4, 2, 1,
        // 4, 2, 1, which swaps dashes and gaps in the second half.
        if (pattern.size() % 2)
            pattern += pattern;
        pen.setDashPattern(pattern);
        pen.setDashOffset(phase / width);
    }
    return pen;
}

} // namespace

BorderGlowView* BorderGlow::attach(QWidget* target) const
{
    BorderGlowView* view = find(target);
    if (!view)
        view = new BorderGlowView(target);
    view->update(*this, KivEnvironment::reduceMotion(target));
    return view;
}

BorderGlowView* BorderGlow::find(const QWidget* target) { return target->findChild<BorderGlowView*>(QString(), Qt::FindDirectChildrenOnly); }

void BorderGlow::remove(QWidget* target)
{
    if (BorderGlowView* view = find(target)) {
        // The layer's draw callback captures the view's pointer, so the layer goes before the view
        // is deleted.
        if (auto* effect = KivSurfaceEffect::find(target))
            effect->clearLayer(KivSurfaceSlot::glow);
        delete view;
    }
}

BorderGlowView::BorderGlowView(QWidget* target) : QObject(target), m_target(target)
{
    m_border.strokeColor = Qt::transparent;
    m_border.shadowColor = Qt::black;
    target->installEventFilter(this);
}

void BorderGlowView::update(const BorderGlow& glow, bool reduceMotion)
{
    const QColor color = glow.color;
    // updateAnimation() leaves a running pulse alone, so a new style or dash must drop the old
    // animations here to get its own start times. A change of colour or radius alone keeps the
    // pulse in phase.
    if (glow.permissionStyle != m_permissionStyle || glow.beacon != m_beacon || glow.dash != m_dash)
        removeAnimations();
    m_permissionStyle = glow.permissionStyle;
    m_beacon = glow.beacon;
    m_dash = glow.dash;
    m_outset = glow.outset;
    m_radius = glow.cornerRadius;
    m_reduced = reduceMotion;

    Layer& b = m_border;
    b.strokeColor = glow.permissionStyle ? color : lighter(color, glow.emphasized ? 0.3 : 0.12);
    b.shadowColor = color;
    b.lineWidth = glow.permissionStyle ? 1.5 : (glow.emphasized ? 3.0 : 2.5);
    b.shadowRadius = glow.emphasized ? 9 : 7;
    b.shadowOpacity = glow.permissionStyle ? 0 : 1;
    b.blurFilter = glow.permissionStyle;
    b.cap = Qt::FlatCap;
    // Applied last, so the beacon's values win over those of the permission and emphasized styles.
    if (glow.beacon) {
        b.strokeColor = color;
        b.lineWidth = 2;
        b.shadowRadius = 10;
        b.shadowOpacity = 0.9;
        b.cap = Qt::RoundCap;
    }
    b.dashPattern = glow.dash;
    // The frame key holds no colour, so images in the old one must go here; updatePath() returns
    // before its own clearing when the rectangle is empty.
    m_frameCache.clear();
    updatePath();
    updateAnimation();
}

void BorderGlowView::updatePath()
{
    if (!m_target)
        return;
    // An outset of 0 insets the line by 1 point; an outset of 3 gives -2 and grows the rectangle
    // by 2 points on each side.
    const double inset = 1 - m_outset;
    const QRectF r = bounds().adjusted(inset, inset, -inset, -inset);
    if (r.width() <= 0 || r.height() <= 0) {
        m_outline.reset();
        m_shadowPath.reset();
        install();
        return;
    }
    m_outline = r;
    // Half the height is the limit, so the default 999 on a 32 point high target with no outset
    // becomes 15, a capsule end. The width limit is applied separately, here and again in paint(),
    // and is not part of outlineRadius().
    m_radiusUsed = std::min(r.height() * 0.5, m_radius + m_outset);
    QPainterPath path;
    const double rr = std::min(m_radiusUsed, r.width() * 0.5);
    path.addRoundedRect(r, rr, rr);
    // A solid line casts its shadow from this filled shape, whose width stays at the model value
    // while the line pulses. A dashed line has none, so paint() strokes the shadow with the dashes
    // and both march together.
    if (!m_border.dashPattern) {
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(1.0, m_border.lineWidth));
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        m_shadowPath = stroker.createStroke(path);
    } else {
        m_shadowPath.reset();
    }
    m_frameCache.clear();
    install();
}

void BorderGlowView::updateAnimation()
{
    // These are the values shown when no animation runs. The plain glow rests at 0, so without its
    // pulse it is invisible, and reduced motion needs a steady opacity instead.
    if (m_reduced)
        m_border.opacity = m_beacon ? 0.9 : 0.42;
    else if (m_beacon)
        m_border.opacity = 0.35;
    else if (m_permissionStyle)
        m_border.opacity = 0.18;
    else
        m_border.opacity = 0;

    // A hidden target keeps no frame task; the Show event comes back here to start one.
    if (m_reduced || !inWindow()) {
        removeAnimations();
        install();
        return;
    }
    // Repeated updates return here, so they do not restart the pulse.
    if (hasAnimation(edgeGlowKey))
        return;
    const double now = MainQueue::shared().now();
    if (m_dash && !m_dash->isEmpty())
        m_animations[QLatin1String(marchingKey)] = now;
    m_animations[QLatin1String(edgeGlowKey)] = now;
    m_frames = MainQueue::shared().every(1.0 / 60, this, [this] {
        if (auto* effect = m_target ? KivSurfaceEffect::find(m_target) : nullptr)
            effect->refresh();
    });
    install();
}

void BorderGlowView::setBounds(std::function<QRectF()> bounds)
{
    m_bounds = std::move(bounds);
    updatePath();
}

QRectF BorderGlowView::bounds() const
{
    if (m_bounds)
        return m_bounds();
    return m_target ? QRectF(m_target->rect()) : QRectF();
}

void BorderGlowView::removeAnimations()
{
    m_animations.clear();
    m_frames.cancel();
}

bool BorderGlowView::inWindow() const { return m_target && m_target->isVisible(); }

BorderGlowView::Presentation BorderGlowView::presentation() const
{
    Presentation p;
    p.opacity = m_border.opacity;
    p.lineWidth = m_border.lineWidth;
    p.shadowRadius = m_border.shadowRadius;
    p.shadowOpacity = m_border.shadowOpacity;
    // Nothing is stored per frame: the same clock value gives the same result, and a property
    // without an animation keeps its model value.
    const double now = MainQueue::shared().now();
    if (auto it = m_animations.find(QLatin1String(edgeGlowKey)); it != m_animations.end()) {
        const double elapsed = now - it->second;
        if (m_beacon) {
            const double u = pulse(elapsed, glowDuration);
            p.opacity = kivMix(0.35, 1.0, u);
            p.lineWidth = kivMix(2, 4, u);
            p.shadowRadius = kivMix(4, 14, u);
            p.shadowOpacity = kivMix(0.35, 1.0, u);
        } else if (m_permissionStyle) {
            const double u = pulse(elapsed, glowDuration);
            p.opacity = kivMix(0.18, 0.9, u);
            p.lineWidth = kivMix(1.5, 3.5, u);
            p.blurRadius = kivMix(0, 4, u);
            p.scale = kivMix(1.0, 1.006, u);
        } else {
            p.opacity = pulse(elapsed, plainDuration);
        }
    }
    if (auto it = m_animations.find(QLatin1String(marchingKey)); it != m_animations.end() && m_dash) {
        double sum = 0;
        for (double d : *m_dash)
            sum += d;
        // Each march shifts the dashes by one pattern length: with 6, 4 the phase is -5 after 0.45
        // s, and at 0.9 s it wraps to 0, where the pattern looks the same.
        const double t = std::fmod(std::max(0.0, now - it->second), marchDuration) / marchDuration;
        p.dashPhase = -sum * t;
    }
    return p;
}

double BorderGlowView::reachOf() const
{
    // Uses the peaks of the pulse, not the current values, so the margins and the cached image
    // size hold still through a cycle. The numbers here must follow the end values in
    // presentation(); the blur term is three times its peak radius of 4.
    const double maxShadow = m_beacon ? 14 : m_border.shadowRadius;
    const double maxWidth = m_beacon ? 4 : (m_permissionStyle ? 3.5 : m_border.lineWidth);
    const double blur = m_permissionStyle ? 3 * 4 : 0;
    return std::max(0.0, m_outset) + maxWidth / 2 + KivBlur::shadowReach(maxShadow) + blur + 2;
}

void BorderGlowView::install()
{
    if (!m_target)
        return;
    const double r = reachOf();
    // Setting the layer again replaces the margins, which depend on the outset and style.
    KivSurfaceEffect::of(m_target)->setLayer(KivSurfaceSlot::glow,
                                             {{}, [this](QPainter& p, const QRectF&) { paint(p); }, QMarginsF(r, r, r, r)});
}

void BorderGlowView::paint(QPainter& painter)
{
    if (!m_outline || !m_target)
        return;
    const Presentation pr = presentation();
    if (pr.opacity <= 0)
        return;
    const double dpr = m_target->devicePixelRatioF();
    const double reach = reachOf();
    const QRectF area = QRectF(m_target->rect()).adjusted(-reach, -reach, reach, reach);
    const bool marching = m_border.dashPattern && !m_border.dashPattern->isEmpty();

    // Solid outlines reuse frames of the cycle; a marching dash is drawn each time.
    const int frame = marching ? -1
                               : int(std::lround(std::clamp((pr.lineWidth - 1.5) / 2.5, 0.0, 1.0) * cycleFrames)) * 1000
                                     + int(std::lround(std::clamp(pr.shadowRadius / 14, 0.0, 1.0) * cycleFrames)) * 10
                                     + int(std::lround(std::clamp(pr.blurRadius / 4, 0.0, 1.0) * 9));
    QImage image;
    if (auto it = m_frameCache.find(frame); frame >= 0 && it != m_frameCache.end()) {
        image = it->second;
    } else {
        image = QImage((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        const double rr = std::min(m_radiusUsed, m_outline->width() * 0.5);
        QPainterPath path;
        path.addRoundedRect(*m_outline, rr, rr);
        // The image's origin is the top left of the padded area, not of the target.
        path.translate(-area.topLeft());

        if (pr.shadowOpacity > 0) {
            QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
            shadow.setDevicePixelRatio(dpr);
            shadow.fill(Qt::transparent);
            QPainter sp(&shadow);
            sp.setRenderHint(QPainter::Antialiasing);
            QColor c = m_border.shadowColor;
            c.setAlphaF(float(std::clamp(c.alphaF() * pr.shadowOpacity, 0.0, 1.0)));
            if (m_shadowPath)
                sp.fillPath(m_shadowPath->translated(-area.topLeft()), c);
            else
                sp.strokePath(path, strokePen(c, pr.lineWidth, m_border.cap, m_border.dashPattern, pr.dashPhase));
            sp.end();
            // The blur works in device pixels, hence the factor dpr.
            shadow = KivBlur::gaussian(shadow, KivBlur::sigmaForShadowRadius(pr.shadowRadius) * dpr);
            shadow.setDevicePixelRatio(dpr);
            QPainter ip(&image);
            ip.drawImage(0, 0, shadow);
        }
        // The stroke gets its own image so that the permission blur softens it without touching
        // the shadow.
        QImage stroke(image.size(), QImage::Format_ARGB32_Premultiplied);
        stroke.setDevicePixelRatio(dpr);
        stroke.fill(Qt::transparent);
        {
            QPainter sp(&stroke);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.strokePath(path, strokePen(m_border.strokeColor, pr.lineWidth, m_border.cap, m_border.dashPattern, pr.dashPhase));
        }
        if (m_border.blurFilter && pr.blurRadius > 0) {
            stroke = KivBlur::gaussian(stroke, pr.blurRadius * dpr);
            stroke.setDevicePixelRatio(dpr);
        }
        {
            QPainter ip(&image);
            ip.drawImage(0, 0, stroke);
        }
        if (frame >= 0)
            m_frameCache[frame] = image;
    }
    painter.save();
    // Multiplied with the painter's own opacity, so a fading target takes its glow along.
    painter.setOpacity(painter.opacity() * pr.opacity);
    if (pr.scale != 1) {
        // Scaling about the centre of the glow's bounds grows it evenly: 1.006 on a width of 200
        // adds 0.6 points at each side.
        const QPointF c = bounds().center();
        painter.translate(c);
        painter.scale(pr.scale, pr.scale);
        painter.translate(-c);
    }
    painter.drawImage(area.topLeft(), image);
    painter.restore();
}

bool BorderGlowView::eventFilter(QObject* watched, QEvent* event)
{
    // Both exits return false, so the target still receives its events.
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        updatePath();
        break;
    case QEvent::Show:
        updateAnimation();
        break;
    case QEvent::Hide:
        // Once the target is no longer visible, this cancels the frame task.
        updateAnimation();
        break;
    default:
        break;
    }
    return false;
}

} // namespace quavelin
