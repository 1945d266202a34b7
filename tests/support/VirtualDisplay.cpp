/*
 * Starts Xvfb on a display number the server picks itself, reads that number back through a pipe
 * and points DISPLAY at it, then optionally starts openbox there. Failures before the number is
 * known leave a reason in m_failure and the display empty, which is what isRunning tests. The
 * destructor stops the window manager, then the server, and puts the former DISPLAY back.
 */
#include "support/VirtualDisplay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace quavelin::test {

VirtualDisplay::VirtualDisplay() : VirtualDisplay(Options{}) {}

VirtualDisplay::VirtualDisplay(Options options) { start(options); }

void VirtualDisplay::start(Options options)
{
    const QString xvfb = QStringLiteral("/usr/bin/Xvfb");
    if (!QFileInfo(xvfb).isExecutable()) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_failure = QStringLiteral("no pipe");
        return;
    }
    m_server = std::make_unique<QProcess>();
    const int writeEnd = fds[1];
    // Runs in the child between fork and exec. It puts the pipe's write end on descriptor 3, the
    // one named after -displayfd.
    m_server->setChildProcessModifier([writeEnd] {
        ::dup2(writeEnd, 3);
    });
    m_server->setProgram(xvfb);
    // -noreset keeps the server from resetting when its last client disconnects, as the probing
    // connection below does.
    m_server->setArguments({QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(options.width).arg(options.height), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The parent closes its copy of the write end right after the start. Otherwise read could
    // never report end of file when Xvfb exits early.
    m_server->start();
    ::close(fds[1]);
    if (!m_server->waitForStarted(5000)) {
        ::close(fds[0]);
        m_failure = QStringLiteral("Xvfb did not start");
        return;
    }
    QByteArray number;
    char c;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    QElapsedTimer t;
    t.start();
    // The read end does not block, so the 10 second limit holds even if Xvfb stays silent. One
    // byte extends the number, a newline ends it, 0 means the writer has gone, and an error means
    // waiting 10 ms before another try. The bytes "99" and a newline give the display ":99".
    while (t.elapsed() < 10000) {
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n')
                break;
            number += c;
        } else if (n == 0) {
            break;
        } else {
            QThread::msleep(10);
        }
    }
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_failure = QStringLiteral("Xvfb gave no display number");
        m_server->kill();
        m_server->waitForFinished(2000);
        return;
    }
    m_display = ":" + number;
    // The old value is copied, because setenv may invalidate the pointer getenv returned. The flag
    // tells an unset DISPLAY from an empty one.
    const char* prev = std::getenv("DISPLAY");
    m_hadDisplay = prev != nullptr;
    m_previousDisplay = prev ? QByteArray(prev) : QByteArray();
    setenv("DISPLAY", m_display.constData(), 1);

    // Must come after setenv, as openbox inherits DISPLAY from this process.
    if (options.windowManager) {
        m_wm = std::make_unique<QProcess>();
        m_wm->setProgram(QStringLiteral("/usr/bin/openbox"));
        m_wm->setArguments({QStringLiteral("--sm-disable")});
        m_wm->setProcessChannelMode(QProcess::MergedChannels);
        m_wm->start();
        // Ready once it has set the window manager check property on the root.
        xcb_connection_t* conn = xcb_connect(m_display.constData(), nullptr);
        // 24 is the length of the atom's name. The 0 before it asks the server to create the atom
        // if openbox has not done so yet.
        xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        QElapsedTimer wait;
        wait.start();
        while (a && wait.elapsed() < 10000) {
            auto* r = xcb_get_property_reply(conn, xcb_get_property(conn, 0, root, a->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool ready = r && xcb_get_property_value_length(r) > 0;
            free(r);
            if (ready)
                break;
            QThread::msleep(20);
        }
        free(a);
        xcb_disconnect(conn);
    }
}

// The window manager goes first because it is a client of the server. Both get 3 seconds to end by
// themselves before they are killed.
VirtualDisplay::~VirtualDisplay()
{
    if (m_wm) {
        m_wm->terminate();
        if (!m_wm->waitForFinished(3000))
            m_wm->kill();
        m_wm->waitForFinished(1000);
    }
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(3000))
            m_server->kill();
        m_server->waitForFinished(1000);
    }
    // DISPLAY was changed only if a number was read, so it is restored only then.
    if (!m_display.isEmpty()) {
        if (m_hadDisplay)
            setenv("DISPLAY", m_previousDisplay.constData(), 1);
        else
            unsetenv("DISPLAY");
    }
}

} // namespace quavelin::test
