#pragma once

#include "ui/KivDropActionToast.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quavelin {

class KivDropController;
class KivDropShelf;

// Moving shelf files to the Trash, and Put Back.
struct KivDropTrash {
    // Where a file was, and where it is in the Trash.
    struct Pair {
        QUrl original;
        QUrl trashed;
        bool operator==(const Pair&) const = default;
    };

    // Trashes the files off the main thread, takes their items off the
    // shelf and shows the toast whose Put Back returns them.
    static void moveToTrash(KivDropShelf& shelf, const QList<QUrl>& urls);

    // The toast of a trash run: Put Back when anything moved.
    static KivToastResult report(const QList<Pair>& moved, const QStringList& failures, std::optional<QPointF> point);

    // Returns the files to where they were (never over a file that is there
    // now) and onto the shelf, or onto a new shelf when that one has closed.
    static void putBack(const QList<Pair>& pairs, QPointer<KivDropShelf> shelf, QPointer<KivDropController> controller);
};

} // namespace quavelin
