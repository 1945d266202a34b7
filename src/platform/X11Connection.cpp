/*
 * Keeps a connection to the X server, caches atoms, and passes incoming events to registered
 * listeners. With a Qt application present, a socket notifier and the event dispatcher's
 * aboutToBlock signal both lead to dispatchPending(); otherwise the caller must run it. The shared
 * connection is opened on first use and lasts until releaseShared().
 */
#include "platform/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <memory>

namespace quavelin {

namespace {
std::unique_ptr<X11Connection>& sharedSlot()
{
    static std::unique_ptr<X11Connection> instance;
    return instance;
}
// Set before the first attempt and not cleared again, so a failed open is not retried and shared()
// returns null after releaseShared() instead of reconnecting.
bool& sharedTried()
{
    static bool tried = false;
    return tried;
}
} // namespace

X11Connection* X11Connection::shared()
{
    if (!sharedTried()) {
        sharedTried() = true;
        sharedSlot() = open();
    }
    return sharedSlot().get();
}

void X11Connection::releaseShared() { sharedSlot().reset(); }

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& display)
{
    const char* name = display.isEmpty() ? std::getenv("DISPLAY") : display.constData();
    if (!name || !*name)
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(name, &screenNumber);
    // xcb_connect reports failure through an error state on a non-null object, which still has to
    // be disconnected to free it.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(c, screenNumber));
}

X11Connection::X11Connection(xcb_connection_t* c, int screenNumber) : m_conn(c)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Display ":0.1" gives screen number 1, so the iterator advances once from the first screen.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    m_screen = it.data;

    m_ewmh = new xcb_ewmh_connection_t{};
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, m_ewmh);
    if (!xcb_ewmh_init_atoms_replies(m_ewmh, cookies, nullptr)) {
        delete m_ewmh;
        // Null tells callers of ewmh() that the EWMH atoms are not available.
        m_ewmh = nullptr;
    }

    if (QCoreApplication::instance()) {
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchPending);
        // Replies read by other calls can leave events in xcb's queue with
        // nothing left on the socket; drain it before the loop sleeps.
        if (auto* d = QAbstractEventDispatcher::instance())
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::dispatchPending);
    }
}

X11Connection::~X11Connection()
{
    if (m_ewmh) {
        xcb_ewmh_connection_wipe(m_ewmh);
        delete m_ewmh;
    }
    // m_screen points into setup data owned by the connection and is invalid from here on.
    if (m_conn)
        xcb_disconnect(m_conn);
}

quint32 X11Connection::root() const { return m_screen ? m_screen->root : 0; }

quint32 X11Connection::atom(const char* name)
{
    const QByteArray key(name);
    if (auto it = m_atoms.constFind(key); it != m_atoms.constEnd())
        return *it;
    auto cookie = xcb_intern_atom(m_conn, 0, uint16_t(key.size()), key.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_conn, cookie, nullptr);
    quint32 a = reply ? reply->atom : 0;
    free(reply);
    // Only successful lookups are cached, so a failed one is asked again next time. A cached atom
    // saves a round trip to the server.
    if (a)
        m_atoms.insert(key, a);
    return a;
}

QByteArray X11Connection::atomName(quint32 a)
{
    auto cookie = xcb_get_atom_name(m_conn, a);
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_conn, cookie, nullptr);
    if (!reply)
        return {};
    // The name in the reply is not null-terminated, so its length is needed, and it is copied
    // before the reply is freed.
    QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    free(reply);
    return name;
}

int X11Connection::addListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void X11Connection::removeListener(int id) { m_listeners.erase(id); }

void X11Connection::selectRootEvents(quint32 mask)
{
    if ((m_rootMask | mask) == m_rootMask)
        return;
    // The server replaces this client's earlier mask instead of adding to it, so the full set is
    // sent: holding 0x1 and asking for 0x4 sends 0x5.
    m_rootMask |= mask;
    const uint32_t values[] = {m_rootMask};
    xcb_change_window_attributes(m_conn, root(), XCB_CW_EVENT_MASK, values);
    xcb_flush(m_conn);
}

void X11Connection::flush() { xcb_flush(m_conn); }

void X11Connection::dispatchPending()
{
    // Polling does not block and gives null once no event is left. The event is freed after the
    // listeners have run, so they must not keep the pointer.
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
        // Copy the table: a listener may add or remove listeners.
        auto listeners = m_listeners;
        for (auto& [id, l] : listeners)
            l(e);
        free(e);
    }
}

} // namespace quavelin
