/*
 * Packs dropped items into one ZIP, or unpacks an archive into a folder next to it. Both methods
 * settle the name first and then give produce() two callables: one that yields the target path,
 * and one that writes to the staging path it is handed. The work step returns nothing on success,
 * and cancelled() or fail() otherwise, so a cancel stays distinct from an error.
 */
#include "shelf/KivDropProcessor.h"

#include "media/ArchiveTools.h"
#include "media/FileType.h"
#include "shelf/KivDropProcessorSupport.h"

#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace quavelin {

using namespace processing;

KivDropResult KivDropProcessor::zip(const QList<QUrl>& items, const KivDropProgress& progress, const CancelToken& cancel)
{
    if (items.isEmpty())
        return fail(QStringLiteral("The ZIP couldn't be made."));
    // One item names the archive after itself, several count themselves.
    const QString name = items.size() == 1 ? FileType::deletingExtension(QFileInfo(path(items.first())).fileName())
                                           : QStringLiteral("KivDrop ") + QString::number(items.size()) + QStringLiteral(" items");
    // The ZIP goes into the first item's folder, wherever the other items lie.
    const QUrl beside = QUrl::fromLocalFile(QFileInfo(path(items.first())).absolutePath() + QLatin1Char('/') + name);

    QList<ArchiveTools::ZipItem> members;
    QSet<QString> taken;
    for (const QUrl& item : items) {
        const QString source = QFileInfo(path(item)).absoluteFilePath();
        QString inside = QFileInfo(source).fileName();
        // Two items of the same name from different folders both go in.
        if (taken.contains(inside))
            inside = QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper() + QLatin1Char('-') + inside;
        // The name as stored is remembered, so a third "a.txt" is also caught: the first stays
        // "a.txt", and each later one gets four hex digits and a dash in front.
        taken.insert(inside);
        members << ArchiveTools::ZipItem{source, inside};
    }

    const auto target = [&] { return path(outputURL(beside, QString(), QStringLiteral("zip"))); };
    return produce(
        target, StagedOutput::Type::file,
        [&](const QString& out) -> Step {
            const auto written = ArchiveTools::writeZip(out, name, members, progress, cancel);
            if (written)
                return {};
            // Only a plain failure carries its own detail to the user; other codes get the general
            // message.
            switch (written.error().code) {
            case MediaError::Code::cancelled: return cancelled();
            case MediaError::Code::failed: return fail(written.error().detail);
            default: return fail(QStringLiteral("The ZIP couldn't be made."));
            }
        },
        cancel);
}

KivDropResult KivDropProcessor::extractArchive(const QUrl& archive, const KivDropProgress& progress, const CancelToken& cancel)
{
    const QFileInfo info(path(archive));
    // backup.tar.gz and backup.tgz both unpack into "backup".
    const QString withoutExtension = FileType::deletingExtension(info.fileName());
    QString base = withoutExtension;
    base.remove(QStringLiteral(".tar"));
    // A file whose name comes down to ".tar" would leave nothing, so the name before the removal
    // is used, and "Archive" when that is empty too.
    if (base.isEmpty())
        base = withoutExtension.isEmpty() ? QStringLiteral("Archive") : withoutExtension;
    const QString folder = info.absolutePath();
    const auto name = [&] { return freeName(folder, base); };
    return produce(
        name, StagedOutput::Type::folder,
        [&](const QString& staged) -> Step {
            // The extractor gets the longer name: "backup.tar" for backup.tar.gz, where the folder
            // is named from "backup".
            const auto done = ArchiveTools::extract(info.absoluteFilePath(), staged, withoutExtension, progress, cancel);
            if (done)
                return {};
            if (done.error().code == MediaError::Code::cancelled)
                return cancelled();
            return fail(QStringLiteral("This archive couldn't be extracted."));
        },
        cancel);
}

} // namespace quavelin
