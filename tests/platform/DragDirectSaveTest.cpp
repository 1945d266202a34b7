// The direct-save hand-over with a drag source of our own on a private Xvfb.
#include "platform/DragDirectSave.h"
#include "platform/X11Connection.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace quavelin;

namespace {

// A drag source on its own connection: owns XdndSelection, names its file in
// XdndDirectSave0 and, when asked, writes the file where the property then
// points, answering "S" (or `answer` when set).
class DirectSaveSource {
public:
    // Order matters here: the file name is in the property before the selection is claimed, so
    // whoever finds an owner also finds a name. The thread starts last, when the atoms and window
    // it uses are set.
    DirectSaveSource(const QByteArray& display, QByteArray name, QByteArray contents, QByteArray answer = "S")
        : m_name(std::move(name)), m_contents(std::move(contents)), m_answer(std::move(answer))
    {
        m_conn = xcb_connect(display.constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_win = xcb_generate_id(m_conn);
        // The window is never mapped. It exists to own the selection and to carry the property.
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_win, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        m_xds = atom("XdndDirectSave0");
        m_selection = atom("XdndSelection");
        // At first the property holds the bare file name as 8-bit text; the receiving side later
        // replaces it with the URI to write to.
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_win, m_xds, atom("text/plain"), 8, uint32_t(m_name.size()), m_name.constData());
        xcb_set_selection_owner(m_conn, m_win, m_selection, XCB_CURRENT_TIME);
        // Requests are buffered on the client side, so without the flush the ownership claim might
        // not reach the server.
        xcb_flush(m_conn);
        m_thread = std::thread([this] { serve(); });
    }
    // The thread uses the connection until it ends, so it has to be joined before the disconnect.
    // It sees the flag after its current pass, with a pause of about 5 ms when idle.
    ~DirectSaveSource()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_conn);
    }
    // Read this after save() has returned: the serving thread fills it in while answering the
    // request.
    QByteArray requestedURI() const { return m_uri; }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 lets the server create the atom if it does not exist yet. Without a reply the
        // result is 0, which is no atom.
        auto r = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    void serve()
    {
        while (!m_stop) {
            // Polling rather than blocking, so that the stop flag is noticed even when no event
            // arrives.
            xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // The top bit marks events sent by another client; masking it off lets both kinds
            // match.
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(reinterpret_cast<xcb_selection_request_event_t*>(e));
            free(e);
        }
    }
    void answer(xcb_selection_request_event_t* req)
    {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = req->requestor;
        n.selection = req->selection;
        n.target = req->target;
        n.time = req->time;
        // A notify without a property means refusal. It stays that way for any target other than
        // the direct-save one.
        n.property = XCB_NONE;
        if (req->target == m_xds) {
            // Reads the source's own window, where the receiver has put the URI by now. The length
            // counts 4-byte units, so up to 16384 bytes are fetched.
            auto r = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, m_win, m_xds, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
            m_uri = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
            free(r);
            // The file is written before the answer is sent, so a receiver that sees "S" can look
            // for it at once. Any other answer writes nothing.
            if (m_answer == "S") {
                QFile f(QUrl::fromEncoded(m_uri).path());
                if (f.open(QIODevice::WriteOnly))
                    f.write(m_contents);
            }
            // The answer goes into the requestor's property before the notify is sent. The server
            // handles one connection's requests in order, so the property is there when the event
            // arrives.
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, req->requestor, req->property, XCB_ATOM_STRING, 8,
                                uint32_t(m_answer.size()), m_answer.constData());
            n.property = req->property;
        }
        xcb_send_event(m_conn, 0, req->requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(m_conn);
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_win = 0;
    xcb_atom_t m_xds = 0, m_selection = 0;
    QByteArray m_name, m_contents, m_answer, m_uri;
    // Atomic because the destructor sets it on the test's thread while serve() reads it on its
    // own.
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

class DragDirectSaveTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Skipping in SetUp keeps the test body from running, so the bodies can rely on an open
        // connection.
        if (!display.isRunning())
            GTEST_SKIP() << "no Xvfb: " << display.failure().toStdString();
        connection = X11Connection::open(display.display());
        ASSERT_TRUE(connection);
    }
    test::VirtualDisplay display;
    // Declared after the display, so it is closed first, while the display object still exists.
    std::unique_ptr<X11Connection> connection;
};

TEST_F(DragDirectSaveTest, theSourceWritesItsFileWhereWeAsk)
{
    X11DragDirectSave xds(connection.get());
    EXPECT_EQ(xds.suggestedName(), std::nullopt) << "no drag, no source";

    DirectSaveSource source(display.display(), "Meeting notes.md", "# Agenda\n");
    QElapsedTimer t;
    t.start();
    std::optional<QString> name;
    // The source talks to the server over another connection, so its claim may become visible with
    // a delay; the loop allows up to three seconds.
    while (!(name = xds.suggestedName()) && t.elapsed() < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(name, "Meeting notes.md");

    const QString path = home() + "/drop/Meeting notes.md";
    // The source opens the file but creates no folders, so the destination folder has to be there
    // before save().
    QDir().mkpath(home() + "/drop");
    ASSERT_TRUE(xds.save(path, 5));
    // The URI is decoded before comparing, since the space in the name is percent-encoded in it.
    EXPECT_EQ(QUrl::fromEncoded(source.requestedURI()).path(), path);
    EXPECT_FALSE(QUrl::fromEncoded(source.requestedURI()).host().isEmpty()) << "the URI names the host";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "# Agenda\n");
}

TEST_F(DragDirectSaveTest, aSourceThatFailsDeliversNothing)
{
    X11DragDirectSave xds(connection.get());
    // The name is offered as usual, so the failure shows up only at the hand-over: the source
    // answers "E" and writes no file.
    DirectSaveSource source(display.display(), "x.bin", "data", "E");
    QElapsedTimer t;
    t.start();
    while (!xds.suggestedName() && t.elapsed() < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(xds.save(home() + "/x.bin", 5));
    EXPECT_FALSE(QFile::exists(home() + "/x.bin"));
}

} // namespace
