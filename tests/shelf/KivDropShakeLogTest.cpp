/*
 * Writes to the shake log under the test home and reads the file back line by line. A fresh entry
 * is a time stamp, two spaces and the text, and message() cuts the stamp off so that the text can
 * be compared alone. seed() puts older content in place before a write, to show what the log keeps
 * and what it drops. The last test turns to the cache folder, which has to be there whenever it is
 * asked for.
 */
#include "shelf/KivDropCache.h"
#include "shelf/KivDropShakeLog.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class KivDropShakeLogTest : public test::TestHome {
protected:
    // The text must end in a line break, so the split leaves one empty string at the end, which is
    // removed. A missing file gives an empty list.
    static QStringList lines()
    {
        QFile f(KivDropShakeLog::path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.isEmpty() || text.endsWith('\n'));
        QStringList out = text.split('\n');
        out.removeLast();
        return out;
    }
    // Only for stamped lines. Without two spaces indexOf() returns -1, and the first character
    // would be cut off.
    static QString message(const QString& line) { return line.mid(line.indexOf("  ") + 2); }
    // Creates the folder first, since no write may have happened yet, and replaces whatever the
    // log held.
    static void seed(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(KivDropShakeLog::path()).path());
        QFile f(KivDropShakeLog::path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(KivDropShakeLogTest, theFirstWriteMakesOneStampedLine)
{
    KivDropShakeLog::write("drop read in 3 ms (file addresses, 1)");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 1);
    static const QRegularExpression stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  drop read in 3 ms \(file addresses, 1\)$)");
    EXPECT_TRUE(stamped.match(l[0]).hasMatch()) << l[0].toStdString();
    EXPECT_TRUE(KivDropShakeLog::path().startsWith(home()));
    EXPECT_TRUE(KivDropShakeLog::path().endsWith("/KivDrop shakes.log"));
}

TEST_F(KivDropShakeLogTest, keepsTheNewest400AndDropsEmptyLines)
{
    QByteArray old;
    // Every hundredth line is followed by two empty ones, which must not count towards the limit.
    for (int i = 1; i <= 1000; ++i)
        old += "old " + QByteArray::number(i) + (i % 100 == 0 ? "\n\n\n" : "\n");
    seed(old);
    KivDropShakeLog::write("newest");
    QStringList l = lines();
    ASSERT_EQ(l.size(), 400);
    EXPECT_EQ(l.first(), "old 602");
    EXPECT_EQ(message(l.last()), "newest");

    // 401 writes push out everything from before and also w0, which leaves w1 to w400.
    for (int i = 0; i < 401; ++i)
        KivDropShakeLog::write(QString("w%1").arg(i));
    l = lines();
    ASSERT_EQ(l.size(), 400);
    EXPECT_EQ(message(l.first()), "w1");
    EXPECT_EQ(message(l.last()), "w400");
}

TEST_F(KivDropShakeLogTest, lineBreaksInsideSplitLaterAndAtTheEndsGo)
{
    KivDropShakeLog::write("first half\nsecond half\n\n");
    EXPECT_EQ(lines().size(), 2) << "the break inside stays in the file";
    KivDropShakeLog::write("next");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(message(l[0]), "first half");
    // The second half has no stamp of its own, so it is compared whole, without message().
    EXPECT_EQ(l[1], "second half");
    EXPECT_EQ(message(l[2]), "next");
}

TEST_F(KivDropShakeLogTest, aFileThatIsNotUtf8StartsOver)
{
    // The bytes FF and FE can't occur in UTF-8. The readable line before them is dropped too,
    // because the file is kept or discarded as a whole.
    seed("valid line\n\xff\xfe broken\n");
    KivDropShakeLog::write("fresh");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(message(l[0]), "fresh");
}

TEST_F(KivDropShakeLogTest, writersOnManyThreadsLoseNoLines)
{
    // Eight threads with 20 writes each make 160 different texts, well under the limit of 400, so
    // a smaller set means that a write was lost.
    QList<QFuture<void>> runs;
    for (int t = 0; t < 8; ++t)
        runs << QtConcurrent::run([t] {
            for (int i = 0; i < 20; ++i)
                KivDropShakeLog::write(QString("t%1-%2").arg(t).arg(i));
        });
    for (auto& r : runs)
        r.waitForFinished();
    QSet<QString> seen;
    for (const QString& l : lines())
        seen.insert(message(l));
    EXPECT_EQ(seen.size(), 160);
}

TEST_F(KivDropShakeLogTest, theCacheFolderIsFixedAndComesBack)
{
    const QString a = KivDropCache::folder();
    EXPECT_EQ(a, QDir::cleanPath(home() + "/.cache/com.glimmerfold.quavelin/KivDrop"));
    EXPECT_EQ(KivDropCache::folder(), a);
    // Removes the folder between two calls, so folder() can't just return a remembered path but
    // has to create the folder again.
    ASSERT_TRUE(QDir(a).removeRecursively());
    EXPECT_TRUE(QFileInfo(KivDropCache::folder()).isDir());
}

} // namespace
