// Real drags between windows of separate processes on a private Xvfb with
// openbox, driven by xdotool: onto a shelf, out of it, and onto a corner.
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace quavelin::test;

namespace {

// One helper window; its report lines are "<ms> <words...>".
class Host {
public:
    // Starting doesn't block, so the first waitFor also covers the helper's start-up time. Its
    // error output goes straight to the test's own, which leaves standard output to the report
    // lines.
    Host(const QProcessEnvironment& env, const QStringList& args)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(SHELF_DRAG_HOST));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    // Asks the helper to quit and kills it after 3 s. The last wait lets it end before the
    // QProcess is destroyed.
    ~Host()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    // The first report starting with `prefix` (after `from` earlier ones), waiting for it a bounded time.
    std::optional<QString> waitFor(const QString& prefix, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (true) {
            read();
            for (qsizetype i = m_seen; i < m_lines.size(); ++i)
                if (message(m_lines[i]).startsWith(prefix)) {
                    // A match also uses up the reports before it, so callers must ask in the order
                    // the helper prints. A wait that finds nothing leaves m_seen alone and loses
                    // no report.
                    m_seen = i + 1;
                    return m_lines[i];
                }
            // Checked after reading and searching, so a report printed just before the helper
            // exits is still found.
            if (t.elapsed() > ms || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(50);
        }
    }
    // A line is split at its first space: "1234 items a b" has the time 1234 and the message
    // "items a b".
    static QString message(const QString& line) { return line.section(QLatin1Char(' '), 1); }
    static qint64 time(const QString& line) { return line.section(QLatin1Char(' '), 0, 0).toLongLong(); }
    // Reads a report such as "12 square 10 20 200 200" as a rectangle at 10, 20 that is 200 wide
    // and high. Field 0 is the name, and four numbers must follow it.
    std::optional<QRect> rect(const QString& what)
    {
        const auto line = waitFor(what + QLatin1Char(' '));
        if (!line)
            return std::nullopt;
        const QStringList n = message(*line).split(QLatin1Char(' '));
        return QRect(n[1].toInt(), n[2].toInt(), n[3].toInt(), n[4].toInt());
    }

private:
    void read()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype nl;
        // A read can end in the middle of a line. The rest stays in the buffer until its line feed
        // arrives, so UTF-8 is decoded from whole lines.
        while ((nl = m_buffer.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_buffer.left(nl));
            m_buffer.remove(0, nl + 1);
        }
    }
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    qsizetype m_seen = 0;
};

class KivDropDragX11Test : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        display = std::make_unique<VirtualDisplay>(VirtualDisplay::Options{1280, 800, true});
        if (!display->isRunning())
            GTEST_SKIP() << "no Xvfb with openbox: " << display->failure().toStdString();
        if (!QFile::exists(xdotool))
            GTEST_SKIP() << "xdotool is not installed";
        const QString runtime = home() + "/run";
        QDir().mkpath(runtime);
        // The XDG base directory rules want a runtime directory that its owner alone can use.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display->display()));
        env.insert("HOME", home());
        env.insert("XDG_RUNTIME_DIR", runtime);
        // Points settings, caches and data below the test's home, so the helpers don't touch those
        // of the user running the tests.
        for (const auto& [var, dir] : {std::pair{"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_STATE_HOME", ".local/state"},
                                       {"XDG_DATA_HOME", ".local/share"}})
            env.insert(var, home() + "/" + dir);
        // Keeps the helpers off the session bus of the desktop the tests run on.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QUAVELIN_PREVIEW_KIVDROP_FEATURETEST", "1");
        env.remove("QUAVELIN_PREVIEW_BEHIND_DESKTOP");
    }
    void TearDown() override
    {
        // The helpers go first, while their display still runs, and the home they use goes last.
        hosts.clear();
        display.reset();
        TestHome::TearDown();
    }
    // The hosts are held by pointer, so a returned reference stays valid when more are started. It
    // ends with the pop_back that removes its host.
    Host& start(const QStringList& args)
    {
        hosts.push_back(std::make_unique<Host>(env, args));
        return *hosts.back();
    }
    // Waits for xdotool to exit, so the pointer events are sent in the order of the calls.
    void xdo(const QStringList& args) { QProcess::execute(xdotool, args); }
    // Press, move there in twenty steps the window system sees one by one, release.
    void drag(QPoint from, QPoint to)
    {
        xdo({"mousemove", QString::number(from.x()), QString::number(from.y())});
        QThread::msleep(200);
        xdo({"mousedown", "1"});
        QThread::msleep(100);
        for (int i = 1; i <= 20; ++i) {
            // Multiplying before dividing keeps rounding errors from adding up: from x 100 to 300,
            // step 1 is at 110 and step 20 lands exactly on the end point.
            const QPoint p = from + (to - from) * i / 20;
            xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
            QThread::msleep(30);
        }
        // The drag protocol is an exchange of messages between the two windows, so the target gets
        // time to answer the last move before the button goes up.
        QThread::msleep(200);
        xdo({"mouseup", "1"});
    }
    QString writePicture()
    {
        const QString path = home() + "/photo.png";
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 60));
        image.save(path);
        return path;
    }

    const QString xdotool = QStringLiteral("/usr/bin/xdotool");
    std::unique_ptr<VirtualDisplay> display;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<Host>> hosts;
};

TEST_F(KivDropDragX11Test, filesTextAndLinksDraggedOntoAShelfBecomeItems)
{
    // One shelf takes the three drags in turn, so the expected list of items grows with each
    // block.
    Host& shelf = start({"shelf"});
    const auto square = shelf.rect("square");
    ASSERT_TRUE(square);

    const QString photo = writePicture();
    {
        Host& source = start({"source", "file", photo});
        const auto window = source.rect("window");
        ASSERT_TRUE(window);
        drag(window->center(), square->center());
        EXPECT_TRUE(shelf.waitFor("items image:photo.png")) << "a file of the right kind";
        const auto thumb = shelf.waitFor("thumb photo.png");
        ASSERT_TRUE(thumb);
        EXPECT_EQ(Host::message(*thumb), "thumb photo.png picture 300x200") << "with a picture of it";
        // Ends the newest host, which is the source. `source` dangles from here on, so this has to
        // be its last use.
        hosts.pop_back();
    }
    {
        Host& source = start({"source", "text", "Buy milk and bread"});
        drag(source.rect("window")->center(), square->center());
        EXPECT_TRUE(shelf.waitFor("items image:photo.png|text:Buy milk and bread"));
        hosts.pop_back();
    }
    {
        Host& source = start({"source", "link", "https://example.org/article"});
        drag(source.rect("window")->center(), square->center());
        EXPECT_TRUE(shelf.waitFor("items image:photo.png|text:Buy milk and bread|link:example.org"));
    }
}

TEST_F(KivDropDragX11Test, anItemDraggedOutOfTheShelfArrivesAsAFileURL)
{
    Host& shelf = start({"shelf"});
    const auto square = shelf.rect("square");
    // Asked for after the square because the match for "square" has already used up the reports
    // before it.
    const auto stack = shelf.rect("stack");
    ASSERT_TRUE(square && stack);
    const QString photo = writePicture();
    Host& source = start({"source", "file", photo});
    drag(source.rect("window")->center(), square->center());
    ASSERT_TRUE(shelf.waitFor("items image:photo.png"));

    Host& target = start({"target"});
    const auto window = target.rect("window");
    ASSERT_TRUE(window);
    // This drag starts on the stack inside the shelf, and now the shelf's process is the source
    // and the other window the target.
    drag(stack->center(), window->center());
    const auto dropped = target.waitFor("dropped ");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(Host::message(*dropped), "dropped " + QString::fromUtf8(QUrl::fromLocalFile(photo).toEncoded()));
}

TEST_F(KivDropDragX11Test, aCornerThatCannotTakeTheDragSaysSoForThreeAndAHalfSeconds)
{
    Host& shelf = start({"shelf"});
    const auto square = shelf.rect("square");
    ASSERT_TRUE(square);
    Host& source = start({"source", "text", "just words"});
    // The bottom-right corner runs Extract Audio, which takes no text.
    const QPoint corner = square->center() + QPoint(square->width() * 35 / 100, square->height() * 35 / 100);
    // 35 percent off the centre is 85 percent of the way across: in a square 200 wide the drop is
    // 70 right of the centre and 30 short of the edge.
    drag(source.rect("window")->center(), corner);
    // The space after the word matters: without it the prefix would match "message-cleared" too.
    const auto shown = shelf.waitFor("message ");
    ASSERT_TRUE(shown);
    EXPECT_EQ(Host::message(*shown), "message Extract Audio doesn't work with this file type.");
    const auto cleared = shelf.waitFor("message-cleared", 6000);
    ASSERT_TRUE(cleared);
    // Both times are the helper's own stamps, so the test's 50 ms polling doesn't blur the
    // difference.
    EXPECT_NEAR(double(Host::time(*cleared) - Host::time(*shown)), 3500, 250);
    EXPECT_FALSE(shelf.waitFor("items ", 200)) << "nothing was added";
}

} // namespace
