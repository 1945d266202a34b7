/*
 * Draws a horizontal slider and turns pointer positions into values. The static functions hold the
 * geometry: thumbX places the thumb for painting, and valueAt maps a pointer position back for
 * dragging. The widget paints track, marker and fill itself, but the thumb is a layer of its
 * KivSurfaceEffect so that its shadow can pass the edges. Setters only repaint; drag is what emits
 * valueChanged.
 */
#include "ui/KivSlider.h"

#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

void capsule(QPainter& p, const QRectF& r, const QColor& c)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double radius = std::min(r.width(), r.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, c);
}

} // namespace

KivSlider::KivSlider(double value, double lower, double upper, double trackHeight, double thumbDiameter, const QColor& tint,
                     std::optional<double> marker, QWidget* parent)
    : QWidget(parent), m_value(value), m_lower(lower), m_upper(upper), m_trackHeight(trackHeight), m_d(thumbDiameter),
      m_tint(tint), m_marker(marker)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(thumbDiameter)));
    // The thumb and its shadow are drawn over the control and may reach past its edges.
    const double reach = KivBlur::shadowReach(2) + 1;
    // The extra 1 at the bottom leaves room for the shadow's downward offset of 1.
    KivSurfaceEffect::of(this)->setLayer(KivSurfaceSlot::control,
                                         {{}, [this](QPainter& p, const QRectF&) { paintThumb(p); }, QMarginsF(reach, reach, reach, reach + 1)});
}

void KivSlider::setValue(double value)
{
    // Stored as given, so value() may lie outside the range; painting clamps it.
    m_value = value;
    update();
}

void KivSlider::setRange(double lower, double upper)
{
    m_lower = lower;
    m_upper = upper;
    update();
}

void KivSlider::setMarker(std::optional<double> marker)
{
    m_marker = marker;
    update();
}

double KivSlider::fraction(double value, double lower, double upper)
{
    const double span = upper - lower;
    // Written as a negation so that a NaN span is caught along with an empty or reversed range.
    if (!(span > 0))
        return 0;
    return std::clamp((value - lower) / span, 0.0, 1.0);
}

// The distance the thumb can travel. The floor of 1 keeps valueAt from dividing by zero when the
// slider is no wider than its thumb.
double KivSlider::usable(double width, double d) { return std::max(width - d, 1.0); }

double KivSlider::thumbX(double value, double lower, double upper, double width, double d)
{
    return fraction(value, lower, upper) * usable(width, d);
}

std::optional<double> KivSlider::markerLeading(std::optional<double> marker, double lower, double upper, double width, double d)
{
    const double span = upper - lower;
    if (!marker || !(span > 0))
        return std::nullopt;
    // Left edge of a 2-wide tick centred where the thumb's centre would be: width 200, d 20 and a
    // marker halfway give 10 + 90 - 1 = 99.
    return d * 0.5 + usable(width, d) * std::clamp((*marker - lower) / span, 0.0, 1.0) - 1;
}

double KivSlider::valueAt(double x, double lower, double upper, double width, double d)
{
    // Measured from the thumb's centre, which makes it the inverse of thumbX: with width 200 and d
    // 20, x = 100 gives 90 / 180 = 0.5. Positions past an end give that bound.
    const double f = std::clamp((x - d * 0.5) / usable(width, d), 0.0, 1.0);
    return lower + f * (upper - lower);
}

QSize KivSlider::sizeHint() const { return {200, int(std::ceil(m_d))}; }
QSize KivSlider::minimumSizeHint() const { return {int(std::ceil(m_d)), int(std::ceil(m_d))}; }

void KivSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width();
    const double mid = m_d / 2;
    const double th = m_trackHeight;
    capsule(p, QRectF(0, mid - th / 2, W, th), KivTheme::white(0.15));
    if (const auto mx = markerLeading(m_marker, m_lower, m_upper, W, m_d))
        capsule(p, QRectF(*mx, mid - (th + 8) / 2, 2, th + 8), KivTheme::white(0.45));
    const double tx = thumbX(m_value, m_lower, m_upper, W, m_d);
    capsule(p, QRectF(0, mid - th / 2, m_d * 0.5 + tx, th), m_tint);
}

void KivSlider::paintThumb(QPainter& p)
{
    const double tx = thumbX(m_value, m_lower, m_upper, width(), m_d);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_d, m_d));
    // Built once, because the diameter is fixed at construction; a moving thumb only translates
    // the image.
    if (m_thumbShadow.isNull())
        m_thumbShadow = KivBlur::shapeShadow(circle, KivTheme::black(0.3), 2, QPointF(0, 1), 2.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(m_thumbShadow.origin + QPointF(tx, 0), m_thumbShadow.image);
    p.fillPath(circle.translated(tx, 0), Qt::white);
}

void KivSlider::resizeEvent(QResizeEvent*) { update(); }

void KivSlider::drag(double x)
{
    m_value = valueAt(x, m_lower, m_upper, width(), m_d);
    update();
    // The value is stored first, so a slot that reads value() sees the new one. The signal is sent
    // even when the value stays the same.
    emit valueChanged(m_value);
}

void KivSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    drag(event->position().x());
}

void KivSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        drag(event->position().x());
}

} // namespace quavelin
