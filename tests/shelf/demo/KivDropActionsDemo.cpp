// Opens a real shelf on the display with the given files and runs a corner's
// action on the first of them, as a drop on that corner does. It reports what
// the user would see on standard output, one line each:
//   ready                       the shelf is on screen
//   progress <title>            the progress toast came up
//   result <kind>|<title>|<detail>
//   button <name> <x> <y>       the centre of a toast button, in root-window pixels
//   items <count>|<message>     the shelf's items or flash line changed
// It quits when its standard input closes, or after a minute.

#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/X11Connection.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropShelf.h"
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        say(QStringLiteral("usage: kivdrop_actions_demo <corner action> <corner 0-3> <file>..."));
        return 2;
    }
    const auto action = KivDropAction::fromRawValue(args[1]);
    if (!action)
        return 2;
    // The corner is chosen through the corners setting, as the settings page does.
    const int corner = args[2].toInt();
    KivDropAction::setCorner(corner, *action);
    const KivDropAction chosen = KivDropAction::currentCorners().at(corner);

    QList<KivDropItem> items;
    for (const QString& path : args.mid(3))
        items << KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(path)});
    auto* controller = new KivDropController();
    KivDropShelf* shelf = controller->show(std::nullopt, items, std::nullopt, false);
    if (!shelf)
        return 3;

    KivDropActionToast& toast = KivDropActionToast::shared();
    std::optional<KivDropActionToast::Shown> reported;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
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
    watch.start(50);
    QObject::connect(shelf, &KivDropShelf::changed, [shelf] {
        static QString last;
        const QString now = QString::number(shelf->items().size()) + QLatin1Char('|') + shelf->message().value_or(QString());
        if (now != last) {
            last = now;
            say(QStringLiteral("items ") + now);
        }
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);

    // Once the shelf is on screen, its corner takes the first file.
    MainQueue::shared().after(0.5, [&] {
        say(QStringLiteral("ready"));
        shelf->perform(chosen, {KivDropItem::File{QUrl::fromLocalFile(args[3])}});
        if (toast.isShowingProgress())
            say(QStringLiteral("progress ") + toast.progressModel().title());
    });
    const int status = app.exec();
    // As the application does: services holding Qt and X objects go while both still run.
    delete controller;
    KivDropActionToast::resetShared();
    Platform::current().reset();
    X11Connection::releaseShared();
    return status;
}
