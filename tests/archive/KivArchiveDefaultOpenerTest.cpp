/*
 * Checks how the archive opener setting turns into per-type requests for a default application.
 * The fixture swaps in a fake that records what was asked and can refuse types or pretend that
 * applications are installed, so the desktop's real associations stay out of those tests. The
 * change answers through a callback, which the fixture turns into a plain return value by running
 * an event loop. The last test uses the xdg-mime implementation instead, against a throwaway home
 * folder.
 */
#include "support/TestHome.h"

#include "archive/KivArchiveCenter.h"
#include "platform/DefaultApplications.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/fakes/FakeDefaultApplications.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class DefaultOpener : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        apps = &Platform::current().installNew<DefaultApplications, FakeDefaultApplications>();
    }
    // Switches the opener and waits for its answer on the main queue.
    std::optional<bool> switchTo(bool on)
    {
        // Stays empty when no answer comes within ten seconds. An empty optional equals neither
        // true nor false, so a timeout fails both kinds of expectation.
        std::optional<bool> answer;
        QEventLoop loop;
        KivArchiveCenter::setDefaultOpener(on, [&](bool ok) {
            answer = ok;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // The callback has to arrive while this loop runs, because a quit() issued before exec()
        // has no effect and the wait would then last until the timer fires.
        loop.exec();
        return answer;
    }
    FakeDefaultApplications* apps = nullptr;
};

} // namespace

TEST_F(DefaultOpener, switchesAllEightArchiveTypesToThisApplication)
{
    EXPECT_FALSE(KivArchiveCenter::isDefaultOpener());
    EXPECT_EQ(switchTo(true), true);
    EXPECT_EQ(apps->requests, KivArchiveCenter::defaultTypes());
    EXPECT_EQ(apps->requests.size(), 8);
    for (const QString& type : KivArchiveCenter::defaultTypes())
        EXPECT_EQ(apps->defaults.value(type), QStringLiteral("quavelin.desktop"));
    EXPECT_TRUE(KivArchiveCenter::isDefaultOpener());
}

TEST_F(DefaultOpener, oneRefusedTypeFailsTheWholeChangeButKeepsTheOthers)
{
    // One refusal among eight types: all eight are still requested and seven defaults remain, so
    // the change neither stops at the refusal nor rolls back the others, yet the answer is false.
    apps->refused = {QStringLiteral("application/vnd.rar")};
    EXPECT_EQ(switchTo(true), false);
    EXPECT_EQ(apps->requests.size(), 8);
    EXPECT_EQ(apps->defaults.size(), 7);
}

TEST_F(DefaultOpener, switchingOffHandsTheTypesToTheDesktopsArchiveManager)
{
    // With no archive manager installed there is nothing to hand the types to, so switching off
    // fails before a single request is made.
    EXPECT_EQ(switchTo(false), false);
    EXPECT_TRUE(apps->requests.isEmpty());
    apps->installed = {QStringLiteral("org.kde.ark.desktop")};
    // Takes the types over first, so that the final isDefaultOpener() check shows a real change
    // back and not just the starting state.
    switchTo(true);
    EXPECT_EQ(switchTo(false), true);
    EXPECT_EQ(apps->defaults.value(QStringLiteral("application/zip")), QStringLiteral("org.kde.ark.desktop"));
    EXPECT_FALSE(KivArchiveCenter::isDefaultOpener());
}

TEST(XdgDefaultApplications, writesAndReadsTheUsersDefaultsWithXdgMime)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/xdg-mime")))
        GTEST_SKIP() << "xdg-mime is not installed";
    QTemporaryDir home;
    Paths::setHomeForTesting(home.path());
    Platform::current().reset();
    // The desktop only names applications whose desktop file is installed.
    QDir().mkpath(home.path() + QStringLiteral("/.local/share/applications"));
    QFile desktop(home.path() + QStringLiteral("/.local/share/applications/quavelin.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Quavelin\nExec=/bin/true %U\nMimeType=application/x-7z-compressed;\n");
    // Closing flushes the entry to disk, which must happen before xdg-mime, a separate process,
    // looks for it.
    desktop.close();
    XdgDefaultApplications apps;
    EXPECT_TRUE(apps.isInstalled(QStringLiteral("quavelin.desktop")));
    EXPECT_TRUE(apps.setDefault(QStringLiteral("quavelin.desktop"), QStringLiteral("application/x-7z-compressed")));
    EXPECT_EQ(apps.defaultFor(QStringLiteral("application/x-7z-compressed")), QStringLiteral("quavelin.desktop"));
    // Reads the file directly as well, which proves that the association landed in the temporary
    // home and not merely that setDefault() and defaultFor() agree with each other.
    QFile list(home.path() + QStringLiteral("/.config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("application/x-7z-compressed=quavelin.desktop"));
    EXPECT_FALSE(apps.isInstalled(QStringLiteral("no-such-app.desktop")));
    Paths::clearTestingOverrides();
    Platform::current().reset();
}
