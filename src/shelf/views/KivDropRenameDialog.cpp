/*
 * Opens one rename panel at a time and takes it down again. show() closes the previous panel,
 * builds a new one with the view as its child, places it on a screen and gives it the keyboard.
 * The view ends the dialog through the callback it is given, which leads back to close().
 */
#include "shelf/views/KivDropRenameDialog.h"

#include "platform/AppPresence.h"
#include "platform/Screens.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropPlacement.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropRenameView.h"

namespace quavelin {

KivDropRenameDialog& KivDropRenameDialog::shared()
{
    static KivDropRenameDialog* dialog = new KivDropRenameDialog();
    return *dialog;
}

KivDropPanel* KivDropRenameDialog::panel() const { return m_panel; }
KivDropRenameView* KivDropRenameDialog::view() const { return m_view; }

void KivDropRenameDialog::show(KivDropShelf& shelf, const QList<QUuid>& ids)
{
    close();
    auto* panel = new KivDropPanel(&shelf);
    panel->setObjectName(QStringLiteral("KivDropRenamePanel"));
    QPointer<KivDropRenameDialog> self(this);
    auto* view = new KivDropRenameView(&shelf, ids, [self] {
        if (self)
            self->close();
    }, panel);
    view->move(0, 0);

    // The screen of the shelf's window, else the main one.
    Screens& screens = Screens::shared();
    std::optional<ScreenInfo> screen;
    if (shelf.window())
        screen = KivDropPlacement::screenContaining(shelf.window()->frame().center(), screens.screens());
    if (!screen)
        screen = screens.mainScreen();
    QPointF origin(0, 0);
    if (screen)
        origin = QPointF(screen->visibleFrame.center().x() - 280, screen->visibleFrame.center().y() - 300);
    // The offsets above are half of this 560 x 600 size and must change with it.
    panel->setFrame(QRectF(origin, QSizeF(560, 600)));

    m_panel = panel;
    m_view = view;
    panel->orderFront();
    // Typing the name needs the keyboard.
    panel->makeKey();
    AppPresence::shared().activate(panel);
}

void KivDropRenameDialog::close()
{
    if (m_panel) {
        m_panel->orderOut();
        // Deletion is deferred because close() can be reached from the view's own button and key
        // handlers, which still have to return.
        m_panel->deleteLater();
    }
    m_panel.clear();
    m_view.clear();
}

} // namespace quavelin
