#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace quavelin {

// What the close toast needs of a shelf that has just closed.
struct KivDropClosedShelf {
    int itemCount = 0;
    double originX = 0; // where the shelf stood, bottom-left coordinates
    double originY = 0;
};

// The recurring shelf toasts with fixed wording and their own Undo, shown
// through the one presenter; it keeps no state of its own.
class KivDropCloseToast : public QObject {
    Q_OBJECT
public:
    static KivDropCloseToast& shared();

    // "Shelf closed", with "Reopen Shelf" running `reopen` (the controller's
    // restoreLastClosed). Shows even with the toast switches off.
    void show(const KivDropClosedShelf& shelf, std::function<void()> reopen);
    // A shelf result with a named undo, such as "Put Back" or "Restore Names".
    void showUndoable(const QString& title, const QString& detail, const QString& icon, const QString& undoTitle,
                      const QString& undoHelp, std::optional<QPointF> screenPoint, std::function<void()> undo);
    // Fades the toast out and tells the application at once that shelves changed.
    void dismiss();
    // Runs the pending undo, as pressing its button does.
    void performUndo();
    // The presenter is presenting and its panel exists.
    bool isShowingToast() const;

    static QString closedDetail(int itemCount);
};

// Toasts about the optional tools.
namespace KivToast {
// "<name> is on" or "<name> is off", under the tinkrels switch.
void tinkrel(const QString& name, bool on, const QString& icon);
} // namespace KivToast

} // namespace quavelin
