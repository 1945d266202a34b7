/*
 * Moves a batch of files to new names on disk, then points the shelf's items at wherever each file
 * ended up. Both phases of a rename record those places in one map keyed by item id, and the shelf
 * gets that map in a single call at the end. When a move fails, files go back through one helper,
 * which also notes those that could not return. Undo sends earlier results through the same two
 * phases, letting each file succeed or fail alone.
 */
#include "shelf/KivDropRenamer.h"

#include "platform/FileMoves.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropShelf.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

namespace quavelin {

namespace {

struct Staged {
    QUuid id;
    QString old;
    QString temp;
    QString target;
};

// Keeps the current name at the end so the file can still be recognised: a.jpg becomes the prefix,
// eight characters of a fresh UUID, a dash and a.jpg. The random part keeps repeated runs in one
// folder apart.
QString temporaryName(const QString& current)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    return QString::fromLatin1(KivDropRenamer::temporaryPrefix) + uuid + QLatin1Char('-') + current;
}

bool move(const QString& from, const QString& to) { return FileMoves::move(from, to).has_value(); }

// Where each item's file now is, applied to the shelf once at the end.
using Moves = QHash<QUuid, QUrl>;

// Puts a staged file back under its old name; when that fails the item
// follows the file to where it is.
void giveBack(const Staged& s, const QString& from, Moves& moves, QList<KivDropRenamer::Stranded>& stranded)
{
    if (move(from, s.old)) {
        moves.insert(s.id, QUrl::fromLocalFile(s.old));
        return;
    }
    moves.insert(s.id, QUrl::fromLocalFile(from));
    stranded << KivDropRenamer::Stranded{s.id, QUrl::fromLocalFile(s.old), QUrl::fromLocalFile(from)};
}

} // namespace

KivDropRenamer::Outcome KivDropRenamer::rename(const QList<Request>& requests, KivDropShelf& shelf, Mode mode)
{
    Outcome outcome;
    Moves moves;
    const bool atomic = mode == Mode::allOrNothing;

    // Phase 1: every file leaves its name.
    QList<Staged> staged;
    // Emptying all the old names first lets files trade them: with a.txt going to b.txt and b.txt
    // to a.txt, neither target is still taken in phase 2.
    for (const Request& r : requests) {
        const QString old = kivDropFilePath(r.url);
        const QFileInfo info(old);
        const QString folder = info.absolutePath();
        const QString temp = folder + QLatin1Char('/') + temporaryName(info.fileName());
        if (!move(old, temp)) {
            if (atomic) {
                outcome.rolledBack = true;
                outcome.failedName = info.fileName();
                // `staged` holds just the files moved before this one, so the failing file, which
                // never left its name, is not touched.
                for (const Staged& s : std::as_const(staged))
                    giveBack(s, s.temp, moves, outcome.stranded);
                shelf.replaceFiles(moves);
                return outcome;
            }
            // Without an entry in `moves` the item keeps its URL, which is still right.
            continue;
        }
        staged << Staged{r.id, old, temp, folder + QLatin1Char('/') + r.name};
    }

    // Phase 2: every file takes its new name, never over another file.
    for (qsizetype i = 0; i < staged.size(); ++i) {
        const Staged& s = staged[i];
        if (move(s.temp, s.target)) {
            outcome.renamed << Result{s.id, QUrl::fromLocalFile(s.old), QUrl::fromLocalFile(s.target)};
            moves.insert(s.id, QUrl::fromLocalFile(s.target));
            continue;
        }
        if (!atomic) {
            giveBack(s, s.temp, moves, outcome.stranded);
            continue;
        }
        // One file could not take its name: the whole batch goes back.
        outcome.rolledBack = true;
        outcome.failedName = QFileInfo(s.old).fileName();
        // Files before `i` already sit at their targets, while `i` and later ones still have
        // temporary names. If the second of three fails, file 0 returns from its target and files
        // 1 and 2 from their temporary names.
        for (qsizetype k = 0; k < i; ++k)
            giveBack(staged[k], staged[k].target, moves, outcome.stranded);
        for (qsizetype k = i; k < staged.size(); ++k)
            giveBack(staged[k], staged[k].temp, moves, outcome.stranded);
        outcome.renamed.clear();
        break;
    }

    shelf.replaceFiles(moves);
    return outcome;
}

QString KivDropRenamer::strandedLine(const QList<Stranded>& stranded)
{
    if (stranded.isEmpty())
        return {};
    const Stranded& first = stranded.first();
    QString line = QFileInfo(kivDropFilePath(first.wanted)).fileName() + QStringLiteral(" couldn't get its name back and is now called ")
        + QFileInfo(kivDropFilePath(first.at)).fileName() + QLatin1Char('.');
    if (stranded.size() > 1)
        line += QStringLiteral(" So are %1 more.").arg(stranded.size() - 1);
    return line;
}

void KivDropRenamer::undo(const QList<Result>& results, QPointer<KivDropShelf> shelf)
{
    if (!shelf)
        return;
    QList<Request> back;
    for (const Result& r : results)
        back << Request{r.id, r.now, QFileInfo(kivDropFilePath(r.old)).fileName()};
    // One old name that has been taken since must not hold back the rest.
    const Outcome outcome = rename(back, *shelf, Mode::eachOnItsOwn);
    QString line = outcome.renamed.size() == results.size()
        ? QStringLiteral("Old names are back.")
        : QStringLiteral("Put back %1 of %2 names.").arg(outcome.renamed.size()).arg(results.size());
    if (!outcome.stranded.isEmpty())
        line += QLatin1Char(' ') + strandedLine(outcome.stranded);
    shelf->flash(line, outcome.stranded.isEmpty() ? 3.5 : 7.0);
}

} // namespace quavelin
