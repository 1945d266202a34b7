/*
 * Fades a tinted rounded rectangle in and out behind a row. attachBehind makes the view a child of
 * the row, and an event filter on the row keeps both the same size. Each paint works the opacity
 * out from the clock; the repeating task only asks for repaints, and runs while the view is
 * visible and motion is not reduced.
 */
#include "ui/KivBreathingFill.h"

#include "ui/KivEnvironment.h"
#include "ui/KivTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

namespace {

// Keeps the fill the size of its row.
class FollowParent : public QObject {
public:
    // The fill must already have its parent here and keep it. As the fill's child, the filter is
    // destroyed with it.
    FollowParent(QWidget* fill) : QObject(fill), m_fill(fill) { fill->parentWidget()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_fill->parentWidget() && event->type() == QEvent::Resize)
            m_fill->setGeometry(m_fill->parentWidget()->rect());
        return false;
    }

private:
    QWidget* m_fill;
};

} // namespace

KivBreathingFillView::KivBreathingFillView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void KivBreathingFillView::configure(const QColor& color, double radius, bool reduceMotion)
{
    if (reduceMotion != m_reduced)
        m_breathing = false;
    m_reduced = reduceMotion;
    m_color = color;
    m_radius = radius;
    m_resting = reduceMotion ? 0.5 : 0;
    updateAnimation();
    update();
}

void KivBreathingFillView::updateAnimation()
{
    if (!m_reduced && isVisible()) {
        // The clock starts only on the change into breathing, so a new colour or radius does not
        // make the fade jump.
        if (!m_breathing) {
            m_breathing = true;
            m_start = MainQueue::shared().now();
            m_frames = MainQueue::shared().every(1.0 / 30, this, [this] { update(); });
        }
    } else {
        m_breathing = false;
        m_frames.cancel();
    }
}

double KivBreathingFillView::presentedOpacity() const
{
    if (!m_breathing)
        return m_resting;
    // Even half-cycles rise, odd ones fall: 1.08 s after the start, phase and k are 1 and the
    // fraction is 0, so 1 - e gives the peak.
    const double phase = (MainQueue::shared().now() - m_start) / duration;
    const double k = std::floor(phase);
    const double e = KivCurve::easeInOut(1).progress(phase - k);
    return (long long)(k) % 2 == 0 ? e : 1 - e;
}

void KivBreathingFillView::paintEvent(QPaintEvent*)
{
    const double o = presentedOpacity();
    if (o <= 0 || !m_color.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setOpacity(o);
    p.fillPath(path, m_color);
}

void KivBreathingFillView::showEvent(QShowEvent*) { updateAnimation(); }
void KivBreathingFillView::hideEvent(QHideEvent*) { updateAnimation(); }

KivBreathingFillView* KivBreathingFill::attachBehind(QWidget* row) const
{
    auto* view = new KivBreathingFillView(row);
    // Sized by hand once, because the filter reacts only to later resizes.
    view->setGeometry(row->rect());
    view->lower();
    new FollowParent(view);
    view->configure(KivTheme::withOpacity(color, peak), cornerRadius, KivEnvironment::reduceMotion(row));
    view->show();
    return view;
}

} // namespace quavelin
