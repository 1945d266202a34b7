#include "app/KivDropArchiveBridge.h"

#include "archive/KivArchiveCenter.h"
#include "archive/KivArchiveOptions.h"
#include "archive/KivArchivePasswords.h"
#include "archive/KivArchiver.h"
#include "archive/views/KivDropArchiveDialog.h"
#include "platform/MainQueue.h"
#include "shelf/KivDropArchiveRunners.h"
#include "shelf/KivDropShelf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <thread>

namespace quavelin {

namespace {

using Passwords = QHash<QString, QString>;

QStringList pathsOf(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& u : urls)
        paths << QDir::cleanPath(u.toLocalFile());
    return paths;
}

void runExtractJob(KivDropShelf& shelf, const QList<QUrl>& archives, const Passwords& passwords)
{
    const KivArchiveExtractOptions options = KivArchiveExtractOptions::current();
    KivDropJobStory story(QString::fromUtf8(KivDropArchiveRunners::extractHeading), &KivDropArchiveRunners::extractSentence);
    shelf.runJob(KivDropJobRequest{
        QString::fromUtf8(KivDropArchiveRunners::extractTitle), story, archives,
        [passwords, options](const QUrl& archive, const KivDropProgress&, const CancelToken& cancel) -> KivDropResult {
            const QString path = QDir::cleanPath(archive.toLocalFile());
            std::optional<QString> password;
            if (passwords.contains(path))
                password = passwords.value(path);
            const auto done = KivArchiver::extractOnWorker(path, password, options, cancel);
            if (done)
                return KivDropItem::File{QUrl::fromLocalFile(*done)};
            if (done.error().isCancelled())
                return std::unexpected(KivDropActionError::cancelled());
            return std::unexpected(KivDropActionError::failed(done.error().description()));
        },
        {}, {}});
}

// Asks for the password of each locked archive in turn, the default password first.
void obtainPasswords(QPointer<KivDropShelf> shelf, QList<QUrl> archives, QStringList locked, Passwords passwords)
{
    if (!shelf)
        return;
    if (locked.isEmpty()) {
        runExtractJob(*shelf, archives, passwords);
        return;
    }
    const QString next = locked.takeFirst();
    if (auto stored = KivArchivePasswords::forOpening()) {
        passwords.insert(next, *stored);
        obtainPasswords(shelf, archives, locked, passwords);
        return;
    }
    KivDropArchiveDialog::shared().askPassword(next, int(locked.size()) + 1, [=](const QString& typed) mutable {
        passwords.insert(next, typed);
        obtainPasswords(shelf, archives, locked, passwords);
    });
}

void extract(KivDropShelf& shelf, const QList<QUrl>& archives)
{
    const QPointer<KivDropShelf> weak(&shelf);
    const QStringList paths = pathsOf(archives);
    // Looking inside archives reads them: off the main thread.
    std::thread([weak, archives, paths] {
        QStringList locked;
        for (const QString& p : paths)
            if (KivArchiver::needsPassword(p))
                locked << p;
        MainQueue::shared().post([weak, archives, locked] { obtainPasswords(weak, archives, locked, {}); });
    }).detach();
}

void quick(KivDropShelf&, KivDropArchiveRunners::Format format, const QList<QUrl>& files)
{
    const QStringList paths = pathsOf(files);
    // One item names the archive after itself without its last extension (".profile" keeps its name).
    const auto base = [](const QString& fileName) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        return dot > 0 ? fileName.left(dot) : fileName;
    };
    const QString name = paths.size() == 1 ? base(QFileInfo(paths.first()).fileName())
                                           : QStringLiteral("Archive of %1 items").arg(paths.size());
    KivArchiveOptions options = KivArchiveOptions::remembered(name);
    const KivArchiveFormat wanted = format == KivDropArchiveRunners::Format::zip ? KivArchiveFormat::zip : KivArchiveFormat::sevenZip;
    if (!KivArchiveFormats::unavailableReason(wanted))
        options.format = wanted;
    if (auto password = KivArchivePasswords::forNewArchives(); password && KivArchiveFormats::supportsPassword(options.format))
        options.password = *password;
    KivArchiveCenter::shared().compress(files, options);
}

} // namespace

void KivDropArchiveBridge::install() { KivDropArchiveRunners::install(&extract, &quick); }

} // namespace quavelin
