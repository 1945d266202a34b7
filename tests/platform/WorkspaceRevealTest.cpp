#include "platform/Workspace.h"
#include "support/FileManagerStandIn.h"
#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace quavelin;


TEST(WorkspaceReveal, theFileManagerShowsTheFilesOrTheirFoldersOpen)
{
    test::PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no private D-Bus daemon could be started";
    // Two separate connections make the caller and the file manager distinct clients of the
    // private bus.
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-caller"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-file-manager"));
    ASSERT_TRUE(caller.isConnected());
    ASSERT_TRUE(service.isConnected());

    // The fallback opens folders through the workspace itself; watch them there.
    struct Probe final : LinuxWorkspace {
        using LinuxWorkspace::LinuxWorkspace;
        // Records the address instead of opening it, so no real program starts.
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
    ASSERT_TRUE(test::waitForEvents([&] { return workspace.opened.size() == 2; }));
    EXPECT_EQ(workspace.opened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/out"), QUrl::fromLocalFile("/tmp/other")}));

    test::FileManagerStandIn manager;
    // The object goes up before the name is claimed, so a caller that finds the name also finds
    // the object.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    workspace.reveal({a, b});
    ASSERT_TRUE(test::waitForEvents([&] { return !manager.shown.isEmpty(); }));
    // The file manager gets both files in one call, as URIs with the space encoded as %20.
    EXPECT_EQ(manager.shown.first(), (QStringList{"file:///tmp/out/Client%20logo.png", "file:///tmp/out/second.pdf"}));
    EXPECT_EQ(workspace.opened.size(), 2); // nothing more opened

    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-caller"));
    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-file-manager"));
}

