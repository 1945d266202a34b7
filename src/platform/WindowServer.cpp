/*
 * Asks the window manager over X11 which windows it manages and works out whether one of them can
 * be seen. The X11 class reads window properties through the shared X11Connection, fills one
 * WindowInfo per window, and emits windowsChanged when a watched root property changes.
 * isWindowVisible builds on windows() and needs its list ordered from the bottom of the stack to
 * the top. Nothing is cached, so a call to windows() waits on several server replies for each
 * window. Without a connection or its EWMH data, the queries come back empty.
 */
#include "platform/WindowServer.h"

#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/X11Connection.h"

#include <QRegion>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>

namespace quavelin {

WindowServer& WindowServer::shared() { return Platform::current().service<WindowServer>(); }

std::unique_ptr<WindowServer> WindowServer::makeDefault() { return std::make_unique<X11WindowServer>(); }

std::optional<bool> WindowServer::isWindowVisible(quint64 window)
{
    const QList<WindowInfo> list = windows();
    qsizetype index = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == window)
            index = i;
    if (index < 0)
        return std::nullopt;
    const WindowInfo& me = list[index];
    if (me.hidden || !me.onCurrentDesktop)
        return false;
    auto toRegion = [](const QRectF& r) { return QRegion(r.toAlignedRect()); };
    // Starts with the whole outer frame, or the client area when no outer frame is known; whatever
    // is left at the end is visible.
    QRegion left = toRegion(me.outerFrame.isEmpty() ? me.frame : me.outerFrame);
    // Later entries lie above this window. If it spans x 0 to 100, a full-height cover over 0 to
    // 60 leaves 60 to 100, and a second over 40 to 100 leaves nothing, so the result is false.
    for (qsizetype i = index + 1; i < list.size() && !left.isEmpty(); ++i) {
        const WindowInfo& w = list[i];
        if (w.hidden || !w.onCurrentDesktop)
            continue;
        left -= toRegion(w.outerFrame.isEmpty() ? w.frame : w.outerFrame);
    }
    return std::optional<bool>(!left.isEmpty());
}

namespace {

// Owns a reply that xcb allocated with malloc and left to the caller to free. A null pointer
// stands for a failed request and tests as false.
template <class R>
struct Reply {
    R* p = nullptr;
    explicit Reply(R* r) : p(r) {}
    ~Reply() { free(p); }
    R* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

QList<quint32> atomList(xcb_connection_t* c, quint32 window, quint32 property)
{
    QList<quint32> out;
    // The length counts 32-bit units, so at most 64 atoms are read.
    Reply r(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
    // A property the window lacks is answered with format 0, so it ends here like a failed
    // request.
    if (!r || r->format != 32)
        return out;
    auto* data = static_cast<uint32_t*>(xcb_get_property_value(r.p));
    // The value length is in bytes: 12 bytes hold 3 atoms.
    for (int i = 0; i < xcb_get_property_value_length(r.p) / 4; ++i)
        out << data[i];
    return out;
}

std::optional<quint32> cardinal(xcb_connection_t* c, quint32 window, quint32 property)
{
    Reply r(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.p) < 4)
        return std::nullopt;
    return *static_cast<uint32_t*>(xcb_get_property_value(r.p));
}

QString utf8Property(xcb_connection_t* c, quint32 window, quint32 property, quint32 type)
{
    Reply r(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (!r || r->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r.p)), xcb_get_property_value_length(r.p));
}

} // namespace

X11WindowServer::X11WindowServer()
{
    X11Connection* x = X11Connection::shared();
    if (!x)
        return;
    const quint32 stacking = x->atom("_NET_CLIENT_LIST_STACKING");
    const quint32 active = x->atom("_NET_ACTIVE_WINDOW");
    const quint32 desktop = x->atom("_NET_CURRENT_DESKTOP");
    x->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_listener = x->addListener([this, x, stacking, active, desktop](xcb_generic_event_t* e) {
        // The top bit marks events sent by another client, so it is masked off before the type is
        // compared.
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return;
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (p->window == x->root() && (p->atom == stacking || p->atom == active || p->atom == desktop))
            emit windowsChanged();
    });
}

X11WindowServer::~X11WindowServer()
{
    // The shared connection may already be released at quit, and its listeners went with it.
    // Listener ids start at 1, so 0 means none was registered.
    if (X11Connection* x = X11Connection::shared(); x && m_listener)
        x->removeListener(m_listener);
}

bool X11WindowServer::isAvailable() const { return X11Connection::shared() != nullptr; }

std::optional<quint64> X11WindowServer::activeWindow()
{
    X11Connection* x = X11Connection::shared();
    if (!x || !x->ewmh())
        return std::nullopt;
    xcb_window_t w = 0;
    // A reply of window 0 means that no window is active.
    if (!xcb_ewmh_get_active_window_reply(x->ewmh(), xcb_ewmh_get_active_window(x->ewmh(), 0), &w, nullptr) || !w)
        return std::nullopt;
    return quint64(w);
}

bool X11WindowServer::activate(quint64 window)
{
    X11Connection* x = X11Connection::shared();
    if (!x || !x->ewmh() || !window)
        return false;
    xcb_ewmh_request_change_active_window(x->ewmh(), 0, xcb_window_t(window), XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL, XCB_CURRENT_TIME,
                                          XCB_NONE);
    // Nothing here waits for a reply, so without the flush the request could stay in xcb's output
    // buffer. Returning true means the request was sent, not that the window became active.
    x->flush();
    return true;
}

QList<WindowInfo> X11WindowServer::windows()
{
    QList<WindowInfo> out;
    X11Connection* x = X11Connection::shared();
    if (!x || !x->ewmh())
        return out;
    xcb_connection_t* c = x->connection();
    xcb_ewmh_connection_t* ewmh = x->ewmh();
    xcb_ewmh_get_windows_reply_t list{};
    bool ok = xcb_ewmh_get_client_list_stacking_reply(ewmh, xcb_ewmh_get_client_list_stacking(ewmh, 0), &list, nullptr);
    // Window managers without a stacking list may still publish the plain client list. If both
    // requests fail there is nothing to wipe.
    if (!ok && !xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, 0), &list, nullptr))
        return out;

    const ScreenGeometry geometry = Screens::shared().geometry();
    const std::optional<quint32> currentDesktop = cardinal(c, x->root(), ewmh->_NET_CURRENT_DESKTOP);
    for (uint32_t i = 0; i < list.windows_len; ++i) {
        const xcb_window_t w = list.windows[i];
        WindowInfo info;
        info.id = w;
        if (auto pid = cardinal(c, w, ewmh->_NET_WM_PID))
            info.pid = *pid;
        info.title = utf8Property(c, w, ewmh->_NET_WM_NAME, ewmh->UTF8_STRING);
        // Clients that do not set the UTF-8 title may still set the older WM_NAME.
        if (info.title.isEmpty())
            info.title = utf8Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        xcb_icccm_get_wm_class_reply_t cls{};
        if (xcb_icccm_get_wm_class_reply(c, xcb_icccm_get_wm_class(c, w), &cls, nullptr)) {
            info.appClass = QString::fromUtf8(cls.class_name);
            // The class name points into the reply held by cls, so it is copied into a QString
            // before the wipe.
            xcb_icccm_get_wm_class_reply_wipe(&cls);
        }

        Reply geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        // Window geometry is relative to the parent, which is often the window manager's frame, so
        // the position comes from translating the window's own origin to the root. Only the size
        // is taken from geo.
        Reply tr(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, x->root(), 0, 0), nullptr));
        // A window can close between the listing and these requests; its frames then stay empty
        // but it is still listed.
        if (geo && tr) {
            QRectF qt(tr->dst_x, tr->dst_y, geo->width, geo->height);
            info.frame = geometry.fromQt(qt);
            QRectF outer = qt;
            xcb_ewmh_get_extents_reply_t ext{};
            // Extents are border widths around the client area. With left 4, top 30, right 4 and
            // bottom 4, an 800x600 window at (100, 100) gets an 808x634 outer frame at (96, 70).
            // Without a reply both frames are equal.
            if (xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, w), &ext, nullptr))
                outer.adjust(-double(ext.left), -double(ext.top), double(ext.right), double(ext.bottom));
            info.outerFrame = geometry.fromQt(outer);
        }

        const QList<quint32> states = atomList(c, w, ewmh->_NET_WM_STATE);
        info.fullScreen = states.contains(ewmh->_NET_WM_STATE_FULLSCREEN);
        info.hidden = states.contains(ewmh->_NET_WM_STATE_HIDDEN);
        const QList<quint32> types = atomList(c, w, ewmh->_NET_WM_WINDOW_TYPE);
        // The desktop type is tested first, so it stays below ordinary windows even when the ABOVE
        // state is also set.
        if (types.contains(ewmh->_NET_WM_WINDOW_TYPE_DESKTOP))
            info.layer = -1;
        else if (types.contains(ewmh->_NET_WM_WINDOW_TYPE_DOCK) || states.contains(ewmh->_NET_WM_STATE_ABOVE)
                 || types.contains(ewmh->_NET_WM_WINDOW_TYPE_UTILITY) || types.contains(ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION))
            info.layer = 3;
        // A window without a desktop number, or with 0xFFFFFFFF (all desktops), counts as on the
        // current one. If the current desktop is unknown, the default of true stands.
        if (currentDesktop) {
            auto d = cardinal(c, w, ewmh->_NET_WM_DESKTOP);
            info.onCurrentDesktop = !d || *d == 0xFFFFFFFFu || *d == *currentDesktop;
        }
        out << info;
    }
    // list.windows points into the reply freed here, so this must follow the loop.
    xcb_ewmh_get_windows_reply_wipe(&list);
    return out;
}

} // namespace quavelin
