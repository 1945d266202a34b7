/*
 * Keeps a single top-level window and brings it to the front on each show call. It is built on the
 * first call and reused afterwards; window returns null until then.
 */
#include "diskmap/StorageMapWindowController.h"

#include "ui/KivTheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quavelin {

namespace {
QPointer<QWidget>& windowSlot()
{
    static QPointer<QWidget> w;
    return w;
}
} // namespace

QWidget* StorageMapWindowController::window() { return windowSlot(); }

void StorageMapWindowController::show()
{
    QPointer<QWidget>& w = windowSlot();
    // The pointer turns null if the widget is ever deleted, and the next call then builds a new
    // one.
    if (!w) {
        w = new QWidget(nullptr, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setWindowTitle(QStringLiteral("Advanced View"));
        w->resize(900, 640);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, KivTheme::bg0);
        pal.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(QStringLiteral("Advanced View"), w), 0, Qt::AlignCenter);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace quavelin
