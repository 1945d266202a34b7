/*
 * Finds the application in front by joining the active window from WindowServer with process
 * details from /proc, and opens or reveals files through external programs. Reveal requests go to
 * FileManager1 over D-Bus, with open() as the fallback for folders. Failures show up as empty
 * fields, no value or false.
 */
#include "platform/Workspace.h"

#include "platform/FileManager1.h"
#include "platform/Platform.h"
#include "platform/WindowServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace quavelin {

Workspace& Workspace::shared() { return Platform::current().service<Workspace>(); }

std::unique_ptr<Workspace> Workspace::makeDefault() { return std::make_unique<LinuxWorkspace>(); }

qint64 Workspace::currentProcessId() const { return QCoreApplication::applicationPid(); }

// The window class wins over the process name: comm "editor\n" is trimmed to "editor", then a
// class "Editor" replaces it. With pid 0 the /proc lookup is skipped and only the class is filled
// in.
RunningApplication LinuxWorkspace::describeProcess(qint64 pid, const QString& windowClass)
{
    RunningApplication app;
    app.pid = pid;
    app.bundleIdentifier = windowClass;
    if (pid > 0) {
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        app.executable = QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget();
        QFile comm(proc + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            app.name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    if (!windowClass.isEmpty())
        app.name = windowClass;
    return app;
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication()
{
    WindowServer& ws = WindowServer::shared();
    auto active = ws.activeWindow();
    if (!active)
        return std::nullopt;
    // activeWindow() gives only an id, so the list supplies the pid and class; an active window
    // missing from the list yields no application.
    for (const WindowInfo& w : ws.windows()) {
        if (w.id == *active)
            return describeProcess(w.pid, w.appClass);
    }
    return std::nullopt;
}

LinuxWorkspace::LinuxWorkspace(std::optional<QDBusConnection> bus) : m_bus(std::move(bus)) {}

void LinuxWorkspace::reveal(const QList<QUrl>& files)
{
    // The callback may run after this workspace is destroyed; the guarded pointer then turns it
    // into a false result.
    const QPointer<LinuxWorkspace> self(this);
    FileManager1::ask(m_bus.value_or(QDBusConnection::sessionBus()), QStringLiteral("ShowItems"), files,
                      [self](const QUrl& folder) { return self && self->open(folder); });
}

bool LinuxWorkspace::open(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString opener = QStringLiteral("/usr/bin/xdg-open");
    if (!QFileInfo(opener).isExecutable())
        return false;
    return QProcess::startDetached(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}

} // namespace quavelin
