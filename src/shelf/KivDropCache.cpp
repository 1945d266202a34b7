#include "shelf/KivDropCache.h"

#include "platform/Paths.h"
#include "platform/ProcessInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quavelin {

namespace {
// A fixed name, whatever bundle identifier the running program has.
QString cacheRoot() { return QDir::cleanPath(Paths::cacheHome() + QLatin1Char('/') + QLatin1String(KivDropCache::relativePath)); }
} // namespace

QString KivDropCache::folder()
{
    const QString f = cacheRoot();
    QDir().mkpath(f);
    return f;
}

QUrl KivDropCache::newURL(const QString& name)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString sub = folder() + QLatin1Char('/') + uuid;
    QDir().mkpath(sub);
    // Only the last component of the name is used, so a name cannot climb out.
    QString leaf = QFileInfo(name).fileName();
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String(".."))
        leaf = QStringLiteral("Untitled");
    return QUrl::fromLocalFile(sub + QLatin1Char('/') + leaf);
}

void KivDropCache::cleanUp(const QList<KivDropItem>& keep)
{
    const QString root = cacheRoot();
    QDir dir(root);
    if (!dir.exists())
        return;
    // An item anywhere below the cache keeps the whole top-level entry it lives in.
    QSet<QString> kept;
    for (const KivDropItem& item : keep) {
        const auto* file = std::get_if<KivDropItem::File>(&item.content);
        if (!file || !file->url.isLocalFile())
            continue;
        const QString path = kivDropFilePath(file->url);
        if (!path.startsWith(root + QLatin1Char('/')))
            continue;
        const QString below = path.mid(root.size() + 1);
        kept.insert(root + QLatin1Char('/') + below.section(QLatin1Char('/'), 0, 0));
    }
    // What this run has written already belongs to a shelf of this run.
    const QDateTime started = ProcessInfo::startTime();
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        const QString path = QDir::cleanPath(e.absoluteFilePath());
        if (kept.contains(path))
            continue;
        if (e.lastModified().toUTC() >= started)
            continue;
        if (e.isDir() && !e.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}
} // namespace quavelin
