/*
 * Checks the Secret Service keychain against a real GNOME Keyring on a private D-Bus session, and
 * once more with no usable bus. The helper class starts both daemons in a temporary folder and
 * points this process at the new bus through `DBUS_SESSION_BUS_ADDRESS`. The test makes the
 * keychain only after that, and skips itself when the daemons can't be brought up. The address is
 * shared by the whole process, so the helper's destructor switches it to a disabled one.
 */
#include "ArchiveFixtures.h"

#include "platform/Keychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// A private session bus with a GNOME Keyring of its own, unlocked, in a temporary home.
class PrivateKeyring {
public:
    // Brings up the bus, then the keyring on it, then waits for the service name to appear. The
    // first step that fails puts its reason in `failure` and returns, and running() reads that
    // string.
    PrivateKeyring()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/dbus-daemon")) || !QFile::exists(QStringLiteral("/usr/bin/gnome-keyring-daemon"))) {
            failure = QStringLiteral("dbus-daemon or gnome-keyring-daemon is not installed");
            return;
        }
        const QString root = dir.path();
        QDir().mkpath(root + QStringLiteral("/bus"));
        QDir().mkpath(root + QStringLiteral("/services"));
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkdir(root + QStringLiteral("/runtime"));
        // A runtime directory has to belong to the user alone, so group and others get no access.
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = root + QStringLiteral("/bus.conf");
        writeBytes(config, QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1/bus</listen><auth>EXTERNAL</auth>"
            "<servicedir>%1/services</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n").arg(root).toUtf8());
        QProcess bus;
        // With `--fork` the started process exits once the daemon is in the background, so
        // waitForFinished() means the bus is up. The daemon is then no child of this QProcess,
        // which is why its process ID is printed and kept.
        bus.start(QStringLiteral("/usr/bin/dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--fork"),
                                                           QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        if (!bus.waitForFinished(10000)) {
            failure = QStringLiteral("dbus-daemon did not start");
            return;
        }
        // Standard output carries the address on the first line and the process ID on the second,
        // so fewer than two lines means there is no bus to use.
        const QStringList lines = QString::fromUtf8(bus.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() < 2) {
            failure = QStringLiteral("dbus-daemon printed no address");
            return;
        }
        address = lines[0].trimmed();
        busPid = lines[1].trimmed().toLongLong();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        keyring.setProcessEnvironment(env);
        keyring.start(QStringLiteral("/usr/bin/gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!keyring.waitForStarted(10000)) {
            failure = QStringLiteral("gnome-keyring-daemon did not start");
            return;
        }
        // The empty login password, which creates and unlocks the login keyring.
        keyring.write("\n");
        keyring.waitForBytesWritten(5000);
        // Ends standard input, where `--unlock` reads the password from.
        keyring.closeWriteChannel();

        QDBusConnection probe = QDBusConnection::connectToBus(address, QStringLiteral("keyring-probe"));
        QElapsedTimer clock;
        clock.start();
        // A started daemon has not necessarily claimed its name yet, so this polls every 50 ms for
        // up to 10 seconds. The interface is asked only when the probe is connected.
        while (clock.elapsed() < 10000 && !(probe.isConnected() && probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))))
            QThread::msleep(50);
        // The loop also ends by running out of time, so the result is asked for once more.
        const bool up = probe.isConnected() && probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        QDBusConnection::disconnectFromBus(QStringLiteral("keyring-probe"));
        if (!up) {
            failure = QStringLiteral("the keyring never appeared on the bus: ") + QString::fromUtf8(keyring.readAllStandardError());
            return;
        }
        // Reached only when the service answers, so a failed set-up leaves the environment as it
        // was until the destructor runs.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    // Stops the keyring before the bus it talks to. The temporary folder outlives both steps,
    // because members are destroyed after this body.
    ~PrivateKeyring()
    {
        if (keyring.state() != QProcess::NotRunning) {
            keyring.terminate();
            keyring.waitForFinished(5000);
        }
        // The ID stays 0 when no bus was started, and kill() with 0 would signal the test's own
        // process group.
        if (busPid > 0)
            ::kill(pid_t(busPid), SIGTERM);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    bool running() const { return failure.isEmpty(); }

    QTemporaryDir dir;
    QString failure;
    QString address;
    qint64 busPid = 0;
    QProcess keyring;
};

} // namespace

TEST(SecretServiceKeychain, storesReadsReplacesAndDeletesPasswords)
{
    PrivateKeyring keyring;
    if (!keyring.running())
        GTEST_SKIP() << "no private Secret Service: " << keyring.failure.toStdString();
    SecretServiceKeychain keychain;
    const QString service = QStringLiteral("Quavelin KivArchive");
    const QString account = QStringLiteral("default archive password");
    EXPECT_FALSE(keychain.readPassword(service, account).has_value());
    // The umlaut and the check mark show that text outside ASCII survives the round trip.
    ASSERT_TRUE(keychain.storePassword(service, account, QStringLiteral("label"), QStringLiteral("pässwörd ✓")));
    EXPECT_EQ(keychain.readPassword(service, account), QStringLiteral("pässwörd ✓"));
    EXPECT_FALSE(keychain.readPassword(service, QStringLiteral("someone else")).has_value());
    // Same service and account as before, so this replaces the password, and the next read has to
    // give `second`.
    ASSERT_TRUE(keychain.storePassword(service, account, QStringLiteral("label"), QStringLiteral("second")));
    EXPECT_EQ(keychain.readPassword(service, account), QStringLiteral("second"));
    EXPECT_TRUE(keychain.deletePassword(service, account));
    EXPECT_FALSE(keychain.readPassword(service, account).has_value());
}

TEST(SecretServiceKeychain, answersQuietlyWithoutASecretService)
{
    // Set here as well, so the test doesn't depend on another one having run first. Reading must
    // then give no value and storing must give false.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    SecretServiceKeychain keychain;
    EXPECT_FALSE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).has_value());
    EXPECT_FALSE(keychain.storePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("l"), QStringLiteral("p")));
}
