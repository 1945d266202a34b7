#include "app/LaunchMigrations.h"
#include "app/QuavelinAppDelegate.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"
#include "ui/QuavelinBrand.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSocketNotifier>
#include <QSvgRenderer>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

std::optional<QImage> loadBrandLogo()
{
    QSvgRenderer svg(QStringLiteral(":/quavelin/GlimmerfoldLogo.svg"));
    if (!svg.isValid())
        return std::nullopt;
    QImage img(192, 192, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    return img;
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
    QApplication::setApplicationName(QStringLiteral("Quavelin"));
    QApplication::setOrganizationName(QStringLiteral("Glimmerfold"));
    QApplication::setDesktopFileName(QStringLiteral("quavelin"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    quavelinBrandLogo() = loadBrandLogo();
    {
        // Warms the font cache for the large header type.
        QFont heavy(QStringLiteral("Inter"), 24, QFont::Black);
        QFontMetrics(heavy).height();
    }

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
    QTimer::singleShot(0, delegate, [delegate] { delegate->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    delete delegate;
    // Platform services hold Qt objects; they go while Qt still runs.
    Platform::current().reset();
    X11Connection::releaseShared();
    return status;
}
