#include "shelf/KivDropFinder.h"

#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quavelin {

namespace {
bool showItems(const QStringList& uris)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}
} // namespace

void KivDropFinder::reveal(const QList<QUrl>& urls, bool separately)
{
    QList<QStringList> batches;
    if (separately) {
        for (const QUrl& u : urls)
            batches << QStringList{u.toString(QUrl::FullyEncoded)};
    } else {
        QStringList all;
        for (const QUrl& u : urls)
            all << u.toString(QUrl::FullyEncoded);
        batches << all;
    }
    QSet<QString> opened;
    for (const QStringList& batch : std::as_const(batches)) {
        if (showItems(batch))
            continue;
        for (const QString& uri : batch) {
            const QString folder = QFileInfo(QDir::cleanPath(QUrl(uri).toLocalFile())).path();
            if (!opened.contains(folder)) {
                opened.insert(folder);
                Workspace::shared().open(QUrl::fromLocalFile(folder));
            }
        }
    }
}

} // namespace quavelin
