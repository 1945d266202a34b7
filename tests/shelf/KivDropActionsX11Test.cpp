#include "media/MediaFixtures.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quavelin::test;

namespace {

// A real shelf in its own process on a display of the test's own, with a
// home of its own; the test reads what it reports and clicks like a user.
class KivDropActionsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        display = std::make_unique<VirtualDisplay>(VirtualDisplay::Options{1440, 900, true});
        if (!display->isRunning())
            GTEST_SKIP() << "no X server: " << display->failure().toStdString();
        if (!QFileInfo(QStringLiteral("/usr/bin/xdotool")).isExecutable())
            GTEST_SKIP() << "xdotool is not installed";
        QDir().mkpath(home.path() + QStringLiteral("/files"));
        QDir().mkpath(home.path() + QStringLiteral("/run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        if (demo.state() != QProcess::NotRunning) {
            demo.closeWriteChannel();
            if (!demo.waitForFinished(5000)) {
                demo.kill();
                demo.waitForFinished(2000);
            }
        }
        display.reset();
    }

    QString inFiles(const QString& name) const { return home.path() + QStringLiteral("/files/") + name; }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString h = home.path();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), h);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), h + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        demo.start(QStringLiteral(KIVDROP_ACTIONS_DEMO), arguments);
        ASSERT_TRUE(demo.waitForStarted(5000));
    }
    // The first reported line that starts with `prefix`, waiting at most `seconds`.
    std::optional<QString> waitFor(const QString& prefix, double seconds = 20)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            for (qsizetype i = seen; i < lines.size(); ++i)
                if (lines[i].startsWith(prefix)) {
                    seen = i + 1;
                    return lines[i];
                }
            if (t.elapsed() > seconds * 1000 || demo.state() == QProcess::NotRunning)
                return std::nullopt;
            demo.waitForReadyRead(100);
            while (demo.canReadLine())
                lines << QString::fromUtf8(demo.readLine()).trimmed();
        }
    }
    bool sawEarlier(const QString& prefix) const
    {
        return std::any_of(lines.begin(), lines.begin() + seen, [&](const QString& l) { return l.startsWith(prefix); });
    }
    // Moves the pointer onto a reported toast button and clicks it.
    void click(const QString& button)
    {
        QString found;
        for (const QString& l : std::as_const(lines))
            if (l.startsWith(QStringLiteral("button ") + button + QLatin1Char(' ')))
                found = l;
        ASSERT_FALSE(found.isEmpty()) << "no " << button.toStdString() << " button was reported";
        const QStringList parts = found.split(QLatin1Char(' '));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
        for (const QStringList& args : {QStringList{"mousemove", parts[2], parts[3]}, QStringList{"click", "1"}}) {
            QProcess xdotool;
            xdotool.setProcessEnvironment(env);
            xdotool.start(QStringLiteral("/usr/bin/xdotool"), args);
            ASSERT_TRUE(xdotool.waitForFinished(5000));
            // Lets the toast see the pointer arrive before the press.
            waitFor(QStringLiteral("\x01"), 0.3);
        }
    }
    void screenshot(const QString& name)
    {
        QProcess import;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
        import.setProcessEnvironment(env);
        import.start(QStringLiteral("/usr/bin/import"), {QStringLiteral("-window"), QStringLiteral("root"), home.path() + QLatin1Char('/') + name});
        import.waitForFinished(10000);
    }

    QTemporaryDir home;
    std::unique_ptr<VirtualDisplay> display;
    QProcess demo;
    QStringList lines;
    qsizetype seen = 0;
};

} // namespace

TEST_F(KivDropActionsX11Test, aPhotoOnAReduceSizeCornerGetsASmallerCopyThatUndoTakesAway)
{
    const QString photo = writeImage(inFiles(QStringLiteral("photo.jpg")), testPicture(2400, 1800, true), "JPEG", 95);
    start({QStringLiteral("compress"), QStringLiteral("3"), photo});

    ASSERT_TRUE(waitFor(QStringLiteral("progress Reducing size…")));
    const auto result = waitFor(QStringLiteral("result "));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->startsWith(QStringLiteral("result success|Size reduced|Made photo.jpg smaller, from "))) << result->toStdString();
    EXPECT_TRUE(result->endsWith(QStringLiteral(". photo-smaller.jpg is now on your shelf.")));
    ASSERT_TRUE(waitFor(QStringLiteral("button Undo ")));
    screenshot(QStringLiteral("reduced.png"));

    const QString smaller = inFiles(QStringLiteral("photo-smaller.jpg"));
    ASSERT_TRUE(QFileInfo::exists(smaller));
    EXPECT_LT(QFileInfo(smaller).size(), QFileInfo(photo).size());

    click(QStringLiteral("Undo"));
    ASSERT_TRUE(waitFor(QStringLiteral("items 1|Removed the new file."), 10));
    EXPECT_FALSE(QFileInfo::exists(smaller));
    EXPECT_TRUE(QFileInfo::exists(photo));
}

TEST_F(KivDropActionsX11Test, moveToTrashTakesTheItemOffTheShelfAndPutBackReturnsIt)
{
    const QString a = inFiles(QStringLiteral("a.txt"));
    const QString b = inFiles(QStringLiteral("b.txt"));
    for (const QString& p : {a, b}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    start({QStringLiteral("trash"), QStringLiteral("0"), a, b});

    ASSERT_TRUE(waitFor(QStringLiteral("ready")));
    ASSERT_TRUE(waitFor(QStringLiteral("items 1|")));
    EXPECT_FALSE(QFileInfo::exists(a));
    const QString trashed = home.path() + QStringLiteral("/.local/share/Trash/files/a.txt");
    EXPECT_TRUE(QFileInfo::exists(trashed));
    const auto result = waitFor(QStringLiteral("result "));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QStringLiteral("result success|Moved to the Trash|Put Back returns it to where it was"));
    ASSERT_TRUE(waitFor(QStringLiteral("button Undo ")));
    screenshot(QStringLiteral("trashed.png"));

    click(QStringLiteral("Undo"));
    ASSERT_TRUE(waitFor(QStringLiteral("items 2|Put back."), 10));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/Trash/info/a.txt.trashinfo")));
}
