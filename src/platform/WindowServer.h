#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace quavelin {

// A top-level window of any application, in bottom-left global coordinates.
struct WindowInfo {
    quint64 id = 0;
    qint64 pid = 0;       // 0 when the window does not say
    QString title;
    QString appClass;     // WM_CLASS class part
    QRectF frame;         // the client area
    QRectF outerFrame;    // with the window manager's decorations
    int layer = 0;        // 0 for ordinary windows, > 0 above them, < 0 below
    bool fullScreen = false;
    bool hidden = false;  // minimised or otherwise not shown
    bool onCurrentDesktop = true;

    bool operator==(const WindowInfo&) const = default;
};

// Other applications' windows.
class WindowServer : public QObject {
    Q_OBJECT
public:
    static WindowServer& shared();
    static std::unique_ptr<WindowServer> makeDefault();

    // False where other applications' windows cannot be seen (no X11).
    virtual bool isAvailable() const = 0;
    // Managed top-level windows, bottom of the stack first.
    virtual QList<WindowInfo> windows() = 0;
    virtual std::optional<quint64> activeWindow() = 0;
    // Asks the window manager to make the window active; false where it cannot be asked.
    virtual bool activate(quint64 window) { return (void)window, false; }

    // Whether the window is shown and at least a part of it is not covered
    // by windows above it on the current desktop; none when the window is
    // not one the window manager lists.
    std::optional<bool> isWindowVisible(quint64 window);

signals:
    // The stacking order, the active window or the desktop changed.
    void windowsChanged();
};

class X11WindowServer final : public WindowServer {
    Q_OBJECT
public:
    X11WindowServer();
    ~X11WindowServer() override;
    bool isAvailable() const override;
    QList<WindowInfo> windows() override;
    std::optional<quint64> activeWindow() override;
    bool activate(quint64 window) override;

private:
    int m_listener = 0;
};

} // namespace quavelin
