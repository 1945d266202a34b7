#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

namespace quavelin::test {

// A plain X client that looks at what other programs put on the screen.
class X11Probe {
public:
    struct Window {
        xcb_window_t id = 0;
        QString name;
        QString windowClass;
        QRect geometry; // root coordinates
        bool viewable = false;
    };

    explicit X11Probe(const QByteArray& display);
    ~X11Probe();
    bool ok() const { return m_conn && !xcb_connection_has_error(m_conn); }

    QList<Window> windows();
    // Polls until a window matches, for at most `seconds`.
    std::optional<Window> waitFor(const std::function<bool(const Window&)>& match, double seconds);
    bool selectionHasOwner(const char* selection);
    // The names of the atoms in an ATOM-list property of a window.
    QStringList atomList(xcb_window_t window, const char* property);

private:
    void walk(xcb_window_t w, QList<Window>& out);
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace quavelin::test
