/*
 * Checks moving, copying and numbering of files on real temporary folders. The rule behind nearly
 * all of it is that an existing target is never replaced: move and copy report targetExists, while
 * moveInto and copyInto pick the next free number. Contents are read back on both sides after each
 * refusal to show that nothing was lost. The last test repeats this between two file systems,
 * where a move has to copy and then delete.
 */
#include "platform/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quavelin;

namespace {

// Creates missing parent folders as well. The ASSERT needs a void function and leaves only this
// helper, not the calling test.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker keeps a missing file distinct from an empty one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A second file system for moves that cannot be a rename; none when /dev/shm
// is the same one as the temporary folder.
std::unique_ptr<QTemporaryDir> otherFileSystem(const QString& than)
{
    // Equal device numbers mean a rename would work, so the folder would not test what it is for.
    // The caller gets null then, and also when a path cannot be examined or the folder cannot be
    // created.
    struct stat a {}, b {};
    if (::stat("/dev/shm", &b) != 0 || ::stat(QFile::encodeName(than).constData(), &a) != 0 || a.st_dev == b.st_dev)
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/filemoves-XXXXXX"));
    return dir->isValid() ? std::move(dir) : nullptr;
}

} // namespace

TEST(FileMoves, numberedNamesGoBeforeTheExtension)
{
    // Number 1 leaves the name as it is. Only the last dot starts an extension, so
    // "archive.tar.gz" becomes "archive.tar 3.gz". A dot at the very start or end starts none, and
    // the number goes to the end.
    const struct {
        const char* name;
        int n;
        const char* expected;
    } cases[] = {
        {"Photo.jpg", 1, "Photo.jpg"},         {"Photo.jpg", 2, "Photo 2.jpg"}, {"archive.tar.gz", 3, "archive.tar 3.gz"},
        {"Folder", 2, "Folder 2"},             {".profile", 2, ".profile 2"},   {"trailing.", 2, "trailing. 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileMoves::numberedName(QString::fromUtf8(c.name), c.n), QString::fromUtf8(c.expected)) << c.name;
}

TEST(FileMoves, moveNeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.txt", b = dir.path() + "/b.txt";
    write(a, "new");
    write(b, "old");
    // A refused move must leave both files as they were, the source included.
    auto r = FileMoves::move(a, b);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), FileMoves::Error::targetExists);
    EXPECT_EQ(read(a), "new");
    EXPECT_EQ(read(b), "old");

    EXPECT_EQ(FileMoves::move(dir.path() + "/none", dir.path() + "/x").error(), FileMoves::Error::sourceMissing);

    ASSERT_TRUE(FileMoves::move(a, dir.path() + "/c.txt"));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(read(dir.path() + "/c.txt"), "new");
}

TEST(FileMoves, intoAFolderTakesTheFirstFreeNumber)
{
    QTemporaryDir dir;
    write(dir.path() + "/dest/Report.pdf", "1");
    write(dir.path() + "/dest/Report 2.pdf", "2");
    write(dir.path() + "/src/Report.pdf", "3");
    write(dir.path() + "/src2/Report.pdf", "4");

    auto moved = FileMoves::moveInto(dir.path() + "/src/Report.pdf", dir.path() + "/dest");
    ASSERT_TRUE(moved);
    // "Report.pdf" and "Report 2.pdf" are taken, so the moved file gets 3.
    EXPECT_EQ(*moved, dir.path() + "/dest/Report 3.pdf");
    EXPECT_EQ(read(*moved), "3");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/src/Report.pdf"));

    auto copied = FileMoves::copyInto(dir.path() + "/src2/Report.pdf", dir.path() + "/dest");
    ASSERT_TRUE(copied);
    // The previous move used up 3, so the copy becomes 4. Unlike the move, it leaves its source in
    // place.
    EXPECT_EQ(*copied, dir.path() + "/dest/Report 4.pdf");
    EXPECT_EQ(read(dir.path() + "/src2/Report.pdf"), "4");
    EXPECT_EQ(read(dir.path() + "/dest/Report.pdf"), "1");
    EXPECT_EQ(read(dir.path() + "/dest/Report 2.pdf"), "2");
}

TEST(FileMoves, copiesFoldersWithTheirContentsAndLinks)
{
    QTemporaryDir dir;
    write(dir.path() + "/tree/sub/deep.txt", "deep");
    write(dir.path() + "/tree/top.txt", "top");
    // The link's target is relative, so it is resolved from wherever the link lies.
    ASSERT_TRUE(QFile::link(QStringLiteral("top.txt"), dir.path() + "/tree/link"));
    ASSERT_TRUE(FileMoves::copy(dir.path() + "/tree", dir.path() + "/copy"));
    EXPECT_EQ(read(dir.path() + "/copy/sub/deep.txt"), "deep");
    // Pointing into the copy, not back at the original tree, shows that the link was copied as a
    // link with its relative target intact.
    EXPECT_EQ(QFileInfo(dir.path() + "/copy/link").symLinkTarget(), dir.path() + "/copy/top.txt");
    // A second copy onto the same folder is refused, not merged into it.
    EXPECT_EQ(FileMoves::copy(dir.path() + "/tree", dir.path() + "/copy").error(), FileMoves::Error::targetExists);
}

TEST(FileMoves, acrossFileSystemsCopiesThenRemovesAndStillNeverReplaces)
{
    QTemporaryDir here;
    auto there = otherFileSystem(here.path());
    if (!there)
        GTEST_SKIP() << "no second file system at /dev/shm";
    write(here.path() + "/tree/a.txt", "a");
    write(here.path() + "/tree/sub/b.txt", "b");
    // rename cannot cross file systems, so the tree is copied and its source removed afterwards.
    // Both halves are checked below.
    ASSERT_TRUE(FileMoves::move(here.path() + "/tree", there->path() + "/tree"));
    EXPECT_FALSE(QFileInfo::exists(here.path() + "/tree"));
    EXPECT_EQ(read(there->path() + "/tree/sub/b.txt"), "b");

    write(here.path() + "/file.txt", "mine");
    write(there->path() + "/file.txt", "theirs");
    // The copying route must refuse an existing target too, and must not remove the source when it
    // does.
    EXPECT_EQ(FileMoves::move(here.path() + "/file.txt", there->path() + "/file.txt").error(), FileMoves::Error::targetExists);
    EXPECT_EQ(read(here.path() + "/file.txt"), "mine");
    EXPECT_EQ(read(there->path() + "/file.txt"), "theirs");

    auto into = FileMoves::moveInto(here.path() + "/file.txt", there->path());
    ASSERT_TRUE(into);
    // "file.txt" is still held by the other file, so numbering applies across file systems as
    // well.
    EXPECT_EQ(*into, there->path() + "/file 2.txt");
    EXPECT_FALSE(QFileInfo::exists(here.path() + "/file.txt"));
}
