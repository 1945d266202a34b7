#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiver.h"
#include "platform/Paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class ArchiverTask : public ToolFolderHome {
protected:
    // Runs the event loop until `done` holds or the bound passes.
    static bool spinUntil(const std::function<bool()>& done, int boundMs = 20000)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
        // A condition that already holds skips the loop; otherwise the poll timer or the time
        // limit ends it.
        if (!done())
            loop.exec();
        // Asked again, so the answer depends on the condition and not on which timer ended the
        // loop.
        return done();
    }
};

} // namespace

TEST_F(ArchiverTask, cancellingTheJobStopsItsToolAndRemovesWhatItBegan)
{
    const QString started = home() + QStringLiteral("/started");
    // The script takes the argument after "--" as the output path, writes a partial file there and
    // only then creates the marker. The exec replaces the shell with sleep, so stopping the tool's
    // process stops the sleep itself and leaves no child behind.
    writeFakeTool(tools, QStringLiteral("7zz"),
                  QStringLiteral("out=$(printf '%s\\n' \"$@\" | sed -n '/^--$/{n;p}'); printf half > \"$out\"; : > ") + started
                      + QStringLiteral("; exec sleep 60"));
    const QString item = writeFile(QStringLiteral("in/a.txt"), "a");
    KivArchiveOptions o;
    o.name = QStringLiteral("slow");
    o.format = KivArchiveFormat::sevenZip;
    o.password = QStringLiteral("pw");

    std::optional<KivArchiveResult<QString>> result;
    KivArchiveTask task = KivArchiver::make({item}, o, {}, [&](KivArchiveResult<QString> r) { result = r; });
    // Once the marker exists the partial output does too, so the cancel below has something to
    // remove.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(started); })) << "the tool never started";
    EXPECT_FALSE(result.has_value());
    task.cancel();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->has_value());
    EXPECT_TRUE(result->error().isCancelled());
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/in/slow.7z")));
    // A folder that does not exist lists as empty too, so this holds whether the folder was
    // emptied or removed.
    EXPECT_TRUE(QDir(Paths::caches() + QStringLiteral("/KivDrop")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ArchiverTask, anExtractErrorReachesTheCallerUnchanged)
{
    const QString locked = home() + QStringLiteral("/locked.zip");
    ASSERT_TRUE(writeRawZip(locked, {{QStringLiteral("a.txt"), RawEntry::Type::file, "a"}}, QStringLiteral("right")));
    std::optional<KivArchiveResult<QString>> result;
    KivArchiver::extract(locked, QStringLiteral("wrong"), KivArchiveExtractOptions::classic(),
                         [&](KivArchiveResult<QString> r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error(), KivArchiveError::wrongPassword());

    // Without the reset the next wait would end at once on the old error.
    result.reset();
    KivArchiver::extract(locked, QStringLiteral("right"), KivArchiveExtractOptions::classic(),
                         [&](KivArchiveResult<QString> r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    // The first star opens the optional, the second the result inside it.
    EXPECT_EQ(**result, home() + QStringLiteral("/locked"));
}
