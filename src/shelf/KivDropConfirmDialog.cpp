/*
 * Asks one question at a time in a frameless panel that stays on top and is built afresh for each
 * request. Showing stores the request and the panel together. Either button takes the request out,
 * closes the panel and only then runs the matching callback.
 */
#include "shelf/KivDropConfirmDialog.h"

#include "platform/DragWatcher.h"
#include "platform/Screens.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropPlacement.h"
#include "shelf/KivDropShelf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quavelin {

KivDropConfirmDialog& KivDropConfirmDialog::shared()
{
    static KivDropConfirmDialog* instance = new KivDropConfirmDialog();
    return *instance;
}

void KivDropConfirmDialog::closePanel()
{
    // This can run inside a button's own click, so the panel is hidden now and deleted once
    // control is back in the event loop. Clearing the pointer at once leaves room for the next
    // panel.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel.clear();
    }
}

void KivDropConfirmDialog::show(Request request)
{
    // A question still open is replaced without running its onCancel or its action.
    closePanel();
    m_request = std::move(request);

    auto* w = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("KivDropConfirmPanel"));
    w->setStyleSheet(QStringLiteral("QWidget#KivDropConfirmPanel{background:#222222;border-radius:18px;}"
                                    "QLabel{color:white;} QPushButton{color:white;background:#2F2F2F;border-radius:12px;padding:8px 16px;}"));
    auto* layout = new QVBoxLayout(w);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(m_request->title.toHtmlEscaped()), w);
    auto* message = new QLabel(m_request->message, w);
    message->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    auto* cancelButton = new QPushButton(m_request->cancelTitle, w);
    cancelButton->setToolTip(m_request->cancelHelp);
    auto* confirmButton = new QPushButton(m_request->confirmTitle, w);
    confirmButton->setToolTip(m_request->confirmHelp);
    row->addStretch();
    row->addWidget(cancelButton);
    row->addWidget(confirmButton);
    layout->addLayout(row);
    connect(cancelButton, &QPushButton::clicked, this, &KivDropConfirmDialog::cancel);
    connect(confirmButton, &QPushButton::clicked, this, &KivDropConfirmDialog::confirm);

    // Centred on the shelf's screen, else the pointer's, else the main one.
    Screens& screens = Screens::shared();
    std::optional<ScreenInfo> screen;
    if (m_request->near && m_request->near->window())
        screen = KivDropPlacement::screenContaining(m_request->near->window()->frame().center(), screens.screens());
    if (!screen)
        screen = screens.screenContaining(DragWatcher::shared().pointerLocation());
    if (!screen)
        screen = screens.mainScreen();
    // On a visible area of 1920 by 1080 at 0,0 the centre is 960,540, so the panel starts at
    // 684,410. With no screen at all it starts at 0,0.
    const QSizeF size(552, 260);
    const QRectF visible = screen ? screen->visibleFrame : QRectF(QPointF(0, 0), size);
    const QRectF frame(visible.center() - QPointF(size.width() / 2, size.height() / 2), size);
    w->setGeometry(screens.geometry().toQt(frame).toRect());
    m_panel = w;
    w->show();
    w->raise();
    w->activateWindow();
}

void KivDropConfirmDialog::confirm()
{
    // The request leaves the member before the callback runs, so a callback may show a follow-up
    // question without having it wiped. The reset is needed because a moved-from optional still
    // counts as filled.
    auto request = std::move(m_request);
    m_request.reset();
    closePanel();
    if (request && request->action)
        request->action();
}

void KivDropConfirmDialog::cancel()
{
    auto request = std::move(m_request);
    m_request.reset();
    closePanel();
    if (request && request->onCancel)
        request->onCancel();
}

} // namespace quavelin
