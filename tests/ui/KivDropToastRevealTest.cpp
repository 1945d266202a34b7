#include "KivToastTestFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// Stands in for the desktop's file manager on the test bus.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Collects the URIs of all calls, so an unexpected second call would show up in the
    // comparison.
    QStringList shown;

public slots:
    // The slot's name and its two parameters form the D-Bus signature, so the second one must stay
    // although it is ignored.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// A private session bus that activates nothing.
class TestBus {
public:
    bool start()
    {
        const QString daemon = QStringLiteral("/usr/bin/dbus-daemon");
        if (!QFileInfo(daemon).isExecutable() || !m_dir.isValid())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The service directory stays empty, so the daemon has nothing to start for an unowned
        // name and the fallback can be tested.
        QDir().mkpath(m_dir.filePath(QStringLiteral("services")));
        f.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                               "<servicedir>%2</servicedir><policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                               "<allow own=\"*\"/></policy></busconfig>")
                    .arg(m_dir.path(), m_dir.filePath(QStringLiteral("services")))
                    .toUtf8());
        // Closing writes out the buffered text before the daemon reads the file.
        f.close();
        // Without forking the daemon stays this process's child, so the destructor can end it. It
        // prints its address to standard output, where it is read below.
        m_process.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
        if (!m_process.waitForStarted(5000))
            return false;
        // Waits up to 5 s for a complete line, so that half an address is never used. If none
        // comes, the address stays empty and start() returns false.
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && t.elapsed() < 5000)
            m_process.waitForReadyRead(100);
        address = QString::fromUtf8(m_process.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~TestBus()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString address;

private:
    // Declared before the process and so destroyed after it: the socket directory remains until
    // the daemon object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Runs the event loop while it waits, since the asynchronous replies and the service's slot both
// depend on it. After 5 s it gives the condition one last check.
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

class KivDropToastRevealTest : public KivToastTest {};

TEST_F(KivDropToastRevealTest, theFileManagerShowsTheFileOrItsFolderOpens)
{
    TestBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no private D-Bus daemon could be started";
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address, QStringLiteral("toast-caller"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("toast-file-manager"));
    ASSERT_TRUE(caller.isConnected());
    ASSERT_TRUE(service.isConnected());

    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/out/Client logo.png"));
    // Nobody owns the file manager's name yet: the folder opens.
    KivDropActionToast::revealInFileManager({file}, caller);
    ASSERT_TRUE(waitFor([&] { return !workspace->opened.isEmpty(); }));
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/out"))});

    FileManager manager;
    // The object is registered before the name, so it can answer as soon as callers see the
    // service.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // The web address must be dropped: the service receives just the local file, with the space
    // encoded as %20.
    KivDropActionToast::revealInFileManager({file, QUrl(QStringLiteral("https://example.com/a.png"))}, caller);
    ASSERT_TRUE(waitFor([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QStringLiteral("file:///tmp/out/Client%20logo.png")});
    // Still the one folder from the first call, so the fallback did not run as well.
    EXPECT_EQ(workspace->opened.size(), 1);

    // Qt keeps named connections until they are disconnected by name. This ends them while the
    // daemon is still running.
    QDBusConnection::disconnectFromBus(QStringLiteral("toast-caller"));
    QDBusConnection::disconnectFromBus(QStringLiteral("toast-file-manager"));
}

#include "KivDropToastRevealTest.moc"
