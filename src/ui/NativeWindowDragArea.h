#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace quavelin {

// A transparent area that drags its window: placed over the part of a
// borderless panel that acts as a title bar. It takes every click inside its
// bounds, so nothing behind it receives one.
class NativeWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit NativeWindowDragArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Set while we move the window ourselves (no window manager move).
    bool m_manual = false;
    QPointF m_pressGlobal;
    QPoint m_windowStart;
};

} // namespace quavelin
