/*
 * Plays the drop target's part in X Direct Save, talking to the window that owns the drag
 * selection. suggestedName reads the file name from a property on that window; save replaces the
 * same property with the destination URI, converts the selection so that the source writes the
 * file, and waits for its answer. The name therefore has to be read before saving. The status
 * arrives on a helper window that is created on first use and destroyed with the object.
 */
#include "platform/DragDirectSave.h"

#include "platform/Platform.h"
#include "platform/X11Connection.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace quavelin {

namespace {
constexpr const char* xdsAtom = "XdndDirectSave0";
constexpr const char* selectionAtom = "XdndSelection";
constexpr const char* replyAtom = "QUAVELIN_XDS_REPLY";
} // namespace

DragDirectSave& DragDirectSave::shared() { return Platform::current().service<DragDirectSave>(); }

std::unique_ptr<DragDirectSave> DragDirectSave::makeDefault() { return std::make_unique<X11DragDirectSave>(); }

X11DragDirectSave::X11DragDirectSave(X11Connection* connection) : m_x(connection ? connection : X11Connection::shared()) {}

X11DragDirectSave::~X11DragDirectSave()
{
    if (m_x && m_requestor) {
        xcb_destroy_window(m_x->connection(), m_requestor);
        m_x->flush();
    }
}

quint32 X11DragDirectSave::sourceWindow()
{
    if (!m_x)
        return 0;
    // No owner and a failed request both come out as 0, which the callers take as no drag.
    auto cookie = xcb_get_selection_owner(m_x->connection(), m_x->atom(selectionAtom));
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(m_x->connection(), cookie, nullptr);
    const quint32 owner = r ? r->owner : 0;
    free(r);
    return owner;
}

quint32 X11DragDirectSave::requestor()
{
    if (m_requestor)
        return m_requestor;
    xcb_connection_t* c = m_x->connection();
    m_requestor = xcb_generate_id(c);
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // The window is never mapped; it only receives the reply property and the selection notice.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_requestor, m_x->root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    return m_requestor;
}

std::optional<QString> X11DragDirectSave::suggestedName()
{
    const quint32 source = sourceWindow();
    if (!source)
        return std::nullopt;
    // The length counts 4-byte units, so at most 16,384 bytes of the name are read.
    auto cookie = xcb_get_property(m_x->connection(), 0, source, m_x->atom(xdsAtom), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    xcb_get_property_reply_t* r = xcb_get_property_reply(m_x->connection(), cookie, nullptr);
    std::optional<QString> name;
    if (r && r->format == 8 && xcb_get_property_value_length(r) > 0)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    free(r);
    return name;
}

bool X11DragDirectSave::save(const QString& path, double timeout)
{
    const quint32 source = sourceWindow();
    // A null connection also ends here, since sourceWindow returns 0 for it, so m_x can be used
    // below.
    if (!source)
        return false;
    xcb_connection_t* c = m_x->connection();
    const quint32 xds = m_x->atom(xdsAtom);
    const quint32 textPlain = m_x->atom("text/plain");
    const quint32 reply = m_x->atom(replyAtom);
    const quint32 win = requestor();

    // The protocol names the file by a URI with the host name.
    char host[256] = {};
    // One byte is held back so that a name that fills the buffer still ends in a zero.
    gethostname(host, sizeof host - 1);
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setHost(QString::fromLocal8Bit(host));
    const QByteArray encoded = uri.toEncoded();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, xds, textPlain, 8, uint32_t(encoded.size()), encoded.constData());
    // A status left from an earlier save must not be taken for this one's answer.
    xcb_delete_property(c, win, reply);
    xcb_convert_selection(c, win, m_x->atom(selectionAtom), xds, reply, XCB_CURRENT_TIME);
    xcb_flush(c);

    bool answered = false;
    bool refused = false;
    const int listener = m_x->addListener([&](xcb_generic_event_t* e) {
        // The top bit marks events sent by another client, as selection answers are, so it is
        // masked off before comparing.
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return;
        auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
        if (n->requestor != win || n->target != xds)
            return;
        answered = true;
        // A notice without a property is how a selection owner refuses a conversion.
        refused = n->property == XCB_NONE;
    });
    QElapsedTimer clock;
    clock.start();
    const int fd = xcb_get_file_descriptor(c);
    while (!answered && clock.elapsed() < qint64(timeout * 1000)) {
        // Events may already sit in the client's queue, where poll on the socket cannot see them,
        // so they are handled before waiting.
        m_x->dispatchPending();
        if (answered)
            break;
        pollfd p{fd, POLLIN, 0};
        // Waking after 20 ms at the latest lets the loop check its deadline even when nothing
        // arrives.
        poll(&p, 1, 20);
        m_x->dispatchPending();
    }
    // The listener refers to local variables, so it has to go before either return below.
    m_x->removeListener(listener);
    if (!answered || refused)
        return false;

    auto cookie = xcb_get_property(c, 1, win, reply, XCB_GET_PROPERTY_TYPE_ANY, 0, 16);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
    const QByteArray status = r ? QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r)) : QByteArray();
    free(r);
    // "S": saved; "F": the source wants the data asked for instead; "E": error.
    return status.startsWith('S') && QFileInfo(path).isFile();
}

} // namespace quavelin
