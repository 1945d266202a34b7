/*
 * Turns the pointer and geometry events of a control into a delayed request to the tooltip store
 * that KivEnvironment finds for it. Widget events, the hover tracker and area hosts all lead to
 * pointerMoved, which records the position and sets the hover flag; a change of that flag restarts
 * one timer, and its callback publishes the tip under this object's id. Frame and pointer are kept
 * in canvas coordinates, so the frame has to be current before a local pointer position is added
 * to it.
 */
#include "ui/KivHoverHelp.h"

#include "ui/KivEnvironment.h"
#include "ui/KivHoverTracker.h"

#include <QEnterEvent>
#include <QHoverEvent>
#include <QWidget>

namespace quavelin {

KivHoverHelp::KivHoverHelp(QWidget* control, std::optional<QString> text, Qt::Alignment alignment)
    : QObject(control), m_controlWidget(control), m_text(std::move(text)), m_alignment(alignment)
{
    control->setAccessibleDescription(m_text.value_or(QString()));
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
    watchAncestors();
    // Under kivAlwaysHover the tracker reports instead of the control's own events.
    KivHoverTracker::attach(
        control,
        [this](bool inside) {
            // Outside always-hover mode the Leave event ends the hover, so the tracker's exit is
            // ignored there.
            if (!inside && m_controlWidget && KivEnvironment::alwaysHover(m_controlWidget)) {
                setHovered(false);
                if (auto* s = store())
                    s->hide(m_id);
            }
        },
        [this](QPointF fraction) {
            // The fraction is scaled by the last known frame: (0.5, 0.25) on a 200 by 40 control
            // gives the local point (100, 10).
            if (m_controlWidget && KivEnvironment::alwaysHover(m_controlWidget) && helps())
                pointerMoved(QPointF(fraction.x() * m_control.width(), fraction.y() * m_control.height()));
        });
    // A control that is already on screen sends no further Show event, so its frame has to be
    // taken here.
    if (control->isVisible())
        frameChanged();
}

// The unnamed bool only selects this overload. No filter is installed and m_controlWidget stays
// null, so an area reacts solely to areaHovered and areaLeft.
KivHoverHelp::KivHoverHelp(QWidget* host, std::optional<QString> text, Qt::Alignment alignment, bool)
    : QObject(host), m_areaHost(host), m_text(std::move(text)), m_alignment(alignment)
{
}

KivHoverHelp* KivHoverHelp::attach(QWidget* control, std::optional<QString> text, Qt::Alignment alignment)
{
    return new KivHoverHelp(control, std::move(text), alignment);
}

KivHoverHelp* KivHoverHelp::attachArea(QWidget* host, std::optional<QString> text, Qt::Alignment alignment)
{
    return new KivHoverHelp(host, std::move(text), alignment, true);
}

// Example: with the host at (100, 40) in the canvas, an area at (10, 10) and a pointer at (30,
// 15), m_control starts at (110, 50), the local point is (20, 5) and m_pointer becomes (130, 55).
void KivHoverHelp::areaHovered(const QRectF& frame, QPointF pointer)
{
    if (!m_areaHost || !helps())
        return;
    QWidget* canvas = KivEnvironment::tooltipCanvas(m_areaHost);
    // When the host is itself the canvas, or has none, its own coordinates are used unchanged.
    const QPointF origin = canvas && canvas != m_areaHost ? m_areaHost->mapTo(canvas, QPointF(0, 0)) : QPointF(0, 0);
    const bool moved = frame.translated(origin) != m_control;
    m_control = frame.translated(origin);
    if (moved && m_hovered)
        if (auto* s = store())
            s->move(m_id, m_control, m_pointer);
    pointerMoved(pointer - frame.topLeft());
}

void KivHoverHelp::areaLeft()
{
    // Cancelled before the early return, so no pending tip survives the pointer leaving.
    m_task.cancel();
    if (!m_hovered)
        return;
    m_hovered = false;
    if (auto* s = store())
        s->hide(m_id);
}

KivHoverHelp::~KivHoverHelp()
{
    // store() needs the widget, which may already be going away when it deletes its children, so
    // the store that last received a tip is used instead. It is null if no tip was published.
    if (m_lastStore)
        m_lastStore->hide(m_id);
}

void KivHoverHelp::setText(std::optional<QString> text)
{
    // A bubble that is pending or shown keeps its old text, because the timer captured it; the new
    // text counts from the next arrival.
    m_text = std::move(text);
    if (m_controlWidget)
        m_controlWidget->setAccessibleDescription(m_text.value_or(QString()));
}

KivTooltipStore* KivHoverHelp::store() const
{
    if (m_areaHost)
        return KivEnvironment::tooltipStore(m_areaHost);
    return m_controlWidget ? KivEnvironment::tooltipStore(m_controlWidget) : nullptr;
}

bool KivHoverHelp::helps() const { return store() && m_text && !m_text->isEmpty(); }

void KivHoverHelp::watchAncestors()
{
    // The old chain is released first, so former ancestors stop reporting after a reparent.
    // Entries are null where an ancestor has been destroyed.
    for (const auto& w : std::as_const(m_watched))
        if (w && w != m_controlWidget)
            w->removeEventFilter(this);
    m_watched.clear();
    QWidget* canvas = KivEnvironment::tooltipCanvas(m_controlWidget);
    // Moves of any ancestor up to the canvas move the control's frame.
    for (QWidget* w = m_controlWidget ? m_controlWidget->parentWidget() : nullptr; w && w != canvas; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
}

// A hidden or empty control, or one without a canvas, leaves m_control at its last usable value
// instead of overwriting it.
void KivHoverHelp::frameChanged()
{
    QWidget* control = m_controlWidget;
    QWidget* canvas = control ? KivEnvironment::tooltipCanvas(control) : nullptr;
    if (!control || !canvas || control->width() <= 0 || control->height() <= 0)
        return;
    if (!control->isVisible())
        return;
    const QRectF frame(control->mapTo(canvas, QPointF(0, 0)), QSizeF(control->size()));
    m_control = frame;
    if (m_hovered)
        if (auto* s = store())
            s->move(m_id, m_control, m_pointer);
}

void KivHoverHelp::pointerMoved(QPointF local)
{
    // Read before setHovered, so the first arrival only starts the delay and later moves go to the
    // store. Those moves do not restart the delay, since setHovered ignores an unchanged state; it
    // counts from the arrival.
    const bool was = m_hovered;
    m_pointer = QPointF(m_control.left() + local.x(), m_control.top() + local.y());
    setHovered(true);
    if (was)
        if (auto* s = store())
            s->move(m_id, m_control, m_pointer);
}

void KivHoverHelp::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    restartTask();
}

void KivHoverHelp::restartTask()
{
    m_task.cancel();
    KivTooltipStore* s = store();
    if (!s)
        return;
    if (!m_hovered) {
        s->hide(m_id);
        return;
    }
    // The bubble keeps the text of the moment the pointer arrived.
    const QString text = m_text.value_or(QString());
    // Only the text is captured. Store, frame and pointer are read when the delay ends, so the tip
    // opens where the pointer is by then, and a null frame means there is nowhere to place it.
    m_task = MainQueue::shared().after(delay, this, [this, text] {
        KivTooltipStore* s = store();
        if (!s || !m_hovered || m_control == QRectF())
            return;
        m_lastStore = s;
        s->setActive(KivTooltipStore::Tip{m_id, text, m_control, m_pointer});
    });
}

bool KivHoverHelp::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Past this test the sender is the control itself; ancestors matter only for their geometry.
    if (watched != m_controlWidget) {
        if (type == QEvent::Move || type == QEvent::Resize)
            frameChanged();
        return false;
    }
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
        frameChanged();
        break;
    case QEvent::Show:
        frameChanged();
        restartTask();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        frameChanged();
        break;
    case QEvent::Hide:
        // A control that leaves the screen takes its bubble with it.
        m_task.cancel();
        // Set directly rather than through setHovered, because the cancel and the hide happen here
        // whether or not the control was hovered.
        m_hovered = false;
        if (auto* s = store())
            s->hide(m_id);
        break;
    case QEvent::Enter:
        // In always-hover mode the tracker supplies the pointer, so the control's own events are
        // skipped to keep a single source.
        if (helps() && !KivEnvironment::alwaysHover(m_controlWidget))
            pointerMoved(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::HoverMove:
        if (helps() && !KivEnvironment::alwaysHover(m_controlWidget))
            pointerMoved(m_controlWidget->mapFromGlobal(static_cast<QHoverEvent*>(event)->globalPosition()));
        break;
    case QEvent::Leave:
        if (helps() && !KivEnvironment::alwaysHover(m_controlWidget)) {
            setHovered(false);
            if (auto* s = store())
                s->hide(m_id);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace quavelin
