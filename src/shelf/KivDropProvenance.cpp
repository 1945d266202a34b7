/*
 * Finds items whose files have equal contents. Files are grouped by size first, so that only those
 * sharing a size are read and hashed, and each group is then split by digest.
 */
#include "shelf/KivDropProvenance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace quavelin {

namespace {
// Reads in pieces of 1 MiB, so a large file is never held whole. An empty result means the file
// couldn't be read; an empty file still has a 32-byte digest.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!f.atEnd()) {
        const QByteArray piece = f.read(1 << 20);
        if (piece.isEmpty() && f.error() != QFileDevice::NoError)
            return {};
        hash.addData(piece);
    }
    return hash.result();
}
} // namespace

QSet<QUuid> KivDropProvenance::duplicates(const QList<KivDropItem>& items)
{
    QHash<qint64, QList<std::pair<QUuid, QString>>> bySize;
    for (const KivDropItem& item : items) {
        const auto url = item.fileURL();
        if (!url || !url->isLocalFile())
            continue;
        const QFileInfo info(url->toLocalFile());
        // isFile() and size() follow links, so a link would otherwise match its own target.
        if (!info.isFile() || info.isSymLink())
            continue;
        bySize[info.size()].append({item.id, info.absoluteFilePath()});
    }
    QSet<QUuid> out;
    for (const auto& group : std::as_const(bySize)) {
        if (group.size() < 2)
            continue;
        QHash<QByteArray, QList<QUuid>> byDigest;
        for (const auto& [id, path] : group) {
            const QByteArray d = digest(path);
            if (!d.isEmpty())
                byDigest[d].append(id);
        }
        for (const QList<QUuid>& ids : std::as_const(byDigest))
            if (ids.size() > 1)
                for (const QUuid& id : ids)
                    out.insert(id);
    }
    return out;
}

} // namespace quavelin
