#include "shelf/KivDropPanel.h"

#include "platform/Screens.h"
#include "shelf/KivDropShelf.h"

#include <QMouseEvent>

namespace quavelin {

KivDropPanel::KivDropPanel(KivDropShelf* s, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                          | Qt::NoDropShadowWindowHint),
      shelf(s)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("KivDropPanel"));
}

void KivDropPanel::setFrame(const QRectF& frame)
{
    m_frame = frame;
    const QRect qt = Screens::shared().geometry().toQt(frame).toRect();
    setGeometry(qt);
    emit moved();
}

void KivDropPanel::orderFront()
{
    show();
    raise();
}

void KivDropPanel::orderOut() { hide(); }

void KivDropPanel::makeKey()
{
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    if (isVisible()) {
        show();
        activateWindow();
    }
}

void KivDropPanel::toggleQuickLook() { m_quickLook = !m_quickLook; }

void KivDropPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragStart = e->globalPosition();
        m_originAtDragStart = m_frame.topLeft();
        m_dragged = false;
    }
    QWidget::mousePressEvent(e);
}

void KivDropPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragStart && (e->buttons() & Qt::LeftButton)) {
        const QPointF d = e->globalPosition() - *m_dragStart;
        if (!m_dragged && d.manhattanLength() < 3)
            return;
        m_dragged = true;
        // Qt's y grows downwards, ours upwards.
        setOrigin(QPointF(m_originAtDragStart.x() + d.x(), m_originAtDragStart.y() - d.y()));
    }
    QWidget::mouseMoveEvent(e);
}

void KivDropPanel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool moved = m_dragged;
    m_dragStart.reset();
    m_dragged = false;
    if (moved)
        emit userMoved();
    QWidget::mouseReleaseEvent(e);
}

} // namespace quavelin
