#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

namespace quavelin {

class KivDropShelf;

// Renames shelf files in two phases: every file first leaves its name for a
// temporary one, then takes its new name. No rename ever replaces a file.
struct KivDropRenamer {
    struct Request {
        QUuid id;
        QUrl url;
        QString name; // a single path component
    };
    struct Result {
        QUuid id;
        QUrl old;
        QUrl now;
        bool operator==(const Result&) const = default;
    };
    // A file that could not be given its old name back; its item points at it.
    struct Stranded {
        QUuid id;
        QUrl wanted;
        QUrl at;
        bool operator==(const Stranded&) const = default;
    };
    struct Outcome {
        QList<Result> renamed;
        QList<Stranded> stranded;
        // A rename failed, so the others were taken back.
        bool rolledBack = false;
        // The file whose rename failed.
        QString failedName;
    };
    enum class Mode {
        // The batch completes, or every file gets its old name back.
        allOrNothing,
        // Each file on its own: one that fails keeps its name (Undo).
        eachOnItsOwn,
    };

    static constexpr const char* temporaryPrefix = ".kivdrop-rename-";

    static Outcome rename(const QList<Request>& requests, KivDropShelf& shelf, Mode mode = Mode::allOrNothing);
    // Puts the old names back and says on the shelf how many came back.
    static void undo(const QList<Result>& results, QPointer<KivDropShelf> shelf);
    // A line for the shelf about files left under a temporary name; empty when there are none.
    static QString strandedLine(const QList<Stranded>& stranded);
};

} // namespace quavelin
