// A real shelf on the display whose corner, chosen through the corners
// setting, has the given action; the given files are its items. It reports
// what the user would see on standard output, one line each:
//   square <x> <y> <w> <h>      the shelf's square, in root-window pixels
//   stack <x> <y> <w> <h>       its preview stack, where items are dragged from
//   progress <title>            the progress toast came up
//   result <kind>|<title>|<detail>
//   button <name> <x> <y>       the centre of a toast button, in root-window pixels
//   items <count>|<message>     the shelf's items or flash line changed
// It quits when its standard input closes, or after a minute.

#include "platform/Platform.h"
#include "platform/X11Connection.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropShelfView.h"
#include "ui/KivDropActionToast.h"
#include "ui/views/KivToastRootView.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

using namespace quavelin;

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString rectText(const QRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto action = KivDropAction::fromRawValue(args.value(1));
    if (!action) {
        say(QStringLiteral("usage: kivdrop_actions_demo <corner action> <corner 0-3> <file>..."));
        return 2;
    }
    KivDropAction::setCorner(args.value(2).toInt(), *action);

    QList<KivDropItem> items;
    for (const QString& path : args.mid(3))
        items << KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(path)});
    auto* controller = new KivDropController();
    KivDropShelf* shelf = controller->show(std::nullopt, items, std::nullopt, false);
    if (!shelf)
        return 3;

    KivDropActionToast& toast = KivDropActionToast::shared();
    bool progressSeen = false;
    std::optional<KivDropActionToast::Shown> reported;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (toast.isShowingProgress() && !progressSeen) {
            progressSeen = true;
            say(QStringLiteral("progress ") + toast.progressModel().title());
        }
        const auto shown = toast.lastShown();
        if (!shown || shown == reported || shown->kind == QLatin1String("progress") || !toast.isPresenting())
            return;
        // The result card replaces the progress card after a short fade.
        KivToastRootView* root = toast.currentRoot();
        if (!root || !root->isVisible() || root->objectName() != QLatin1String("KivDropResultToastRoot"))
            return;
        reported = shown;
        say(QStringLiteral("result %1|%2|%3").arg(shown->kind, shown->title, shown->detail));
        for (const QString& name : {QStringLiteral("Undo"), QStringLiteral("Show in Finder"), QStringLiteral("Receipt")}) {
            const QRectF r = root->controlRect(name);
            if (r.isEmpty())
                continue;
            const QPoint p = root->mapToGlobal(r.center().toPoint());
            say(QStringLiteral("button %1 %2 %3").arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(p.x()).arg(p.y()));
        }
    });
    watch.start(20);
    QString last;
    QObject::connect(shelf, &KivDropShelf::changed, [shelf, &last] {
        const QString now = QString::number(shelf->items().size()) + QLatin1Char('|') + shelf->message().value_or(QString());
        if (now != last) {
            last = now;
            say(QStringLiteral("items ") + now);
        }
    });
    QTimer::singleShot(800, [shelf] {
        auto* view = shelf->window()->findChild<KivDropShelfView*>();
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        say(QStringLiteral("square ") + rectText(view->squareRect().toAlignedRect().translated(origin)));
        say(QStringLiteral("stack ") + rectText(view->stackRect().toAlignedRect().translated(origin)));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    const int status = app.exec();
    // As the application does: services holding Qt and X objects go while both still run.
    delete controller;
    KivDropActionToast::resetShared();
    Platform::current().reset();
    X11Connection::releaseShared();
    return status;
}
