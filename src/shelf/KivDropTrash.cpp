/*
 * Moves a shelf's files to the Trash on a worker thread, then updates the shelf and shows the
 * outcome from the main queue. What is needed from the shelf is read first; the file work then
 * splits into moved pairs and failure lines, and report turns both into a toast. When something
 * moved, the toast's undo closure carries the pairs to putBack, which reverses the moves and puts
 * the restored files on a shelf again. The shelf and the controller travel as QPointers and are
 * tested before use, as either may be destroyed meanwhile.
 */
#include "shelf/KivDropTrash.h"

#include "platform/FileManager.h"
#include "platform/MainQueue.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShelf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <thread>

namespace quavelin {

namespace {

// Each URL of a batch ends up in exactly one of these lists, in input order.
struct Run {
    QList<KivDropTrash::Pair> moved;
    QStringList failures;
};

Run trashAll(const QList<QUrl>& urls)
{
    Run run;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        const auto trashed = FileManager::shared().trash(path);
        // A failure is kept as "name: reason" and the loop goes on. report cuts the name off again
        // at ": ", so both places must use the same separator.
        if (trashed)
            run.moved << KivDropTrash::Pair{url, QUrl::fromLocalFile(*trashed)};
        else
            run.failures << QFileInfo(path).fileName() + QStringLiteral(": ") + trashed.error();
    }
    return run;
}

} // namespace

void KivDropTrash::moveToTrash(KivDropShelf& shelf, const QList<QUrl>& urls)
{
    if (urls.isEmpty()) {
        shelf.flash(QStringLiteral("Move to Trash works with files."));
        return;
    }
    // Stays empty when the shelf has no window; report hands it to the toast as it is.
    std::optional<QPointF> point;
    if (shelf.window())
        point = shelf.window()->frame().center();
    // Which items hold the files, taken before anything moves.
    QHash<QString, QUuid> origins;
    // Both sides go through kivDropFilePath before they are compared, and the first matching item
    // wins. A URL that no item holds is still trashed; it just removes nothing from the shelf. The
    // key is the URL's string, the same form the lookup after the run uses.
    for (const QUrl& url : urls) {
        const QString path = kivDropFilePath(url);
        for (const KivDropItem& item : shelf.items()) {
            if (auto f = item.fileURL(); f && kivDropFilePath(*f) == path) {
                origins.insert(url.toString(), item.id);
                break;
            }
        }
    }
    const QPointer<KivDropShelf> weak(&shelf);
    const QPointer<KivDropController> controller(shelf.controller());
    // Everything is captured by value, because the detached thread outlives this call and the
    // caller's list.
    std::thread([urls, origins, weak, controller, point] {
        const Run run = trashAll(urls);
        MainQueue::shared().post([run, origins, weak, controller, point] {
            // With the shelf gone the files are in the Trash all the same, so only the removal is
            // skipped and the toast still appears.
            if (weak) {
                QSet<QUuid> gone;
                // Only moved files are looked up, so the item of a file that failed stays on the
                // shelf.
                for (const Pair& p : run.moved)
                    if (auto it = origins.find(p.original.toString()); it != origins.end())
                        gone.insert(*it);
                weak->remove(gone, true);
            }
            KivToastResult toast = report(run.moved, run.failures, point);
            if (!run.moved.isEmpty()) {
                const QList<Pair> pairs = run.moved;
                toast.undo = [pairs, weak, controller] { putBack(pairs, weak, controller); };
            }
            KivDropActionToast::shared().show(toast);
        });
    }).detach();
}

KivToastResult KivDropTrash::report(const QList<Pair>& moved, const QStringList& failures, std::optional<QPointF> point)
{
    QStringList movedNames, failedNames;
    for (const Pair& p : moved)
        movedNames << QFileInfo(p.original.toLocalFile()).fileName();
    // "notes.txt: Permission denied" gives "notes.txt"; a line without the separator is kept
    // whole.
    for (const QString& line : failures) {
        const qsizetype cut = line.indexOf(QStringLiteral(": "));
        failedNames << (cut < 0 ? line : line.left(cut));
    }
    KivToastResult t;
    t.screenPoint = point;
    t.duration = 3.0;
    t.kind = KivToastKind::shelves;
    KivDropOutcome outcome;
    outcome.failed = failedNames;
    outcome.failedWord = QStringLiteral("couldn't be moved");
    // One moved file is enough for a success: with 3 moved and 1 failed the title is "Moved to the
    // Trash", and the failed name still reaches the toast through the outcome.
    if (moved.isEmpty()) {
        t.success = false;
        t.title = QStringLiteral("Nothing was moved to the Trash");
        t.icon = QStringLiteral("trash.slash.fill");
        t.undoHelp = QStringLiteral("Undo this.");
    } else {
        // One file reads "Put Back returns it to where it was", two read "Put Back returns them to
        // where they were".
        const bool one = moved.size() == 1;
        const QString it = one ? QStringLiteral("it") : QStringLiteral("them");
        const QString was = one ? QStringLiteral("it was") : QStringLiteral("they were");
        t.success = true;
        t.title = QStringLiteral("Moved to the Trash");
        t.detail = QStringLiteral("Put Back returns ") + it + QStringLiteral(" to where ") + was;
        t.icon = QStringLiteral("trash.fill");
        t.undoTitle = QStringLiteral("Put Back");
        t.undoIcon = QStringLiteral("arrow.uturn.backward");
        t.undoHelp = QStringLiteral("Take ") + it + QStringLiteral(" out of the Trash and back to where ") + was + QStringLiteral(", and onto the shelf.");
        outcome.done = movedNames;
        outcome.doneWord = one ? QStringLiteral("is in the Trash") : QStringLiteral("are in the Trash");
    }
    t.outcome = outcome;
    return t;
}

void KivDropTrash::putBack(const QList<Pair>& pairs, QPointer<KivDropShelf> shelf, QPointer<KivDropController> controller)
{
    QList<QUrl> restored;
    // A pair that cannot be put back is left out of the restored list, and the others still go
    // ahead.
    for (const Pair& p : pairs) {
        // Never over what is there now: the move itself refuses to replace.
        if (FileManager::shared().putBack(p.trashed.toLocalFile(), p.original.toLocalFile()))
            restored << p.original;
    }
    KivDropShelf* target = nullptr;
    // A shelf object that has lost its window counts as closed, so the files go to a new shelf.
    if (shelf && shelf->window()) {
        target = shelf;
        for (const QUrl& u : restored)
            target->add(KivDropItem::File{u});
    } else {
        // Falls back to the shared controller when the shelf's own one is gone.
        KivDropController& owner = controller ? *controller : KivDropController::shared();
        QList<KivDropItem> items;
        // Folders are kept with a trailing slash, as the shelf adds them.
        for (const QUrl& u : restored)
            items << KivDropItem::make(KivDropItem::File{kivDropStandardizedFileURL(u)});
        target = owner.show(std::nullopt, items, std::nullopt, false);
    }
    // The files are already back at this point; without a shelf there is only no place for the
    // message.
    if (!target)
        return;
    // Two restored out of three pairs reads "Put back 2 of 3."
    if (restored.size() == pairs.size())
        target->flash(QStringLiteral("Put back."));
    else
        target->flash(QStringLiteral("Put back %1 of %2.").arg(restored.size()).arg(pairs.size()));
}

} // namespace quavelin
