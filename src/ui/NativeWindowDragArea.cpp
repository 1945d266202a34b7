/*
 * Drags the enclosing window from a left press. The press first offers the move to the window
 * system; if that is refused, it records the pointer and window positions, and the move events
 * shift the window until release.
 */
#include "ui/NativeWindowDragArea.h"

#include <QMouseEvent>
#include <QWindow>

namespace quavelin {

NativeWindowDragArea::NativeWindowDragArea(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void NativeWindowDragArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_manual = false;
    if (event->button() != Qt::LeftButton)
        return;
    // The window manager moves the window when it can (_NET_WM_MOVERESIZE);
    // otherwise we follow the pointer ourselves.
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_manual = true;
    m_pressGlobal = event->globalPosition();
    m_windowStart = window()->pos();
}

void NativeWindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_manual || !(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press, not the last event, so rounding to whole pixels doesn't add up over
    // a long drag.
    const QPointF delta = event->globalPosition() - m_pressGlobal;
    window()->move(m_windowStart + delta.toPoint());
}

void NativeWindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_manual = false;
}

void NativeWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

} // namespace quavelin
