/*
 * Checks how KivDropProcessor picks the path for an output file, and how it reports a file's size.
 * A test puts an input on disk, sometimes with files or links that already hold the wanted names,
 * then compares the URL from outputURL() with the expected name or path. The output belongs beside
 * its source, or in Downloads when the source lies in the shelf cache or in a folder that can't
 * take new files. Choosing a name leaves the disk without a file of that name.
 */
#include "platform/Paths.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropProcessor.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class KivDropProcessorNaming : public test::TestHome {
protected:
    QString work() const { return home() + QStringLiteral("/Work"); }
    QUrl input(const QString& name) { return QUrl::fromLocalFile(writeFile(QStringLiteral("Work/") + name, "data")); }
    static QString named(const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); }
};

} // namespace

TEST_F(KivDropProcessorNaming, numbersAfterTheSuffixOnClash)
{
    // The last suffix of the input is replaced, the given suffix goes before the new extension,
    // and the number comes after both. "a.tar.gz" to zip thus loses just ".gz". "song.m4a" to m4a
    // would name the input itself, so it becomes "song 2.m4a". The "%" in "50% off" must come
    // through literally.
    const struct {
        const char* input;
        const char* suffix;
        const char* ext;
        QStringList existing;
        const char* expected;
    } cases[] = {
        {"photo.jpg", "-smaller", "jpg", {}, "photo-smaller.jpg"},
        {"photo.jpg", "-smaller", "jpg", {"photo-smaller.jpg"}, "photo-smaller 2.jpg"},
        {"photo.jpg", "-smaller", "jpg", {"photo-smaller.jpg", "photo-smaller 2.jpg"}, "photo-smaller 3.jpg"},
        {"photo-smaller.jpg", "-smaller", "jpg", {}, "photo-smaller-smaller.jpg"},
        {"clip.mov", "-smaller", "mp4", {"clip-smaller.mp4"}, "clip-smaller 2.mp4"},
        {"a.tar.gz", "", "zip", {}, "a.tar.zip"},
        {"README", "-text", "txt", {}, "README-text.txt"},
        {"song.m4a", "", "m4a", {}, "song 2.m4a"},
        {"50% off.png", "", "jpg", {"50% off.jpg"}, "50% off 2.jpg"},
    };
    for (const auto& c : cases) {
        // Files left from an earlier row would count as taken names. The first row run after the
        // second would then give "photo-smaller 2.jpg".
        QDir(work()).removeRecursively();
        const QUrl in = input(QString::fromLatin1(c.input));
        for (const QString& e : c.existing)
            writeFile(QStringLiteral("Work/") + e, "taken");
        const QUrl out = KivDropProcessor::outputURL(in, QString::fromLatin1(c.suffix), QString::fromLatin1(c.ext));
        EXPECT_EQ(named(out), QString::fromLatin1(c.expected)) << c.input;
        EXPECT_EQ(QFileInfo(out.toLocalFile()).absolutePath(), work());
        EXPECT_FALSE(QFileInfo::exists(out.toLocalFile())) << "naming creates nothing";
    }
}

TEST_F(KivDropProcessorNaming, aDanglingLinkCountsAsTaken)
{
    const QUrl in = input(QStringLiteral("photo.jpg"));
    // QFileInfo::exists() follows links and reports false for this one, so a check with it alone
    // would hand out "photo.png" although the name is in use.
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/nowhere"), work() + QStringLiteral("/photo.png")));
    EXPECT_EQ(named(KivDropProcessor::outputURL(in, QString(), QStringLiteral("png"))), QStringLiteral("photo 2.png"));
}

TEST_F(KivDropProcessorNaming, filesInTheShelfCacheGetTheirOutputInDownloads)
{
    // The file is created so that the input exists. What moves the output to Downloads here is its
    // place in the cache.
    const QUrl cached = KivDropCache::newURL(QStringLiteral("pasted.png"));
    QFile f(cached.toLocalFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QUrl out = KivDropProcessor::outputURL(cached, QStringLiteral("-smaller"), QStringLiteral("jpg"));
    EXPECT_EQ(out.toLocalFile(), Paths::downloads() + QStringLiteral("/pasted-smaller.jpg"));
    // The folder must exist once the name is given out, since the caller writes straight to that
    // path.
    EXPECT_TRUE(QFileInfo(Paths::downloads()).isDir());
}

TEST_F(KivDropProcessorNaming, filesInAFolderThatDoesNotTakeNewFilesGetTheirOutputInDownloads)
{
    // The folder is gone by the time the output is named: nothing can be written there.
    const QUrl in = QUrl::fromLocalFile(home() + QStringLiteral("/Gone/photo.jpg"));
    const QUrl out = KivDropProcessor::outputURL(in, QStringLiteral("-smaller"), QStringLiteral("jpg"));
    EXPECT_EQ(out.toLocalFile(), Paths::downloads() + QStringLiteral("/photo-smaller.jpg"));
}

TEST_F(KivDropProcessorNaming, fileSizeOfMissingIsZeroAndOfAFolderItsEntry)
{
    const QUrl in = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/five.bin"), "12345"));
    EXPECT_EQ(KivDropProcessor::fileSize(in), 5);
    EXPECT_EQ(KivDropProcessor::fileSize(QUrl::fromLocalFile(work() + QStringLiteral("/missing"))), 0);
    // A folder counts as its own directory entry, not as the sum of what lies in it.
    EXPECT_EQ(KivDropProcessor::fileSize(QUrl::fromLocalFile(work())), QFileInfo(work()).size());
}
