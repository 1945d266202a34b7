#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QWidget;

namespace quavelin {

// Follows the pointer over a widget whether or not its window is active,
// and never takes a click: it only watches the widget's events. Reports
// entry and exit, and, with a move handler, the pointer as fractions of the
// widget's size from its top-left corner ((0, 0) top left, (1, 1) bottom
// right; not clamped). Hiding a hovered widget reports the exit once.
class KivHoverTracker : public QObject {
    Q_OBJECT
public:
    using HoverHandler = std::function<void(bool)>;
    using MoveHandler = std::function<void(QPointF)>;

    static KivHoverTracker* attach(QWidget* target, HoverHandler onHover, MoveHandler onMove = {});

    // The latest handlers are always the ones called.
    void setHandlers(HoverHandler onHover, MoveHandler onMove = {});
    bool isInside() const { return m_inside; }
    QWidget* target() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KivHoverTracker(QWidget* target, HoverHandler onHover, MoveHandler onMove);
    void report(QPointF local);

    QPointer<QWidget> m_target;
    HoverHandler m_onHover;
    MoveHandler m_onMove;
    bool m_inside = false;
};

// The kit's one hover entry point: entry (true) and exit (false) of the
// pointer over a widget. Normally the widget's own enter and leave events;
// under a root that sets `kivAlwaysHover`, a KivHoverTracker.
class KivHoverSource : public QObject {
    Q_OBJECT
public:
    static KivHoverSource* attach(QWidget* target, std::function<void(bool)> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KivHoverSource(QWidget* target, std::function<void(bool)> action);

    QPointer<QWidget> m_target;
    std::function<void(bool)> m_action;
};

inline KivHoverSource* kivOnHover(QWidget* target, std::function<void(bool)> action)
{
    return KivHoverSource::attach(target, std::move(action));
}

} // namespace quavelin
