#include "app/LaunchMigrations.h"
#include "app/QuavelinAppDelegate.h"
#include "app/QuavelinLaunchRequest.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quavelin;
    Q_INIT_RESOURCE(app);

    // Settings migrations run before any component reads its settings.
    PreviewSettingsMigration::run();
    PreventSleepDefaultOff::run();

    QApplication app(argc, argv);

    // One application per user: a later launch (a file manager's "Open with",
    // xdg-open of a quavelin-archive URL, a Services request) hands what it
    // asks to the running one and ends.
    const QuavelinLaunchRequest request = QuavelinLaunchRequest::parse(QApplication::arguments().mid(1), QDir::currentPath());
    const QString socketPath = SingleInstance::defaultSocketPath();
    if (auto reply = SingleInstance::handOff(socketPath, request.toArguments())) {
        if (!reply->isEmpty())
            std::fprintf(stderr, "%s\n", reply->toUtf8().constData());
        return reply->isEmpty() ? 0 : 1;
    }

    QApplication::setApplicationName(QStringLiteral("Quavelin"));
    QApplication::setOrganizationName(QStringLiteral("Glimmerfold"));
    QApplication::setDesktopFileName(QStringLiteral("quavelin"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(QFont(QStringLiteral("Inter")));

    // SIGTERM and SIGINT quit in order, like any other quit.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char c;
            [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
            QCoreApplication::quit();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }

    auto* delegate = new QuavelinAppDelegate();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate, [delegate] {
        delegate->applicationWillTerminate();
        UserDefaults::standard().synchronize();
    });
    SingleInstance instance(socketPath);
    instance.onRequest = [delegate](const QStringList& arguments) {
        // Senders resolve their paths before they send, so no folder is needed here.
        return delegate->handleLaunchRequest(QuavelinLaunchRequest::parse(arguments, QDir::rootPath()));
    };
    if (!instance.listen())
        std::fprintf(stderr, "quavelin: another instance is starting; later launches may not reach this one\n");
    QTimer::singleShot(0, delegate, [delegate, request] {
        delegate->applicationDidFinishLaunching();
        if (!request.isEmpty())
            delegate->handleLaunchRequest(request);
    });
    const int status = QApplication::exec();
    delete delegate;
    // Platform services hold Qt objects; they go while Qt still runs.
    Platform::current().reset();
    X11Connection::releaseShared();
    return status;
}
