/*
 * Checks zipping and extracting with real archives. Zips made by KivDropProcessor are read back
 * through libarchive by entries(), so the names are judged by a separate reader, while archives to
 * extract come from the tar and gzip tools or from zip() itself. Successful runs are checked for
 * the output's name and tree. Failed or cancelled ones must leave the work folder with just the
 * files the test put there.
 */
#include "KivDropProcessorFixture.h"

#include <archive.h>
#include <archive_entry.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropProcessorZip : public KivDropProcessorFixture {
protected:
    // The names in an archive, in order, with "/" after folders and " -> target" after links.
    static QStringList entries(const QString& path)
    {
        QStringList out;
        archive* a = archive_read_new();
        // Enabling the known formats and filters lets libarchive recognise the archive by its
        // content, so the same helper doesn't depend on the suffix.
        archive_read_support_format_all(a);
        archive_read_support_filter_all(a);
        // An archive that can't be opened gives an empty list. Reading ends at the first header
        // that isn't ARCHIVE_OK, be it the end or an error, so a damaged archive shows up as a
        // list that is too short.
        if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 16384) == ARCHIVE_OK) {
            archive_entry* e;
            while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
                QString name = QString::fromUtf8(archive_entry_pathname_utf8(e));
                // The target is part of the text, so a link that was followed and stored as a
                // plain file would fail the comparison.
                if (archive_entry_filetype(e) == AE_IFLNK)
                    name += QStringLiteral(" -> ") + QString::fromUtf8(archive_entry_symlink(e));
                out << name;
            }
        }
        // Freeing also closes the file and is needed after a failed open too. The entry belongs to
        // the reader, so its strings are copied into QStrings before this.
        archive_read_free(a);
        return out;
    }
    // A gzip-compressed tar of a few files, made by the tar tool.
    QUrl tarball(const QString& name)
    {
        // The sources lie outside the work folder, so that listings of it show the archive alone.
        // With -C the stored names are relative: "docs/a.txt", not a path from the root.
        const QString src = home() + QStringLiteral("/tarsrc");
        QDir().mkpath(src + QStringLiteral("/docs"));
        writeFile(QStringLiteral("tarsrc/docs/a.txt"), "alpha");
        writeFile(QStringLiteral("tarsrc/b.txt"), "beta");
        LinuxProcessRunner runner;
        auto r = runner.run(ProcessRequest(QStringLiteral("/usr/bin/tar"),
                                           {QStringLiteral("-czf"), inWork(name), QStringLiteral("-C"), src, QStringLiteral("docs"), QStringLiteral("b.txt")}));
        // An ASSERT can't be used in a function that returns a value. A failed tar is recorded
        // here, and the test goes on with the URL.
        EXPECT_TRUE(r && r->succeeded());
        return QUrl::fromLocalFile(inWork(name));
    }
};

} // namespace

TEST_F(KivDropProcessorZip, oneFileIsZippedInAFolderOfItsName)
{
    const QUrl report = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/report.pdf"), "%PDF"));
    const KivDropResult r = KivDropProcessor::zip({report});
    ASSERT_TRUE(r) << why(r);
    EXPECT_EQ(pathOf(r), inWork(QStringLiteral("report.zip")));
    // Even a single file gets a top folder, named like the zip without its suffix.
    EXPECT_EQ(entries(pathOf(r)), (QStringList{"report/", "report/report.pdf"}));
}

TEST_F(KivDropProcessorZip, severalItemsKeepTheirTreesLinksAndBothOfTwoSameNames)
{
    writeFile(QStringLiteral("Work/Project/src/main.c"), "int main;");
    writeFile(QStringLiteral("Work/Project/.hidden"), "h");
    // The link target is relative, so it must be stored as it is written: "src/main.c".
    ASSERT_TRUE(QFile::link(QStringLiteral("src/main.c"), inWork(QStringLiteral("Project/link.c"))));
    const QUrl project = QUrl::fromLocalFile(inWork(QStringLiteral("Project")));
    const QUrl notes = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/notes.txt"), "first"));
    // A second "notes.txt" from another folder would land on the same path inside the zip, so one
    // of the two has to be renamed.
    const QUrl otherNotes = QUrl::fromLocalFile(writeFile(QStringLiteral("Elsewhere/notes.txt"), "second"));
    // The name is taken, so the zip becomes "KivDrop 3 items 2.zip". The folder inside keeps the
    // plain name "KivDrop 3 items", without the number.
    writeFile(QStringLiteral("Work/KivDrop 3 items.zip"), "taken");

    const KivDropResult r = KivDropProcessor::zip({project, notes, otherNotes});
    ASSERT_TRUE(r) << why(r);
    EXPECT_EQ(nameOf(r), QStringLiteral("KivDrop 3 items 2.zip"));
    const QStringList names = entries(pathOf(r));
    // Within the project the entries are sorted, with a folder ahead of its contents, and hidden
    // files are included. The first "notes.txt" keeps its name.
    EXPECT_EQ(names.mid(0, 7), (QStringList{"KivDrop 3 items/", "KivDrop 3 items/Project/", "KivDrop 3 items/Project/.hidden",
                                            "KivDrop 3 items/Project/link.c -> src/main.c", "KivDrop 3 items/Project/src/",
                                            "KivDrop 3 items/Project/src/main.c", "KivDrop 3 items/notes.txt"}));
    // Checked with ASSERT because last() below needs a list that isn't empty. The eighth entry is
    // matched by pattern, as its four hex digits aren't fixed.
    ASSERT_EQ(names.size(), 8);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KivDrop 3 items/[0-9A-F]{4}-notes\\.txt$")).match(names.last()).hasMatch())
        << names.last().toStdString();
    EXPECT_EQ(readAll(inWork(QStringLiteral("KivDrop 3 items.zip"))), QByteArray("taken"));
}

TEST_F(KivDropProcessorZip, cancellingLeavesNoZip)
{
    writeFile(QStringLiteral("Work/big.bin"), QByteArray(4 * 1024 * 1024, 'x'));
    CancelToken cancel;
    // The callback cancels at the first progress above 0, so the token changes after the work has
    // begun. A zip that looked at it only before starting would finish and fail this test.
    const KivDropResult r = KivDropProcessor::zip({QUrl::fromLocalFile(inWork(QStringLiteral("big.bin")))},
                                                  [&](double f) { if (f > 0) cancel.cancel(); }, cancel);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().isCancelled());
    EXPECT_EQ(workFiles(), QStringList{"big.bin"});
}

TEST_F(KivDropProcessorZip, anUnreadableItemIsNamedAndNoZipIsLeft)
{
    const KivDropResult r = KivDropProcessor::zip({QUrl::fromLocalFile(inWork(QStringLiteral("gone.txt")))});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), QStringLiteral("“gone.txt” couldn't be read."));
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(KivDropProcessorZip, extractionFindsAFreeFolderBesideTheArchive)
{
    const QUrl backup = tarball(QStringLiteral("backup.tar.gz"));
    // A folder of that name counts as taken even when it is empty. Extraction goes to "backup 2"
    // and must not put anything into this one.
    QDir().mkpath(inWork(QStringLiteral("backup")));
    const KivDropResult r = KivDropProcessor::extractArchive(backup);
    ASSERT_TRUE(r) << why(r);
    EXPECT_EQ(pathOf(r), inWork(QStringLiteral("backup 2")));
    EXPECT_EQ(listTree(pathOf(r)), (QStringList{"b.txt", "docs/", "docs/a.txt"}));
    EXPECT_EQ(readAll(pathOf(r) + QStringLiteral("/docs/a.txt")), QByteArray("alpha"));
    EXPECT_TRUE(listTree(inWork(QStringLiteral("backup"))).isEmpty());

    QFile::copy(backup.toLocalFile(), inWork(QStringLiteral("old.tgz")));
    const KivDropResult tgz = KivDropProcessor::extractArchive(QUrl::fromLocalFile(inWork(QStringLiteral("old.tgz"))));
    ASSERT_TRUE(tgz) << why(tgz);
    // ".tgz" is dropped as a whole, just as ".tar.gz" is above, where dropping ".gz" alone would
    // have given "backup.tar".
    EXPECT_EQ(nameOf(tgz), QStringLiteral("old"));
}

TEST_F(KivDropProcessorZip, zipAndExtractGiveBackTheSameTree)
{
    writeFile(QStringLiteral("Work/Album/one.jpg"), "1");
    writeFile(QStringLiteral("Work/Album/deep/two.jpg"), "22");
    const KivDropResult zipped = KivDropProcessor::zip({QUrl::fromLocalFile(inWork(QStringLiteral("Album")))});
    ASSERT_TRUE(zipped) << why(zipped);
    const KivDropResult unpacked = KivDropProcessor::extractArchive(QUrl::fromLocalFile(pathOf(zipped)));
    ASSERT_TRUE(unpacked) << why(unpacked);
    // The source folder still stands beside the zip under the name "Album", so the extracted one
    // is numbered.
    EXPECT_EQ(nameOf(unpacked), QStringLiteral("Album 2"));
    // The archive's top folder holds the zipped folder itself.
    EXPECT_EQ(listTree(pathOf(unpacked)),
              (QStringList{"Album/", "Album/Album/", "Album/Album/deep/", "Album/Album/deep/two.jpg", "Album/Album/one.jpg"}));
}

TEST_F(KivDropProcessorZip, aDamagedArchiveLeavesNoFolder)
{
    const QString good = tarball(QStringLiteral("good.tar.gz")).toLocalFile();
    const QByteArray bytes = readAll(good);
    // Half a gzip stream still starts correctly, so extraction can begin before it fails. The junk
    // file isn't recognised at all. Both must end with the same message.
    const QUrl damaged = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/broken.tar.gz"), bytes.left(bytes.size() / 2)));
    const QUrl junk = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/junk.zip"), "this is no archive"));
    for (const QUrl& bad : {damaged, junk}) {
        const KivDropResult r = KivDropProcessor::extractArchive(bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), QStringLiteral("This archive couldn't be extracted."));
    }
    // Neither "broken" nor "junk" may remain as a folder, not even an empty one.
    EXPECT_EQ(workFiles(), (QStringList{"broken.tar.gz", "good.tar.gz", "junk.zip"}));
}

TEST_F(KivDropProcessorZip, aSingleCompressedFileComesOutUnderItsOwnName)
{
    const QString plain = writeFile(QStringLiteral("notes.txt"), "some notes");
    LinuxProcessRunner runner;
    auto r = runner.run(ProcessRequest(QStringLiteral("/usr/bin/gzip"), {QStringLiteral("-k"), plain}));
    ASSERT_TRUE(r && r->succeeded());
    // gzip writes its result next to the original, outside the work folder. It is moved so that no
    // plain "notes.txt" already holds the name there.
    QFile::rename(plain + QStringLiteral(".gz"), inWork(QStringLiteral("notes.txt.gz")));
    const KivDropResult out = KivDropProcessor::extractArchive(QUrl::fromLocalFile(inWork(QStringLiteral("notes.txt.gz"))));
    ASSERT_TRUE(out) << why(out);
    EXPECT_EQ(nameOf(out), QStringLiteral("notes.txt"));
    // The result is a folder named "notes.txt" with a file of the same name in it. A bare gzip
    // stream holds one file, which takes its name from the archive without ".gz".
    EXPECT_EQ(readAll(pathOf(out) + QStringLiteral("/notes.txt")), QByteArray("some notes"));
}
