#pragma once

#include <QObject>
#include <QPointF>
#include <QSet>

#include <memory>
#include <optional>

namespace quavelin {

class X11Connection;

// Watches the pointer while the left button is held anywhere on screen, and
// tells whether a drag-and-drop is under way. Coordinates are bottom-left
// global points.
class DragWatcher : public QObject {
    Q_OBJECT
public:
    // Layer numbers in windowLayers(): ordinary windows, floating windows
    // that no window manager handles (menus, pop-ups), and drag images.
    static constexpr int normalLayer = 0;
    static constexpr int floatingLayer = 101;
    static constexpr int draggingLayer = 500;

    static DragWatcher& shared();
    static std::unique_ptr<DragWatcher> makeDefault();

    // False where the pointer cannot be watched (no X11 display, no XInput2).
    virtual bool isAvailable() const = 0;
    // While on, leftMouseDragged and leftMouseUp are emitted.
    virtual void setWatching(bool on) = 0;
    virtual bool isWatching() const = 0;

    virtual QPointF pointerLocation() = 0;
    virtual bool isLeftButtonDown() = 0;
    virtual bool isAnyButtonDown() = 0;
    // Goes up each time a drag source takes the drag-and-drop selection.
    virtual quint64 dragChangeCount() = 0;
    // The layers of the windows on screen now; empty when they cannot be read.
    virtual QSet<int> windowLayers() = 0;

signals:
    // The pointer moved with the left button down; the time is the event's
    // own on the main queue's clock when known.
    void leftMouseDragged(QPointF location, std::optional<double> time);
    void leftMouseUp();
};

// XInput2 raw pointer events on the root window (they arrive during other
// clients' grabs too), the pointer queried for its place and buttons, and
// XFixes ownership notices of the XdndSelection selection.
class X11DragWatcher final : public DragWatcher {
    Q_OBJECT
public:
    // Without a connection, the application's shared one.
    explicit X11DragWatcher(X11Connection* connection = nullptr);
    ~X11DragWatcher() override;

    bool isAvailable() const override { return m_available; }
    void setWatching(bool on) override;
    bool isWatching() const override { return m_watching; }
    QPointF pointerLocation() override;
    bool isLeftButtonDown() override;
    bool isAnyButtonDown() override;
    quint64 dragChangeCount() override;
    QSet<int> windowLayers() override;

private:
    struct Pointer {
        QPointF location;
        quint16 mask = 0;
    };
    std::optional<Pointer> queryPointer();
    void handle(void* event);
    void selectRaw(bool on);

    X11Connection* m_x = nullptr;
    bool m_available = false;
    bool m_watching = false;
    int m_listener = 0;
    quint8 m_xiOpcode = 0;
    quint8 m_xfixesFirstEvent = 0;
    bool m_xfixes = false;
    quint32 m_dndAtom = 0;
    quint64 m_dragChanges = 0;
};

} // namespace quavelin
