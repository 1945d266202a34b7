/*
 * Looks at an X display through a plain xcb connection and reports the windows, selections and
 * window properties of other programs. windows() walks the whole tree below the root, and
 * waitFor() repeats that walk until a predicate accepts a window. Each request waits for its
 * reply, and other clients can destroy a window between two requests, so a null reply is treated
 * as "not known" and not as an error. Replies are allocated by xcb and freed here.
 */
#include "X11Probe.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace quavelin::test {

X11Probe::X11Probe(const QByteArray& display)
{
    // xcb_connect() returns a connection object even on failure, so ok() asks for its error state.
    // Only a good connection has setup data to read the root from.
    m_conn = xcb_connect(display.constData(), nullptr);
    if (ok())
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
}

X11Probe::~X11Probe()
{
    if (m_conn)
        xcb_disconnect(m_conn);
}

void X11Probe::walk(xcb_window_t w, QList<Window>& out)
{
    auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, w), nullptr);
    if (!tree)
        return;
    // The children lie inside the reply, so the tree is freed only after the loop and its
    // recursion.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    for (int i = 0; i < n; ++i) {
        const xcb_window_t c = children[i];
        Window info;
        info.id = c;
        if (auto* attr = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, c), nullptr)) {
            info.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
        }
        auto* geo = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, c), nullptr);
        // The geometry reply gives a position relative to the parent. Translating the window's own
        // origin to the root makes nested windows, such as an embedded tray icon, comparable with
        // top-level ones.
        auto* tr = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, c, m_root, 0, 0), nullptr);
        if (geo && tr)
            info.geometry = QRect(tr->dst_x, tr->dst_y, geo->width, geo->height);
        free(geo);
        free(tr);
        // The length counts units of four bytes, so up to 1024 bytes are read. The value has no
        // closing zero, hence the explicit length.
        if (auto* name = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, c, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr)) {
            info.name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name));
            free(name);
        }
        if (auto* cls = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, c, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr)) {
            const char* v = static_cast<const char*>(xcb_get_property_value(cls));
            const int len = xcb_get_property_value_length(cls);
            // The property holds two zero-terminated strings, instance and class, and the second
            // is wanted. For "quavelin\0Quavelin\0" len is 18 and first is 8, so the class starts
            // at byte 9 with 9 bytes left. The bounded length calls keep within the value even if
            // a zero is missing.
            const int first = int(strnlen(v, size_t(len)));
            if (first + 1 < len)
                info.windowClass = QString::fromUtf8(v + first + 1, int(strnlen(v + first + 1, size_t(len - first - 1))));
            free(cls);
        }
        out << info;
        // Parents come before their children in the list, so waitFor() returns the outermost match
        // of a branch.
        walk(c, out);
    }
    free(tree);
}

QList<X11Probe::Window> X11Probe::windows()
{
    QList<Window> out;
    if (ok())
        walk(m_root, out);
    return out;
}

std::optional<X11Probe::Window> X11Probe::waitFor(const std::function<bool(const Window&)>& match, double seconds)
{
    QElapsedTimer t;
    t.start();
    // The first look happens whatever the limit, even with zero seconds.
    do {
        for (const Window& w : windows())
            if (match(w))
                return w;
        QThread::msleep(25);
    } while (t.elapsed() < qint64(seconds * 1000));
    return std::nullopt;
}

bool X11Probe::selectionHasOwner(const char* selection)
{
    auto* a = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(strlen(selection)), selection), nullptr);
    if (!a)
        return false;
    auto* owner = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, a->atom), nullptr);
    const bool has = owner && owner->owner != XCB_NONE;
    free(owner);
    free(a);
    return has;
}

} // namespace quavelin::test

namespace quavelin::test {

QStringList X11Probe::atomList(xcb_window_t window, const char* property)
{
    QStringList out;
    auto* a = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(strlen(property)), property), nullptr);
    if (!a)
        return out;
    // Asking for type ATOM yields an empty value if the property has another type. At most 64
    // atoms are read.
    auto* r = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, a->atom, XCB_ATOM_ATOM, 0, 64), nullptr);
    free(a);
    if (!r)
        return out;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    // The length is in bytes and an atom takes four, so 12 bytes are three atoms.
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
        auto* n = xcb_get_atom_name_reply(m_conn, xcb_get_atom_name(m_conn, atoms[i]), nullptr);
        if (n) {
            out << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            free(n);
        }
    }
    free(r);
    return out;
}

} // namespace quavelin::test
