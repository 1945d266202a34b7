/*
 * Connects shelves to the archive engine by registering one function that unpacks archives and one
 * that makes quick archives. Unpacking asks the engine which archives are locked, collects their
 * passwords and then starts one shelf job for the whole list. Passwords are keyed by path, so each
 * step has to clean paths in the same way for the lookup to match. The shelf may go away during
 * the waits, so it is held by a weak pointer until the job starts.
 */
#include "app/KivDropArchiveBridge.h"

#include "archive/KivArchiveCenter.h"
#include "archive/KivArchiveOptions.h"
#include "archive/KivArchivePasswords.h"
#include "archive/KivArchiver.h"
#include "archive/views/KivDropArchiveDialog.h"
#include "shelf/KivDropArchiveRunners.h"
#include "shelf/KivDropShelf.h"

#include <QDir>
#include <QHash>
#include <QPointer>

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
    // Read once and copied into the job, so a change of settings midway does not affect its
    // remaining archives.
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
            // Kept apart from failures, so that the shelf can tell a stopped job from a broken
            // archive.
            if (done.error().isCancelled())
                return std::unexpected(KivDropActionError::cancelled());
            return std::unexpected(KivDropActionError::failed(done.error().description()));
        },
        {}, {}});
}

// Asks for the password of each locked archive in turn, the default password first.
void obtainPasswords(QPointer<KivDropShelf> shelf, QList<QUrl> archives, QStringList locked, Passwords passwords)
{
    // The shelf may have been closed while the engine or the user was busy.
    if (!shelf)
        return;
    if (locked.isEmpty()) {
        runExtractJob(*shelf, archives, passwords);
        return;
    }
    // The default password, when one is kept, goes to every locked archive: read once.
    if (auto stored = KivArchivePasswords::forOpening()) {
        for (const QString& archive : std::as_const(locked))
            passwords.insert(archive, *stored);
        runExtractJob(*shelf, archives, passwords);
        return;
    }
    const QString next = locked.takeFirst();
    // The count includes the archive just taken off, so three locked ones show 3, 2, 1. The lambda
    // owns copies of the lists and calls back in with one archive fewer, until none is left and
    // the job starts.
    KivDropArchiveDialog::shared().askPassword(next, int(locked.size()) + 1, [=](const QString& typed) mutable {
        passwords.insert(next, typed);
        obtainPasswords(shelf, archives, locked, passwords);
    });
}

void extract(KivDropShelf& shelf, const QList<QUrl>& archives)
{
    const QPointer<KivDropShelf> weak(&shelf);
    const QStringList paths = pathsOf(archives);
    // Looking inside archives reads them: the engine does it off the main thread.
    KivArchiveCenter::Engine::live().lockedAmong(
        paths, [weak, archives](QStringList locked) { obtainPasswords(weak, archives, std::move(locked), {}); });
}

void quick(KivDropShelf&, KivDropArchiveRunners::Format format, const QList<QUrl>& files)
{
    // Any format other than zip becomes 7z here, so a new shelf format needs its own case.
    KivArchiveCenter::shared().compressQuickly(
        files, format == KivDropArchiveRunners::Format::zip ? KivArchiveFormat::zip : KivArchiveFormat::sevenZip);
}

} // namespace

void KivDropArchiveBridge::install() { KivDropArchiveRunners::install(&extract, &quick); }

} // namespace quavelin
