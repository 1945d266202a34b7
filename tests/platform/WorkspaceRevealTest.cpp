#include "platform/Workspace.h"
#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

// Stands in for the desktop's file manager on the test bus.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

template <class F>
bool waitFor(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

TEST(WorkspaceReveal, theFileManagerShowsTheFilesOrTheirFoldersOpen)
{
    test::PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no private D-Bus daemon could be started";
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-caller"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-file-manager"));
    ASSERT_TRUE(caller.isConnected());
    ASSERT_TRUE(service.isConnected());

    // The fallback opens folders through the workspace itself; watch them there.
    struct Probe final : LinuxWorkspace {
        using LinuxWorkspace::LinuxWorkspace;
        bool open(const QUrl& url) override
        {
            opened << url;
            return true;
        }
        QList<QUrl> opened;
    };
    Probe workspace(caller);
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/out/Client logo.png"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/out/second.pdf"));
    const QUrl c = QUrl::fromLocalFile(QStringLiteral("/tmp/other/third.txt"));

    // Nobody owns the file manager's name: each folder opens once.
    workspace.reveal({a, b, c, QUrl(QStringLiteral("https://example.com/x.png"))});
    ASSERT_TRUE(waitFor([&] { return workspace.opened.size() == 2; }));
    EXPECT_EQ(workspace.opened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/out"), QUrl::fromLocalFile("/tmp/other")}));

    FileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    workspace.reveal({a, b});
    ASSERT_TRUE(waitFor([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown.first(), (QStringList{"file:///tmp/out/Client%20logo.png", "file:///tmp/out/second.pdf"}));
    EXPECT_EQ(workspace.opened.size(), 2); // nothing more opened

    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-caller"));
    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-file-manager"));
}

#include "WorkspaceRevealTest.moc"
