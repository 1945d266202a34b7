#pragma once

#include <QHash>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

class QSocketNotifier;

namespace quavelin {

// Our own connection to the X server, apart from Qt's, so that window
// queries, key grabs and input watching work the same whatever Qt platform
// runs. Events are read on the main thread and handed to listeners.
class X11Connection : public QObject {
    Q_OBJECT
public:
    // Null when there is no X display (Wayland without XWayland, or none).
    static X11Connection* shared();
    // A connection of its own, for tests that play a second client.
    static std::unique_ptr<X11Connection> open(const QByteArray& display = {});
    // Closes the shared connection; called at quit while Qt still runs.
    static void releaseShared();
    ~X11Connection() override;

    xcb_connection_t* connection() const { return m_conn; }
    xcb_screen_t* screen() const { return m_screen; }
    quint32 root() const;
    xcb_ewmh_connection_t* ewmh() const { return m_ewmh; }

    quint32 atom(const char* name);
    QByteArray atomName(quint32 atom);

    using Listener = std::function<void(xcb_generic_event_t*)>;
    int addListener(Listener listener);
    void removeListener(int id);
    // Adds event-mask bits on the root window (they accumulate).
    void selectRootEvents(quint32 mask);

    void flush();
    // Reads and dispatches every queued event now.
    void dispatchPending();

private:
    X11Connection(xcb_connection_t* c, int screenNumber);

    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_ewmh_connection_t* m_ewmh = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QHash<QByteArray, quint32> m_atoms;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    quint32 m_rootMask = 0;
};

} // namespace quavelin
