#pragma once

#include "platform/MainQueue.h"
#include "ui/KivAnimation.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quavelin {

// A transparent hit area that reports hover and press and fires when the
// mouse goes up inside it; it takes the first click of an inactive window.
class KivDropTapArea : public QWidget {
    Q_OBJECT
public:
    explicit KivDropTapArea(QWidget* parent = nullptr);

    std::function<void()> action;
    std::function<void(bool)> onHover;
    std::function<void(bool)> onPress;

    bool isPressedInside() const { return m_inside; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_inside = false;
};

// The small round red button with a white cross that takes an item off the
// shelf; its hit area reaches 6 points past the disc on every side.
class KivDropRemoveButton : public QWidget {
    Q_OBJECT
public:
    KivDropRemoveButton(double diameter, const QString& help, std::function<void()> action, QWidget* parent = nullptr);

    double diameter() const { return m_diameter; }
    bool isHovering() const { return m_hovering; }
    bool isPressed() const { return m_pressed; }
    // Drawn now: 0.9 pressed, 1.12 hovered, else 1 (animated towards it).
    double scale() const { return m_scale.value(); }
    KivDropTapArea* tapArea() const { return m_tap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool on);
    void setPressed(bool on);

    double m_diameter;
    KivDropTapArea* m_tap;
    bool m_hovering = false;
    bool m_pressed = false;
    KivAnimatedValue m_scale{1};
    KivAnimatedValue m_ring{0.30};
    KivAnimatedValue m_brightness{0};
};

// A transparent area that moves its window with the pointer and reports a
// double click, a right click and the start and end of a move.
class KivDropMoveArea : public QWidget {
    Q_OBJECT
public:
    explicit KivDropMoveArea(QWidget* parent = nullptr);

    std::function<void()> onMoved = [] {};
    std::function<void()> onDoubleClick = [] {};
    std::function<void()> onDragStart = [] {};
    std::function<void()> onDragEnd = [] {};
    std::function<void()> onRightClick = [] {};

    bool isMoving() const { return m_moving; }

    // The steps, in bottom-left screen points, for the events' handlers and tests.
    void pressAt(QPointF screenPoint);
    void dragTo(QPointF screenPoint);
    void release();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRectF windowFrame() const;
    void setWindowOrigin(QPointF origin);

    std::optional<QPointF> m_downScreen;
    std::optional<QPointF> m_startOrigin;
    QPointF m_grab;
    bool m_moving = false;
};

// Grows and fades an element in, later the further down its list it is.
class KivDropPopIn {
public:
    static double delay(int index);

    void setShown(bool shown, int index);
    bool shown() const { return m_shown; }
    double scale() const { return kivMix(0.3, 1, m_progress.value()); }
    double opacity() const { return m_progress.value(); }
    std::function<void()> onChange;

private:
    bool m_shown = false;
    KivAnimatedValue m_progress{0};
    ScopedTask m_delayed;
};

} // namespace quavelin
