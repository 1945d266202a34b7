/*
 * Builds a fresh panel around whatever view it is handed, keeps it centred while its size changes,
 * and takes it down again. The archive dialog and the password prompt both go through present,
 * which first closes what was up. A repeating timer compares the panel's size hint with the last
 * placed size and centres it again on a change. The accepting callbacks close the panel before
 * they queue the job or hand on the password.
 */
#include "archive/views/KivDropArchiveDialog.h"

#include "archive/KivArchiveCenter.h"
#include "archive/views/KivArchiveDialogView.h"
#include "platform/AppPresence.h"
#include "platform/Screens.h"

#include <QUrl>
#include <QVBoxLayout>

namespace quavelin {

KivDropArchiveDialog& KivDropArchiveDialog::shared()
{
    static KivDropArchiveDialog* dialog = new KivDropArchiveDialog();
    return *dialog;
}

void KivDropArchiveDialog::present(QWidget* view)
{
    close();
    auto* panel = new KivDropPanel(nullptr);
    panel->setObjectName(QStringLiteral("KivArchivePanel"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(view);
    m_panel = panel;
    m_lastSize = QSize();
    placePanel();
    m_resizer = MainQueue::shared().every(0.05, this, [this] {
        if (m_panel && m_panel->sizeHint() != m_lastSize)
            placePanel();
    });
    panel->orderFront();
    // Typing a password or a name needs the keyboard, so this panel takes it.
    panel->makeKey();
    AppPresence::shared().activate(panel);
}

void KivDropArchiveDialog::placePanel()
{
    if (!m_panel)
        return;
    const QSize size = m_panel->sizeHint();
    m_lastSize = size;
    Screens& screens = Screens::shared();
    const auto screen = screens.mainScreen();
    const QRectF visible = screen ? screen->visibleFrame : QRectF(0, 0, size.width(), size.height());
    // A 400 by 300 panel on a visible area of 1440 by 900 that starts at 0,0 lands at 520,300.
    m_panel->setFrame(QRectF(visible.center().x() - size.width() / 2.0, visible.center().y() - size.height() / 2.0, size.width(),
                             size.height()));
}

void KivDropArchiveDialog::close()
{
    m_resizer.cancel();
    if (m_panel) {
        m_panel->orderOut();
        // Deletion waits for the event loop, because close is also called from callbacks of the
        // view inside this panel.
        m_panel->deleteLater();
    }
    m_panel.clear();
    m_model.reset();
}

void KivDropArchiveDialog::presentArchiveDialog(const QStringList& files, bool startLocked)
{
    auto model = std::make_unique<KivArchiveDialogModel>(files, startLocked, false);
    auto* view = new KivArchiveDialogView(
        model.get(), [this] { close(); },
        [this, files](const KivArchiveOptions& options) {
            close();
            options.remember();
            QList<QUrl> urls;
            for (const QString& f : files)
                urls << QUrl::fromLocalFile(f);
            KivArchiveCenter::shared().compress(urls, options);
        });
    present(view);
    // Stored only after present, whose close call resets m_model and would destroy the new model
    // while the view points to it.
    m_model = std::move(model);
}

void KivDropArchiveDialog::askPassword(const QString& archive, int count, std::function<void(const QString&)> onOpen)
{
    auto* view = new KivArchivePasswordView(
        archive, count, [this] { close(); },
        [this, onOpen](const QString& password) {
            close();
            if (onOpen)
                onOpen(password);
        });
    present(view);
}

} // namespace quavelin
