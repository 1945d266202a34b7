/*
 * Sends the local files to the file manager in one asynchronous D-Bus call and opens their folders
 * instead when the bus is down or the call fails. The URIs and folders are gathered first and
 * captured by value, because the reply arrives after ask has returned. On the early exits `done`
 * runs before ask returns, otherwise from the watcher.
 */
#include "platform/FileManager1.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quavelin::FileManager1 {

void ask(const QDBusConnection& bus, const QString& method, const QList<QUrl>& files,
         std::function<bool(const QUrl& folder)> openFolder, std::function<void(bool shown)> done)
{
    QStringList uris;
    QList<QUrl> folders;
    QSet<QString> seen;
    for (const QUrl& url : files) {
        if (!url.isLocalFile())
            continue;
        uris << url.toString(QUrl::FullyEncoded);
        // cleanPath drops a trailing slash, so "/a/b/" yields the parent "/a" and not "/a/b"
        // itself.
        const QString folder = QFileInfo(QDir::cleanPath(url.toLocalFile())).path();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << QUrl::fromLocalFile(folder);
        }
    }
    auto report = [done](bool shown) {
        if (done)
            done(shown);
    };
    if (uris.isEmpty()) {
        report(false);
        return;
    }
    auto openFolders = [folders, openFolder, report] {
        bool any = false;
        // The call stands left of ||, so the remaining folders still open after one has succeeded.
        for (const QUrl& f : folders)
            any = openFolder(f) || any;
        report(any);
    };
    if (!bus.isConnected()) {
        openFolders();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << uris << QString();
    // No reply within 5000 ms counts as an error and leads to the folders.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolders, report](QDBusPendingCallWatcher* w) {
        if (w->isError())
            openFolders();
        else
            report(true);
        w->deleteLater();
    });
}

} // namespace quavelin::FileManager1
