/*
 * Keeps the taskbar and pager entries of registered windows in step with the activation policy,
 * using EWMH window states. setActivationPolicy stores the policy and re-applies it to the windows
 * still alive, while addAppWindow registers a window, applies the policy at once and again on each
 * show event. Both paths end in apply, which asks the window manager when the window is visible
 * and edits the property itself when it is hidden.
 */
#include "platform/AppPresence.h"

#include "platform/Platform.h"
#include "platform/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace quavelin {

AppPresence& AppPresence::shared() { return Platform::current().service<AppPresence>(); }

std::unique_ptr<AppPresence> AppPresence::makeDefault() { return std::make_unique<X11AppPresence>(); }

void X11AppPresence::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
    // The list holds QPointers, so a window destroyed since the last call is now a null entry.
    m_windows.removeAll(nullptr);
    for (const auto& w : std::as_const(m_windows))
        apply(w);
}

void X11AppPresence::addAppWindow(QWidget* window)
{
    if (!window || m_windows.contains(window))
        return;
    m_windows << window;
    // Qt rewrites the window state when it maps the window; set ours after.
    class ShowWatch : public QObject {
    public:
        ShowWatch(X11AppPresence* p, QObject* parent) : QObject(parent), presence(p) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                presence->apply(static_cast<QWidget*>(o));
            return false;
        }
        X11AppPresence* presence;
    };
    // The filter is a child of the window and is destroyed with it; the duplicate test above keeps
    // a window from getting two.
    window->installEventFilter(new ShowWatch(this, window));
    apply(window);
}

void X11AppPresence::apply(QWidget* window)
{
    X11Connection* x = X11Connection::shared();
    // The created test must come before winId(), which would otherwise force a native window into
    // being.
    if (!window || !x || !x->ewmh() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    xcb_ewmh_connection_t* ewmh = x->ewmh();
    const xcb_window_t id = xcb_window_t(window->winId());
    const bool skip = m_policy != ActivationPolicy::regular;
    if (window->isVisible()) {
        xcb_ewmh_request_change_wm_state(ewmh, 0, id, skip ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                         ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    } else {
        // An unmapped window carries the state as a property the window manager reads at map time.
        xcb_ewmh_get_atoms_reply_t states{};
        QList<xcb_atom_t> atoms;
        if (xcb_ewmh_get_wm_state_reply(ewmh, xcb_ewmh_get_wm_state(ewmh, id), &states, nullptr)) {
            for (uint32_t i = 0; i < states.atoms_len; ++i)
                atoms << states.atoms[i];
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }
        // Setting the state overwrites the whole property, so the atoms read above are written
        // back and only the two skip atoms are changed.
        atoms.removeAll(ewmh->_NET_WM_STATE_SKIP_TASKBAR);
        atoms.removeAll(ewmh->_NET_WM_STATE_SKIP_PAGER);
        if (skip)
            atoms << ewmh->_NET_WM_STATE_SKIP_TASKBAR << ewmh->_NET_WM_STATE_SKIP_PAGER;
        xcb_ewmh_set_wm_state(ewmh, id, uint32_t(atoms.size()), atoms.data());
    }
    x->flush();
}

void X11AppPresence::activate(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void AppPresence::showOnAllDesktops(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11Connection* x = X11Connection::shared();
    if (!x || !x->ewmh())
        return;
    // EWMH reads desktop 0xFFFFFFFF as all desktops.
    xcb_ewmh_request_change_wm_desktop(x->ewmh(), 0, xcb_window_t(window->winId()), 0xFFFFFFFF,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    x->flush();
}

} // namespace quavelin
