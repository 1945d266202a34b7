#include "platform/Workspace.h"

#include "platform/Platform.h"
#include "platform/WindowServer.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quavelin {

Workspace& Workspace::shared() { return Platform::current().service<Workspace>(); }

std::unique_ptr<Workspace> Workspace::makeDefault() { return std::make_unique<LinuxWorkspace>(); }

qint64 Workspace::currentProcessId() const { return QCoreApplication::applicationPid(); }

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
    for (const WindowInfo& w : ws.windows()) {
        if (w.id == *active)
            return describeProcess(w.pid, w.appClass);
    }
    return std::nullopt;
}

LinuxWorkspace::LinuxWorkspace(std::optional<QDBusConnection> bus) : m_bus(std::move(bus)) {}

void LinuxWorkspace::reveal(const QList<QUrl>& files)
{
    QStringList uris;
    QList<QUrl> folders;
    QSet<QString> seen;
    for (const QUrl& url : files) {
        if (!url.isLocalFile())
            continue;
        uris << url.toString(QUrl::FullyEncoded);
        const QString folder = QFileInfo(QDir::cleanPath(url.toLocalFile())).path();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << QUrl::fromLocalFile(folder);
        }
    }
    if (uris.isEmpty())
        return;
    auto openFolders = [this, folders] {
        for (const QUrl& f : folders)
            open(f);
    };
    const QDBusConnection bus = m_bus.value_or(QDBusConnection::sessionBus());
    if (!bus.isConnected()) {
        openFolders();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [openFolders](QDBusPendingCallWatcher* w) {
        if (w->isError())
            openFolders();
        w->deleteLater();
    });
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
