/*
 * Runs the shelf end to end and checks both what it reports and what happens on disk. The shelf
 * writes its reports as lines on standard output; waitFor gathers them and moves a cursor past
 * each match, so a test has to ask for reports in the order in which they arrive. The positions
 * for drags and clicks come from those same reports. Each test starts the shelf, reads where its
 * square is, drags a file onto a corner, waits for the result and the Undo button, then clicks
 * Undo and looks at the files again.
 */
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
// home of its own; the test drags onto its corners with xdotool, reads what
// it reports and clicks the toast like a user.
class KivDropActionsX11Test : public ::testing::Test {
protected:
    // A failed assertion or a skip here leaves out the test body, but TearDown still runs, so it
    // must cope with processes that were never started.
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
        // The XDG base directory rules ask for a runtime folder that its owner alone can enter,
        // and Qt complains about looser permissions.
        QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        // Both programs are clients of the display, so they are stopped before it is reset below;
        // otherwise they would lose their connection while still running.
        if (source.state() != QProcess::NotRunning) {
            source.terminate();
            if (!source.waitForFinished(3000))
                source.kill();
            source.waitForFinished(2000);
        }
        if (demo.state() != QProcess::NotRunning) {
            // The end of its standard input is the shelf's cue to quit. It is killed if it is
            // still there after five seconds, so a hanging shelf cannot block the run.
            demo.closeWriteChannel();
            if (!demo.waitForFinished(5000)) {
                demo.kill();
                demo.waitForFinished(2000);
            }
        }
        display.reset();
    }

    QString inFiles(const QString& name) const { return home.path() + QStringLiteral("/files/") + name; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString h = home.path();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
        // Keeps Qt on X11; in a Wayland session it could otherwise choose the user's real desktop
        // instead of the test display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), h);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/run"));
        // Setting HOME alone would not do, because XDG variables inherited from the user's session
        // take precedence over the defaults below HOME.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), h + QStringLiteral("/.local/state"));
        // An address that leads to no bus, so the programs cannot reach the session bus of the
        // user running the tests.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return env;
    }
    void start(const QStringList& arguments)
    {
        demo.setProcessEnvironment(environment());
        // Errors go straight to the test's output, which leaves standard output for the report
        // lines that waitFor reads.
        demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        demo.start(QStringLiteral(KIVDROP_ACTIONS_DEMO), arguments);
        // In a helper this assertion leaves start() but not the test. The tests notice through the
        // empty rectangle that reported() then returns.
        ASSERT_TRUE(demo.waitForStarted(5000));
    }
    // The first reported line that starts with `prefix`, waiting at most `seconds`.
    std::optional<QString> waitFor(const QString& prefix, double seconds = 20)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            // The search starts at the cursor, not at the beginning. Lines passed over on the way
            // to a match cannot be found by a later waitFor, only by sawEarlier. After a timeout
            // the cursor stays put, so nothing is lost.
            for (qsizetype i = seen; i < lines.size(); ++i)
                if (lines[i].startsWith(prefix)) {
                    seen = i + 1;
                    return lines[i];
                }
            // Checked after the scan, so a line already collected is found even when the time is
            // up or the shelf has ended.
            if (t.elapsed() > seconds * 1000 || demo.state() == QProcess::NotRunning)
                return std::nullopt;
            // Short waits let the loop look at the clock again. An unfinished line stays in the
            // process buffer until canReadLine sees its end.
            demo.waitForReadyRead(100);
            while (demo.canReadLine())
                lines << QString::fromUtf8(demo.readLine()).trimmed();
        }
    }
    bool sawEarlier(const QString& prefix) const
    {
        // Looks only at lines before the cursor; a line that has been read but not yet passed does
        // not count.
        return std::any_of(lines.begin(), lines.begin() + seen, [&](const QString& l) { return l.startsWith(prefix); });
    }
    // A window of the drag host that drags this file out.
    QRect startSource(const QString& file)
    {
        source.setProcessEnvironment(environment());
        source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        source.start(QStringLiteral(SHELF_DRAG_HOST), {QStringLiteral("source"), QStringLiteral("file"), file});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && source.state() != QProcess::NotRunning) {
            source.waitForReadyRead(100);
            while (source.canReadLine()) {
                const QStringList n = QString::fromUtf8(source.readLine()).trimmed().split(QLatin1Char(' '));
                // The second word marks the line that is wanted, followed by x, y, width and
                // height. value() gives an empty string for a shorter line, so other output is
                // skipped.
                if (n.value(1) == QLatin1String("window"))
                    return QRect(n[2].toInt(), n[3].toInt(), n[4].toInt(), n[5].toInt());
            }
        }
        // Reached on timeout or when the host ends early; the empty rectangle is what the caller
        // tests for.
        return {};
    }
    QRect reported(const QString& what)
    {
        // The added space makes the whole first word match, so "square" would not take a line
        // starting with "squares".
        const auto line = waitFor(what + QLatin1Char(' '));
        if (!line)
            return {};
        const QStringList n = line->split(QLatin1Char(' '));
        return QRect(n[1].toInt(), n[2].toInt(), n[3].toInt(), n[4].toInt());
    }
    // The middle of a corner of the square: dx and dy are -1 or 1, left or right and up or down.
    static QPoint corner(const QRect& square, int dx, int dy)
    {
        // Goes 35 percent of the size out from the centre. In a square 200 wide that is 70 to the
        // side, about 30 inside the edge.
        return square.center() + QPoint(dx * square.width() * 35 / 100, dy * square.height() * 35 / 100);
    }
    void xdo(const QStringList& args)
    {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("/usr/bin/xdotool"), args);
        // Waiting for the tool to finish keeps the presses, moves and releases in order.
        xdotool.waitForFinished(5000);
    }
    // Press, move there in twenty steps the window system sees one by one, release.
    void drag(QPoint from, QPoint to)
    {
        xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        pause(0.2);
        xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        pause(0.1);
        for (int i = 1; i <= 20; ++i) {
            // Multiplying before dividing makes the last step, 20/20, land exactly on the target.
            const QPoint p = from + (to - from) * i / 20;
            xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
            pause(0.03);
        }
        pause(0.2);
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    // Waits while taking in what the shelf reports; the window system needs real time between steps.
    void pause(double seconds) { waitFor(QStringLiteral("\x01"), seconds); }

    // Moves the pointer onto a reported toast button and clicks it.
    void click(const QString& button)
    {
        // Goes through all lines read so far, whatever the cursor, and keeps the last match,
        // because a button reported again may have moved. A test must therefore wait for the
        // button's line before calling this.
        QString found;
        for (const QString& l : std::as_const(lines))
            if (l.startsWith(QStringLiteral("button ") + button + QLatin1Char(' ')))
                found = l;
        ASSERT_FALSE(found.isEmpty()) << "no " << button.toStdString() << " button was reported";
        const QStringList parts = found.split(QLatin1Char(' '));
        // A line reads "button Undo x y", so the position is in words 2 and 3; this works for
        // labels of a single word.
        xdo({QStringLiteral("mousemove"), parts[2], parts[3]});
        // Lets the toast see the pointer arrive before the press.
        pause(0.2);
        xdo({QStringLiteral("click"), QStringLiteral("1")});
    }
    // An aid for looking at the result; a missing import tool does not fail the test.
    void screenshot(const QString& name)
    {
        QProcess import;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
        import.setProcessEnvironment(env);
        import.start(QStringLiteral("/usr/bin/import"), {QStringLiteral("-window"), QStringLiteral("root"), home.path() + QLatin1Char('/') + name});
        import.waitForFinished(10000);
    }

    // Declared first and so destroyed last, after the processes that use the folder.
    QTemporaryDir home;
    std::unique_ptr<VirtualDisplay> display;
    QProcess demo;
    QProcess source;
    QStringList lines;
    // Index of the first line that waitFor has not passed yet.
    qsizetype seen = 0;
};

} // namespace

TEST_F(KivDropActionsX11Test, aPhotoDroppedOnAReduceSizeCornerGetsASmallerCopyThatUndoTakesAway)
{
    const QString photo = writeImage(inFiles(QStringLiteral("photo.jpg")), testPicture(2400, 1800, true), "JPEG", 95);
    // The bottom-right corner does Reduce Size.
    start({QStringLiteral("compress"), QStringLiteral("3")});
    const QRect square = reported(QStringLiteral("square"));
    ASSERT_FALSE(square.isEmpty());
    const QRect window = startSource(photo);
    ASSERT_FALSE(window.isEmpty());

    drag(window.center(), corner(square, 1, 1));
    ASSERT_TRUE(waitFor(QStringLiteral("progress Reducing size…")));
    const auto result = waitFor(QStringLiteral("result "));
    ASSERT_TRUE(result);
    // The text between this beginning and the ending below holds the sizes, which depend on the
    // encoder, so they are not compared.
    EXPECT_TRUE(result->startsWith(QStringLiteral("result success|Size reduced|Made photo.jpg smaller, from "))) << result->toStdString();
    EXPECT_TRUE(result->endsWith(QStringLiteral(". photo-smaller.jpg is now on your shelf.")));
    ASSERT_TRUE(waitFor(QStringLiteral("button Undo ")));
    screenshot(QStringLiteral("reduced.png"));

    const QString smaller = inFiles(QStringLiteral("photo-smaller.jpg"));
    ASSERT_TRUE(QFileInfo::exists(smaller));
    EXPECT_LT(QFileInfo(smaller).size(), QFileInfo(photo).size());
    // The shelf reports its new item before the result, so waitFor has already moved past that
    // line.
    EXPECT_TRUE(sawEarlier(QStringLiteral("items 1|")));

    click(QStringLiteral("Undo"));
    // Undo takes away both the shelf item and the file it made, and the checks below make sure the
    // original stays.
    ASSERT_TRUE(waitFor(QStringLiteral("items 0|Removed the new file."), 10));
    EXPECT_FALSE(QFileInfo::exists(smaller));
    EXPECT_TRUE(QFileInfo::exists(photo));
}

TEST_F(KivDropActionsX11Test, aShelfItemDraggedOntoAMoveToTrashCornerLeavesAndPutBackReturnsIt)
{
    const QString a = inFiles(QStringLiteral("a.txt"));
    {
        // The inner scope closes the file, so its content is on disk before the shelf starts.
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The top-left corner moves to the Trash; the shelf holds the file.
    start({QStringLiteral("trash"), QStringLiteral("0"), a});
    const QRect square = reported(QStringLiteral("square"));
    // Must be asked for after the square, because waitFor would otherwise skip the square's line
    // on its way to this one.
    const QRect stack = reported(QStringLiteral("stack"));
    ASSERT_FALSE(square.isEmpty() || stack.isEmpty());

    drag(stack.center(), corner(square, -1, -1));
    // The item leaves the shelf before the result is reported, so these two waits cannot be
    // swapped.
    ASSERT_TRUE(waitFor(QStringLiteral("items 0|")));
    const auto result = waitFor(QStringLiteral("result "));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QStringLiteral("result success|Moved to the Trash|Put Back returns it to where it was"));
    EXPECT_FALSE(QFileInfo::exists(a));
    // The trash lies below XDG_DATA_HOME, which environment() points into the test's home.
    const QString trashed = home.path() + QStringLiteral("/.local/share/Trash/files/a.txt");
    EXPECT_TRUE(QFileInfo::exists(trashed));
    ASSERT_TRUE(waitFor(QStringLiteral("button Undo ")));
    screenshot(QStringLiteral("trashed.png"));

    click(QStringLiteral("Undo"));
    ASSERT_TRUE(waitFor(QStringLiteral("items 1|Put back."), 10));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    // A trashed file has a matching record in the info folder; putting the file back has to remove
    // both, or the trash would list something that is gone.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/Trash/info/a.txt.trashinfo")));
}
