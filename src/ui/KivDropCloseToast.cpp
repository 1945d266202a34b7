/*
 * Fills in KivToastResult values for shelf events and tool switches and hands them to the shared
 * KivDropActionToast, which does the timing, drawing and undo. Nothing is stored here, so dismiss,
 * performUndo and isShowingToast act on whatever toast the presenter has at the moment, even one
 * put up by other code.
 */
#include "ui/KivDropCloseToast.h"

#include "platform/NotificationCenter.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivTheme.h"

namespace quavelin {

KivDropCloseToast& KivDropCloseToast::shared()
{
    static KivDropCloseToast* instance = new KivDropCloseToast();
    return *instance;
}

// The wording follows the count: 1 gives "1 item was on it", 3 gives "3 items were on it", and 0
// takes the plural too.
QString KivDropCloseToast::closedDetail(int n)
{
    return QString::number(n) + QStringLiteral(" item") + (n == 1 ? QStringLiteral(" was") : QStringLiteral("s were"))
        + QStringLiteral(" on it. Reopen Shelf brings it back where it was.");
}

void KivDropCloseToast::show(const KivDropClosedShelf& shelf, std::function<void()> reopen)
{
    KivToastResult toast;
    toast.success = true;
    toast.title = QStringLiteral("Shelf closed");
    toast.detail = closedDetail(shelf.itemCount);
    // A little inside the shelf's old place, so the toast shows on its screen.
    toast.screenPoint = QPointF(shelf.originX + 100, shelf.originY + 100);
    toast.icon = QStringLiteral("square.stack.3d.up.fill");
    // The undo is what carries this toast past the toast switches; with an empty reopen it would
    // depend on them like any other.
    toast.undo = std::move(reopen);
    toast.undoHelp = QStringLiteral("Bring the shelf back with all its items, where it was.");
    toast.undoTitle = QStringLiteral("Reopen Shelf");
    toast.undoIcon = QStringLiteral("arrow.uturn.backward");
    KivDropActionToast::shared().show(toast);
}

void KivDropCloseToast::showUndoable(const QString& title, const QString& detail, const QString& icon,
                                     const QString& undoTitle, const QString& undoHelp,
                                     std::optional<QPointF> screenPoint, std::function<void()> undo)
{
    KivToastResult toast;
    toast.success = true;
    toast.title = title;
    toast.detail = detail;
    toast.icon = icon;
    toast.undo = std::move(undo);
    toast.undoHelp = undoHelp;
    toast.undoTitle = undoTitle;
    toast.undoIcon = QStringLiteral("arrow.uturn.backward");
    toast.screenPoint = screenPoint;
    KivDropActionToast::shared().show(toast);
}

// Observers can hear the notification twice: at once from here, and again from the presenter when
// its fade-out is complete.
void KivDropCloseToast::dismiss()
{
    KivDropActionToast::shared().dismiss();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(KivDropActionToast::shelvesChangedNotification));
}

void KivDropCloseToast::performUndo() { KivDropActionToast::shared().performUndo(); }

bool KivDropCloseToast::isShowingToast() const { return KivDropActionToast::shared().isPresenting(); }

namespace KivToast {

void tinkrel(const QString& name, bool on, const QString& icon)
{
    KivToastResult toast;
    toast.success = true;
    toast.title = name + (on ? QStringLiteral(" is on") : QStringLiteral(" is off"));
    toast.detail = on ? QStringLiteral("You can turn it off any time on the Tinkrels page.")
                      : QStringLiteral("Its settings are saved for when you turn it back on.");
    // Gold also changes the feel: the presenter plays a tick for a successful gold toast and a
    // click for other successes.
    if (!on)
        toast.tint = KivTheme::gold;
    toast.icon = icon;
    // Set outright so that the tinkrels switch decides; otherwise the kind would follow from this
    // source file.
    toast.kind = KivToastKind::tinkrels;
    KivDropActionToast::shared().show(toast);
}

} // namespace KivToast

} // namespace quavelin
