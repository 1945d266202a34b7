/*
 * Turns X server events and queries into drag signals, button states and window layers. The
 * constructor needs XInput 2.1 or later to make the watcher available; XFixes is optional and only
 * adds the count of drag selection changes. A connection listener passes events to handle, which
 * counts ownership notices at any time but emits mouse signals only while watching is on.
 * setWatching also tells the server whether to send raw events, and places and buttons are asked
 * for through queryPointer.
 */
#include "platform/DragWatcher.h"

#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <vector>

namespace quavelin {

DragWatcher& DragWatcher::shared() { return Platform::current().service<DragWatcher>(); }

std::unique_ptr<DragWatcher> DragWatcher::makeDefault() { return std::make_unique<X11DragWatcher>(); }

X11DragWatcher::X11DragWatcher(X11Connection* connection) : m_x(connection ? connection : X11Connection::shared())
{
    if (!m_x)
        return;
    xcb_connection_t* c = m_x->connection();

    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present)
        return;
    auto* version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    // Raw events reach a client during other clients' grabs only from version 2.1 on: 2.0 fails
    // this test, 2.1 and 3.0 pass.
    const bool xi2 = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    free(version);
    if (!xi2)
        return;
    m_xiOpcode = xi->major_opcode;

    const xcb_query_extension_reply_t* xf = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xf && xf->present) {
        // XFixes expects a client to negotiate the version before it makes other requests.
        auto* v = xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr);
        if (v) {
            m_xfixes = true;
            m_xfixesFirstEvent = xf->first_event;
            m_dndAtom = m_x->atom("XdndSelection");
            xcb_xfixes_select_selection_input(c, m_x->root(), m_dndAtom, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        }
        free(v);
    }
    // This is set without XFixes too; dragChangeCount then stays at 0.
    m_available = true;
    m_listener = m_x->addListener([this](xcb_generic_event_t* e) { handle(e); });
    m_x->flush();
}

X11DragWatcher::~X11DragWatcher()
{
    // The listener captures this object, so it must not outlive it; 0 means none was added.
    if (m_x && m_listener)
        m_x->removeListener(m_listener);
}

void X11DragWatcher::selectRaw(bool on)
{
    // The request reads the mask words straight after their header, so the two fields must stay
    // adjacent and in this order.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    // A new selection replaces the earlier one for this window, so a zero mask stops the events.
    mask.mask = on ? (XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
                      | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE)
                   : 0;
    xcb_input_xi_select_events(m_x->connection(), m_x->root(), 1, &mask.head);
    m_x->flush();
}

void X11DragWatcher::setWatching(bool on)
{
    if (!m_available || on == m_watching)
        return;
    m_watching = on;
    selectRaw(on);
}

void X11DragWatcher::handle(void* raw)
{
    auto* e = static_cast<xcb_generic_event_t*>(raw);
    const quint8 type = e->response_type & 0x7f;
    // The server assigns the base of extension event codes at run time. This branch stands before
    // the watching test, so drags are counted even while watching is off.
    if (m_xfixes && type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
        if (n->selection == m_dndAtom && n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && n->owner != XCB_NONE)
            ++m_dragChanges;
        return;
    }
    if (!m_watching || type != XCB_GE_GENERIC)
        return;
    auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(e);
    // Generic events of different extensions share one type code, and event_type has a meaning
    // only within its extension.
    if (ge->extension != m_xiOpcode)
        return;
    if (ge->event_type == XCB_INPUT_RAW_MOTION) {
        // Raw events carry deltas, not places: ask where the pointer is now.
        const auto p = queryPointer();
        // The buttons are those at the time of the query, so motion handled after the release
        // emits no drag.
        if (p && (p->mask & XCB_BUTTON_MASK_1))
            emit leftMouseDragged(p->location, std::nullopt);
    } else if (ge->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
        auto* b = reinterpret_cast<xcb_input_raw_button_release_event_t*>(e);
        if (b->detail == 1)
            emit leftMouseUp();
    }
}

std::optional<X11DragWatcher::Pointer> X11DragWatcher::queryPointer()
{
    if (!m_available)
        return std::nullopt;
    xcb_connection_t* c = m_x->connection();
    auto* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x->root()), nullptr);
    if (!r)
        return std::nullopt;
    double dpr = 1;
    // Without a GUI application or a primary screen the ratio stays 1.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); app && app->primaryScreen())
        dpr = std::max(1.0, app->primaryScreen()->devicePixelRatio());
    // X reports device pixels: at a ratio of 2, root position 3000, 1000 becomes 1500, 500 before
    // Screens converts it.
    const QPointF qt(r->root_x / dpr, r->root_y / dpr);
    Pointer p{Screens::shared().geometry().fromQt(qt), r->mask};
    free(r);
    return p;
}

QPointF X11DragWatcher::pointerLocation()
{
    const auto p = queryPointer();
    // A failed query gives 0, 0, which the caller cannot tell from a real position there.
    return p ? p->location : QPointF();
}

bool X11DragWatcher::isLeftButtonDown()
{
    const auto p = queryPointer();
    return p && (p->mask & XCB_BUTTON_MASK_1);
}

bool X11DragWatcher::isAnyButtonDown()
{
    const auto p = queryPointer();
    return p && (p->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5));
}

// Events are handled in the order the server sent them, so a drag source's
// notice is counted before the pointer motion that follows it.
quint64 X11DragWatcher::dragChangeCount() { return m_dragChanges; }

QSet<int> X11DragWatcher::windowLayers()
{
    QSet<int> layers;
    if (!m_available)
        return layers;
    xcb_connection_t* c = m_x->connection();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, m_x->root()), nullptr);
    if (!tree)
        return layers;
    const int n = xcb_query_tree_children_length(tree);
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // All requests go out before the first reply is awaited, so many windows cost about one round
    // trip instead of one each.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));
    const quint32 typeAtom = m_x->atom("_NET_WM_WINDOW_TYPE");
    const quint32 dndType = m_x->atom("_NET_WM_WINDOW_TYPE_DND");
    for (int i = 0; i < n; ++i) {
        auto* a = xcb_get_window_attributes_reply(c, cookies[size_t(i)], nullptr);
        // A window can vanish after the tree was read; it is then skipped.
        if (!a)
            continue;
        const bool viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
        const bool floating = a->override_redirect;
        free(a);
        if (!viewable)
            continue;
        // Windows open to a window manager's control need no type lookup, which saves a round trip
        // for each.
        if (!floating) {
            layers.insert(normalLayer);
            continue;
        }
        int layer = floatingLayer;
        // A window may list several types, so up to 16 are read and the drag type counts at any
        // position. Without the property the layer stays floatingLayer.
        auto* prop = xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], typeAtom, XCB_ATOM_ATOM, 0, 16), nullptr);
        if (prop) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(prop));
            const int count = xcb_get_property_value_length(prop) / int(sizeof(xcb_atom_t));
            for (int k = 0; k < count; ++k)
                if (atoms[k] == dndType)
                    layer = draggingLayer;
            free(prop);
        }
        // The set keeps one entry per layer: two ordinary windows, a menu and a drag image give 0,
        // 101 and 500.
        layers.insert(layer);
    }
    free(tree);
    return layers;
}

} // namespace quavelin
