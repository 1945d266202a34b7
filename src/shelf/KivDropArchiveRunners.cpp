/*
 * Keeps the two archive callbacks in one process-wide slot and routes shelf requests to them. An
 * extraction waits for the main queue and, with no callback installed, becomes a shelf job over
 * KivDropProcessor. A quick archive is handed over at once and has no fallback beyond a notice on
 * the shelf.
 */
#include "shelf/KivDropArchiveRunners.h"

#include "platform/MainQueue.h"
#include "shelf/KivDropProcessor.h"
#include "shelf/KivDropShelf.h"

#include <QPointer>

namespace quavelin {

namespace {

struct Installed {
    KivDropArchiveRunners::Extract extract;
    KivDropArchiveRunners::Quick quick;
};

Installed& installed()
{
    // Function-local, so it is built on first use whatever the order of static initialisation.
    static Installed runners;
    return runners;
}

} // namespace

void KivDropArchiveRunners::install(Extract extract, Quick quick)
{
    installed() = Installed{std::move(extract), std::move(quick)};
}

QString KivDropArchiveRunners::extractSentence(const QString& subject) { return QStringLiteral("Unpacked everything inside ") + subject; }

void KivDropArchiveRunners::runExtract(KivDropShelf& shelf, const QList<QUrl>& archives)
{
    // The pointer is tested inside the posted task, as the shelf may be destroyed before that turn
    // comes.
    const QPointer<KivDropShelf> weak(&shelf);
    MainQueue::shared().post([weak, archives] {
        if (!weak)
            return;
        // Looked up when the task runs, so a runner installed after the request still gets it.
        if (installed().extract) {
            installed().extract(*weak, archives);
            return;
        }
        KivDropJobStory story(QString::fromUtf8(extractHeading), &KivDropArchiveRunners::extractSentence);
        weak->runJob(KivDropJobRequest{QString::fromUtf8(extractTitle), story, archives,
                                       [](const QUrl& u, const KivDropProgress& p, const CancelToken& c) {
                                           return KivDropProcessor::extractArchive(u, p, c);
                                       },
                                       {}, {}});
    });
}

void KivDropArchiveRunners::quickArchive(KivDropShelf& shelf, Format format, const QList<KivDropItem::Content>& contents)
{
    const QList<QUrl> files = kivDropFileURLs(contents);
    if (files.isEmpty()) {
        shelf.flash(QStringLiteral("Archives work with files."), 3.5);
        return;
    }
    if (installed().quick)
        installed().quick(shelf, format, files);
    else
        shelf.flash(QStringLiteral("Archives aren't available right now."), 3.5);
}

} // namespace quavelin
