/*
 * Starts the built application on a virtual X display with a temporary home and watches it from
 * outside, as a separate X client and through the files it leaves behind. Each test creates the
 * display first, then the tray if it needs one, then the application, and finally a probe that
 * polls for windows. Input comes from command line tools pointed at the same display. Settings are
 * read after quitApp(), when the process has ended and can write no more.
 */
#include "X11Probe.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace quavelin::test;

namespace {

// Runs the real application on a private display with a private home.
class AppLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        runtime = home.path() + "/run";
        QDir().mkpath(runtime);
        // A runtime directory has to be accessible to its owner alone, which mkpath() does not
        // ensure.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Runs after a failed assertion as well, so neither process outlives its test.
    void TearDown() override
    {
        stop(app);
        stop(tray);
    }
    static void stop(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        // Asks first and kills after five seconds. A process that has already ended was dealt with
        // above, so this also suits tests that quit the application themselves.
        p.terminate();
        if (!p.waitForFinished(5000))
            p.kill();
        // After a kill this collects the process; after an orderly end it returns at once.
        p.waitForFinished(2000);
    }
    void startTray(VirtualDisplay& display)
    {
        tray.setProgram("/usr/bin/trayer");
        tray.setArguments({"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "28"});
        tray.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display.display()));
        tray.setProcessEnvironment(env);
        tray.start();
        // Owning this selection is how a tray announces itself on screen 0. Waiting for it ensures
        // that the application, started next, finds a tray. If the ten seconds run out nothing is
        // reported here, and the test fails later when it looks for the icon.
        X11Probe probe(display.display());
        QElapsedTimer t;
        t.start();
        while (!probe.selectionHasOwner("_NET_SYSTEM_TRAY_S0") && t.elapsed() < 10000)
            QThread::msleep(25);
    }
    void startApp(VirtualDisplay& display, const QStringList& extraEnv = {})
    {
        // The rest of the environment is inherited, but home and all the XDG directories point
        // into the temporary folder. Settings and logs therefore end up where file() looks for
        // them, and not in the account running the tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display.display()));
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_STATE_HOME", home.path() + "/.local/state");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        // Keeps the application off the session bus of the desktop that runs the tests.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        env.insert("QT_QPA_PLATFORM", "xcb");
        // Applied last, so an entry can override any value above. The split is at the first equals
        // sign: "A=b=c" sets A to "b=c".
        for (const QString& kv : extraEnv)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        app.setProcessEnvironment(env);
        app.setProgram(QStringLiteral(QUAVELIN_BINARY));
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start();
        ASSERT_TRUE(app.waitForStarted(5000));
    }
    // The width limit tells the panel from small windows that may share its name, such as a tray
    // icon.
    static bool isPanel(const X11Probe::Window& w) { return w.name == "Quavelin" && w.viewable && w.geometry.width() > 200; }
    QString file(const QString& relative) const
    {
        QFile f(home.path() + "/" + relative);
        // A missing file reads as empty text, so a check that something is absent also passes when
        // the file was never written.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Quits like the desktop does at logout, and expects an orderly exit.
    void quitApp()
    {
        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(10000)) << app.readAll().toStdString();
        // Dying from the signal itself would count as a crash exit, so this proves that the
        // application handles SIGTERM and leaves by its normal path.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }

    QTemporaryDir home;
    QString runtime;
    QProcess app;
    QProcess tray;
};

// Moves the real pointer and presses button 1 in one call, then waits for the tool to end, so the
// events have been sent when this returns.
void click(const VirtualDisplay& display, QPoint at)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display.display()));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("/usr/bin/xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    p.waitForFinished(5000);
}

} // namespace

TEST_F(AppLaunchTest, startsWithoutATrayOpensThePanelAndQuitsInOrder)
{
    VirtualDisplay display({1280, 800, true});
    // Without a working virtual display the test is skipped instead of failed.
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    startApp(display);
    X11Probe probe(display.display());
    auto panel = probe.waitFor(isPanel, 10);
    ASSERT_TRUE(panel.has_value()) << app.readAll().toStdString();
    // Centred and scaled to the 800 point high screen: 502 x 782.
    EXPECT_EQ(panel->geometry.size(), QSize(502, 782));
    // (1280 - 502) / 2 = 389 pixels on either side.
    EXPECT_EQ(panel->geometry.x(), (1280 - 502) / 2);

    EXPECT_TRUE(file(".local/state/Quavelin/Logs/Platform.log").contains("No system tray is running"));

    // The window manager's close hides the panel; the application stays.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display.display()));
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(env);
    // This asks the window manager to close the window, as its title bar button would; it does not
    // kill the client.
    wmctrl.start("/usr/bin/wmctrl", {"-c", "Quavelin"});
    wmctrl.waitForFinished(5000);
    // The window must still exist, only unmapped. A destroyed window would match nothing and fail
    // the wait.
    EXPECT_TRUE(probe.waitFor([](const X11Probe::Window& w) { return w.name == "Quavelin" && !w.viewable && w.geometry.width() > 200; }, 5));
    EXPECT_EQ(app.state(), QProcess::Running);
    // Hidden with nothing else on screen, the application leaves the taskbar.
    QElapsedTimer t;
    t.start();
    // The state can change a little after the window is unmapped, hence the polling.
    while (!probe.atomList(panel->id, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR") && t.elapsed() < 5000)
        QThread::msleep(25);
    EXPECT_TRUE(probe.atomList(panel->id, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    quitApp();
    const QString settings = file(".config/Glimmerfold/com.glimmerfold.quavelin.plist");
    EXPECT_TRUE(settings.contains("<key>quavelinMigratedFromPreviewID</key>"));
    EXPECT_TRUE(settings.contains("<key>quavelinPreventSleepDefaultOffV1</key>"));
    EXPECT_TRUE(settings.contains("<key>quavelinKivDropListDefaultMigrated</key>"));
    EXPECT_FALSE(settings.contains("<key>showInDock</key>")); // registered, never written
}

TEST_F(AppLaunchTest, trayIconTogglesThePanel)
{
    VirtualDisplay display({1280, 800, true});
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    startTray(display);
    startApp(display);
    X11Probe probe(display.display());
    ASSERT_TRUE(probe.waitFor(isPanel, 10).has_value());
    // The icon is recognised by class and size. The tray is 120 pixels wide and aligned right, so
    // its icons start at about x = 1160, well past the 600 asked for here.
    auto icon = probe.waitFor([](const X11Probe::Window& w) {
        return w.windowClass == "Quavelin" && w.viewable && w.geometry.width() <= 48 && w.geometry.height() <= 48 && w.geometry.x() > 600;
    }, 10);
    ASSERT_TRUE(icon.has_value()) << "no tray icon";
    // The panel is already open after the start, so the first click hides it and the second brings
    // it back.
    click(display, icon->geometry.center());
    EXPECT_TRUE(probe.waitFor([](const X11Probe::Window& w) { return w.name == "Quavelin" && !w.viewable && w.geometry.width() > 200; }, 5));
    click(display, icon->geometry.center());
    auto again = probe.waitFor(isPanel, 5);
    ASSERT_TRUE(again.has_value());
    // Opened from the tray it sits under the icon, 8 points from the right edge.
    EXPECT_EQ(again->geometry.right() + 1, 1280 - 8);
    quitApp();
}

TEST_F(AppLaunchTest, previewRunLeavesThePanelClosedAndWritesNoMigrationFlags)
{
    VirtualDisplay display({1280, 800, true});
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    // The tray is left out here too, so only the variable can account for the closed panel.
    startApp(display, {"QUAVELIN_PREVIEW_NOTHING=1"});
    X11Probe probe(display.display());
    // This wait is meant to run out: the panel must stay away for the full 1.5 seconds.
    EXPECT_FALSE(probe.waitFor(isPanel, 1.5).has_value());
    quitApp();
    EXPECT_FALSE(file(".config/Glimmerfold/com.glimmerfold.quavelin.plist").contains("quavelinMigratedFromPreviewID"));
}
