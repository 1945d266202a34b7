/*
 * Runs KivArchiver::extractOnWorker on small archives and checks what it returns, what lies on
 * disk afterwards and what a failure leaves behind. Most tests write an archive into a folder
 * called box, unpack it there and compare the returned path and the listing of box. Archives come
 * from raw writers that can also produce hostile entries, from KivArchiver::makeOnWorker, or from
 * command line tools. Disk images and locked RAR files go through shell scripts that stand in for
 * the outside tools. The tool folders are a global setting, so the fixture sets them for each test
 * and puts them back afterwards.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiver.h"
#include "platform/FileManager.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/fakes/FakeFileManager.h"
#include "shelf/KivDropCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/xattr.h>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

using T = RawEntry::Type;

class ArchiverExtract : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        tools = home() + QStringLiteral("/tools");
        QDir().mkpath(tools);
        KivArchiveTools::setFoldersForTesting(QStringList{tools, QStringLiteral("/usr/bin")});
        files = &Platform::current().installNew<FileManager, FakeFileManager>();
        box = home() + QStringLiteral("/box");
        QDir().mkpath(box);
    }
    void TearDown() override
    {
        // This outlives the fixture, so without the reset later tests would look for tools in a
        // home that no longer exists.
        KivArchiveTools::setFoldersForTesting(std::nullopt);
        TestHome::TearDown();
    }
    // No destination is set, so the result lands in the archive's own folder, which is box for
    // most tests.
    KivArchiveExtractOptions options(KivArchiveFolderRule rule = KivArchiveFolderRule::smart) const
    {
        KivArchiveExtractOptions o;
        o.folderRule = rule;
        return o;
    }
    // An empty password writes an unlocked archive. A failed write is reported but the path is
    // still returned, since gtest's fatal checks can't be used in a function that returns a value.
    QString zip(const QString& name, const QList<RawEntry>& entries, const QString& password = {})
    {
        const QString path = QDir(box).filePath(name);
        EXPECT_TRUE(writeRawZip(path, entries, password));
        return path;
    }
    QString tar(const QString& name, const QList<RawEntry>& entries)
    {
        const QString path = QDir(box).filePath(name);
        EXPECT_TRUE(writeRawTar(path, entries));
        return path;
    }
    // What is in the box besides the archives themselves.
    QStringList boxContents(const QStringList& except = {}) const
    {
        // Hidden and system entries are listed too, so a forgotten working folder with a leading
        // dot or a stray pipe shows up. The names come back sorted, which the comparisons with
        // whole lists rely on.
        QStringList out;
        for (const QString& n : QDir(box).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!except.contains(n))
                out << n;
        return out;
    }
    // A folder that doesn't exist also gives an empty list, so a test passes whether the cache was
    // emptied or never created.
    QStringList cacheLeftovers() const
    {
        return QDir(Paths::caches() + QStringLiteral("/KivDrop")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QString tools;
    QString box;
    FakeFileManager* files = nullptr;
};

} // namespace

// One item at the top, even a folder with content, is put straight beside the archive and its own
// path is returned. Two items get a folder named after the archive, so two.zip gives box/two. With
// the rule never, the same two files go loose into box, and the returned path is box itself
// because no single item stands for the result.
TEST_F(ArchiverExtract, theSmartRuleWrapsOnlyWhenThereIsMoreThanOneItem)
{
    const QString one = zip(QStringLiteral("one.zip"), {{QStringLiteral("Folder/"), T::dir}, {QStringLiteral("Folder/a.txt"), T::file, "a"}});
    auto r = KivArchiver::extractOnWorker(one, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    EXPECT_EQ(*r, box + QStringLiteral("/Folder"));
    EXPECT_EQ(readBytes(box + QStringLiteral("/Folder/a.txt")), "a");

    const QString two = zip(QStringLiteral("two.zip"), {{QStringLiteral("a.txt"), T::file, "a"}, {QStringLiteral("b.txt"), T::file, "b"}});
    r = KivArchiver::extractOnWorker(two, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, box + QStringLiteral("/two"));
    EXPECT_EQ(QDir(*r).entryList(QDir::Files), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

    r = KivArchiver::extractOnWorker(two, std::nullopt, options(KivArchiveFolderRule::never), {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, box);
    EXPECT_TRUE(QFileInfo::exists(box + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(box + QStringLiteral("/b.txt")));
    EXPECT_TRUE(cacheLeftovers().isEmpty());
    // The hidden folder used while unpacking has to be gone after success as well, not only after
    // a failure.
    for (const QString& n : boxContents())
        EXPECT_FALSE(n.startsWith(QStringLiteral(".KivArchive-"))) << n.toStdString();
}

// A taken name gets a number, placed before the extension for a file: report.pdf, then report
// 2.pdf. The folder report doesn't clash with either file, so it gets its plain name first and a
// number only the second time.
TEST_F(ArchiverExtract, nothingIsReplaced)
{
    const QString report = zip(QStringLiteral("report.zip"), {{QStringLiteral("report.pdf"), T::file, "pdf"}});
    ASSERT_EQ(KivArchiver::extractOnWorker(report, std::nullopt, options(), {}), box + QStringLiteral("/report.pdf"));
    ASSERT_EQ(KivArchiver::extractOnWorker(report, std::nullopt, options(), {}), box + QStringLiteral("/report 2.pdf"));
    ASSERT_EQ(KivArchiver::extractOnWorker(report, std::nullopt, options(KivArchiveFolderRule::always), {}), box + QStringLiteral("/report"));
    ASSERT_EQ(KivArchiver::extractOnWorker(report, std::nullopt, options(KivArchiveFolderRule::always), {}), box + QStringLiteral("/report 2"));
}

// The shelf cache is no place to keep results, so an archive there goes to Downloads even though a
// usable destination is given. A destination that doesn't exist leads to Downloads as well and
// isn't created on the way.
TEST_F(ArchiverExtract, archivesInTheShelfCacheOrWithoutAWritablePlaceUnpackIntoDownloads)
{
    const QString cached = KivDropCache::newURL(QStringLiteral("c.zip")).toLocalFile();
    ASSERT_TRUE(writeRawZip(cached, {{QStringLiteral("c.txt"), T::file, "c"}}));
    KivArchiveExtractOptions o = options();
    o.destination = box;
    EXPECT_EQ(KivArchiver::extractOnWorker(cached, std::nullopt, o, {}), Paths::downloads() + QStringLiteral("/c.txt"));

    const QString mine = zip(QStringLiteral("m.zip"), {{QStringLiteral("m.txt"), T::file, "m"}});
    o.destination = home() + QStringLiteral("/missing");
    EXPECT_EQ(KivArchiver::extractOnWorker(mine, std::nullopt, o, {}), Paths::downloads() + QStringLiteral("/m.txt"));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/missing")));
}

// The third entry matters most: sub holds nothing but clutter, so the folder must not count as
// content either. Otherwise an empty sub would come out instead of the error.
TEST_F(ArchiverExtract, anArchiveOfOnlyMacClutterIsEmpty)
{
    const QString mac = zip(QStringLiteral("mac.zip"), {{QStringLiteral("__MACOSX/._a"), T::file, "x"},
                                                        {QStringLiteral(".DS_Store"), T::file, "x"},
                                                        {QStringLiteral("sub/.DS_Store"), T::file, "x"}});
    auto r = KivArchiver::extractOnWorker(mac, std::nullopt, options(), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, QStringLiteral("The archive is empty."));
    EXPECT_EQ(boxContents(), QStringList{QStringLiteral("mac.zip")});
}

// All rows are tars, because that format can carry devices and hard links. The rule is never, so
// anything that slipped through would lie loose in box and show up in its listing.
TEST_F(ArchiverExtract, refusesEntriesThatReachOutsideAndWritesNothing)
{
    struct Row {
        const char* label;
        QList<RawEntry> entries;
        QString message;
    };
    // Two rows need working out. In "link through a link", s points from d1/d2 up to the top; read
    // as text, d1/d2/s/../.. shortens to d1, but followed through s it climbs two levels above the
    // top. In "hard link to a link", ../a seen from d is a at the top, while the same link placed
    // at h, already at the top, points outside. In "entry through a link" the link itself stays
    // inside, yet writing through it is refused all the same.
    const Row rows[] = {
        {"dot dot", {{QStringLiteral("ok.txt"), T::file, "ok"}, {QStringLiteral("../../escaped.txt"), T::file, "evil"}},
         QStringLiteral("This archive would put “../../escaped.txt” outside the folder it unpacks into, so nothing was unpacked.")},
        {"absolute", {{QStringLiteral("/tmp/quavelin-absolute.txt"), T::file, "evil"}},
         QStringLiteral("This archive would put “/tmp/quavelin-absolute.txt” outside the folder it unpacks into, so nothing was unpacked.")},
        {"absolute link", {{QStringLiteral("etc"), T::symlink, {}, QStringLiteral("/etc")}},
         QStringLiteral("This archive holds a link, “etc”, that points outside the folder it unpacks into, so nothing was unpacked.")},
        {"climbing link", {{QStringLiteral("d/up"), T::symlink, {}, QStringLiteral("../../x")}},
         QStringLiteral("This archive holds a link, “d/up”, that points outside the folder it unpacks into, so nothing was unpacked.")},
        {"device", {{QStringLiteral("null"), T::charDevice}},
         QStringLiteral("This archive holds a device file, “null”, which is never unpacked, so nothing was unpacked.")},
        {"hard link", {{QStringLiteral("a.txt"), T::file, "a"}, {QStringLiteral("h"), T::hardlink, {}, QStringLiteral("../a.txt")}},
         QStringLiteral("This archive holds a link, “h”, that points outside the folder it unpacks into, so nothing was unpacked.")},
        // Each link reads as inside, but the second goes on through the first, which leads to the top.
        {"link through a link", {{QStringLiteral("d1/d2/s"), T::symlink, {}, QStringLiteral("../..")},
                                 {QStringLiteral("t"), T::symlink, {}, QStringLiteral("d1/d2/s/../..")}},
         QStringLiteral("This archive holds a link, “t”, that points outside the folder it unpacks into, so nothing was unpacked.")},
        {"entry through a link", {{QStringLiteral("s"), T::symlink, {}, QStringLiteral("sub")},
                                  {QStringLiteral("s/evil.txt"), T::file, "evil"}},
         QStringLiteral("This archive would put “s/evil.txt” outside the folder it unpacks into, so nothing was unpacked.")},
        // A hard link to a symbolic link is that link again, where its target means something else.
        {"hard link to a link", {{QStringLiteral("d/l"), T::symlink, {}, QStringLiteral("../a")},
                                 {QStringLiteral("h"), T::hardlink, {}, QStringLiteral("d/l")}},
         QStringLiteral("This archive holds a link, “h”, that points outside the folder it unpacks into, so nothing was unpacked.")},
    };
    for (const Row& row : rows) {
        const QString archive = tar(QStringLiteral("evil.tar"), row.entries);
        auto r = KivArchiver::extractOnWorker(archive, std::nullopt, options(KivArchiveFolderRule::never), {});
        ASSERT_FALSE(r.has_value()) << row.label;
        EXPECT_EQ(r.error().message, row.message) << row.label;
        // The first row begins with a harmless ok.txt, so this also shows that good entries ahead
        // of a bad one are not left behind.
        EXPECT_EQ(boxContents(), QStringList{QStringLiteral("evil.tar")}) << row.label;
        // The next row reuses the name evil.tar and expects to find box holding nothing else.
        QFile::remove(archive);
    }
    // Two levels up from a folder inside box is the test home, so that is where an unchecked
    // ../../escaped.txt would land.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/quavelin-absolute.txt")));
    EXPECT_TRUE(cacheLeftovers().isEmpty());
}

// The link d/sib climbs out of d but not out of the archive, and its target e/b.txt comes later,
// so a link can't be judged by whether its target is already there. The hard link's target counts
// from the top of the archive, not from d. A pipe is skipped without an error, whereas a device
// makes the whole archive fail.
TEST_F(ArchiverExtract, linksThatStayInsideAreKept)
{
    const QString archive = tar(QStringLiteral("links.tar"), {{QStringLiteral("d/"), T::dir},
                                                              {QStringLiteral("d/a.txt"), T::file, "a"},
                                                              {QStringLiteral("d/sib"), T::symlink, {}, QStringLiteral("../e/./b.txt")},
                                                              {QStringLiteral("e/b.txt"), T::file, "b"},
                                                              {QStringLiteral("d/hard"), T::hardlink, {}, QStringLiteral("d/a.txt")},
                                                              {QStringLiteral("pipe"), T::fifo}});
    auto r = KivArchiver::extractOnWorker(archive, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    // d and e are two items at the top, so the smart rule wraps them in a folder named after
    // links.tar.
    EXPECT_EQ(*r, box + QStringLiteral("/links"));
    EXPECT_EQ(QFileInfo(*r + QStringLiteral("/d/sib")).symLinkTarget(), *r + QStringLiteral("/e/b.txt"));
    EXPECT_EQ(readBytes(*r + QStringLiteral("/d/hard")), "a");
    EXPECT_FALSE(QFileInfo::exists(*r + QStringLiteral("/pipe")));
}

TEST_F(ArchiverExtract, unknownOrDamagedFilesFailInsteadOfComingBackAsCopies)
{
    // This file is left in box on purpose and therefore turns up in each of the listings compared
    // further down.
    const QString text = writeFile(QStringLiteral("box/notes.zip"), "plain words, not an archive");
    auto r = KivArchiver::extractOnWorker(text, std::nullopt, options(), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, QStringLiteral("This file can't be opened: it's damaged, or it isn't an archive."));

    // A text that names files on this computer is no archive either; nothing of them is copied.
    const QString listing = writeFile(QStringLiteral("box/listing.tar"), "#mtree\nstolen type=file contents=/etc/hostname\n");
    r = KivArchiver::extractOnWorker(listing, std::nullopt, options(), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(QFileInfo::exists(box + QStringLiteral("/stolen")));
    QFile::remove(listing);

    // A file of no bytes counts as an empty archive, not as a damaged one, and so gets another
    // message than the text above.
    const QString empty = writeFile(QStringLiteral("box/empty.zip"), "");
    r = KivArchiver::extractOnWorker(empty, std::nullopt, options(), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, QStringLiteral("The archive is empty."));
    QFile::remove(empty);

    const QString item = home() + QStringLiteral("/in/data.bin");
    writeBytes(item, randomBytes(200000));
    KivArchiveOptions o;
    o.name = QStringLiteral("broken");
    // Stored random bytes keep their full size, so half of the file ends in the middle of
    // data.bin. The zip's central directory, which sits at the end, is lost too.
    o.level = KivArchiveLevel::store;
    o.saveTo = box;
    auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
    ASSERT_TRUE(made.has_value());
    QByteArray bytes = readBytes(*made);
    bytes.truncate(bytes.size() / 2);
    writeBytes(*made, bytes);
    r = KivArchiver::extractOnWorker(*made, std::nullopt, options(), {});
    ASSERT_FALSE(r.has_value());
    // Half of data.bin could have been read, but neither it nor a working folder may remain.
    EXPECT_EQ(boxContents(), (QStringList{QStringLiteral("broken.zip"), QStringLiteral("notes.zip")}));
    QFile::remove(*made);

    // Compressed tars are decompressed on a thread of their own; damage there fails the job just the same.
    o.level = KivArchiveLevel::normal;
    for (KivArchiveFormat format : {KivArchiveFormat::tarGz, KivArchiveFormat::tarZst}) {
        o.format = format;
        made = KivArchiver::makeOnWorker({item}, o, {}, {});
        ASSERT_TRUE(made.has_value());
        bytes = readBytes(*made);
        // Turns over 64 bytes in the middle and leaves start and length alone, so the file is
        // still recognised as its format and the damage is met only while unpacking. Random
        // content hardly shrinks, so the middle is sure to be packed data.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(~bytes[i]);
        writeBytes(*made, bytes);
        r = KivArchiver::extractOnWorker(*made, std::nullopt, options(), {});
        ASSERT_FALSE(r.has_value()) << rawValue(format).toStdString();
        EXPECT_EQ(boxContents(), (QStringList{QStringLiteral("broken.") + rawValue(format), QStringLiteral("notes.zip")}));
        QFile::remove(*made);
    }
}

// A lone .gz has no entry list, so the name comes from the archive by dropping the last extension:
// notes.txt.gz gives notes.txt. For backup.tar.zst the tar inside has to be opened as well, or the
// result would be backup.tar instead of inner.txt.
TEST_F(ArchiverExtract, aSingleCompressedFileIsUnpackedAsThatFile)
{
    const QString gz = box + QStringLiteral("/notes.txt.gz");
    // The path is handed over as $0 instead of being pasted into the script, so no character in it
    // needs quoting for the shell.
    ASSERT_EQ(runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf 'hello\\n' | gzip > \"$0\""), gz}).exitCode, 0);
    auto r = KivArchiver::extractOnWorker(gz, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    EXPECT_EQ(*r, box + QStringLiteral("/notes.txt"));
    EXPECT_EQ(readBytes(*r), "hello\n");

    const QString zst = box + QStringLiteral("/backup.tar.zst");
    const QString src = writeFile(QStringLiteral("src/inner.txt"), "zst");
    // With -C the entry is stored as plain inner.txt, without the folders above it, so a single
    // item lies at the top.
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"), {QStringLiteral("--zstd"), QStringLiteral("-cf"), zst, QStringLiteral("-C"),
                                                           home() + QStringLiteral("/src"), QStringLiteral("inner.txt")})
                  .exitCode,
              0);
    r = KivArchiver::extractOnWorker(zst, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    EXPECT_EQ(*r, box + QStringLiteral("/inner.txt"));
    EXPECT_FALSE(QFileInfo::exists(box + QStringLiteral("/backup.tar")));
}

// No password and a wrong password are separate errors, so a caller can tell a first question from
// a repeated one. The zip and the 7z both have to keep them apart, and a wrong try must not leave
// a half-written file.
TEST_F(ArchiverExtract, lockedArchivesNeedTheirPasswordAndLeaveNothingWhenItIsWrong)
{
    const QString locked = zip(QStringLiteral("locked.zip"), {{QStringLiteral("s.txt"), T::file, "secret"}}, QStringLiteral("right"));
    EXPECT_EQ(KivArchiver::extractOnWorker(locked, std::nullopt, options(), {}).error(), KivArchiveError::needsPassword());
    EXPECT_EQ(KivArchiver::extractOnWorker(locked, QStringLiteral("wrong"), options(), {}).error(), KivArchiveError::wrongPassword());
    EXPECT_EQ(boxContents(), QStringList{QStringLiteral("locked.zip")});
    // The right password works after two failed tries and gives the plain name s.txt. Had a failed
    // try left its file behind, the name would carry a number.
    EXPECT_EQ(KivArchiver::extractOnWorker(locked, QStringLiteral("right"), options(), {}), box + QStringLiteral("/s.txt"));

    const QString item = writeFile(QStringLiteral("in/t.txt"), "seven");
    KivArchiveOptions o;
    o.name = QStringLiteral("seven");
    o.format = KivArchiveFormat::sevenZip;
    o.password = QStringLiteral("right");
    o.saveTo = box;
    auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(KivArchiver::extractOnWorker(*made, std::nullopt, options(), {}).error(), KivArchiveError::needsPassword());
    EXPECT_EQ(KivArchiver::extractOnWorker(*made, QStringLiteral("wrong"), options(), {}).error(), KivArchiveError::wrongPassword());
    EXPECT_EQ(KivArchiver::extractOnWorker(*made, QStringLiteral("right"), options(), {}), box + QStringLiteral("/t.txt"));
    // Only the prefix is checked here, since box by now rightly holds both archives and both
    // results.
    for (const QString& n : boxContents())
        EXPECT_FALSE(n.startsWith(QStringLiteral(".KivArchive-"))) << n.toStdString();
}

// Only the first piece is passed in; the others have to be found from its name. The parts are 1 MB
// each and the content is stored uncompressed, so big.bin keeps its size and fills at least three
// of them.
TEST_F(ArchiverExtract, splitPiecesAreJoinedAndAllGoToTheTrash)
{
    const QString tree = makeTrickyTree(home() + QStringLiteral("/in"), QStringLiteral("photos"));
    KivArchiveOptions o;
    o.name = QStringLiteral("photos");
    o.level = KivArchiveLevel::store;
    o.split = KivArchiveSplit::custom;
    o.customSplitMB = 1;
    o.saveTo = box;
    // With a split, the returned path is a folder that holds the numbered pieces, not an archive
    // file. The two items lie side by side at the top, which is why the result gets a folder of
    // its own.
    auto made = KivArchiver::makeOnWorker({tree + QStringLiteral("/sub/big.bin"), tree + QStringLiteral("/Leer")}, o, {}, {});
    ASSERT_TRUE(made.has_value());
    const QString first = *made + QStringLiteral("/photos.zip.001");
    ASSERT_TRUE(QFileInfo::exists(*made + QStringLiteral("/photos.zip.003")));

    KivArchiveExtractOptions x = options();
    x.trashArchive = true;
    // The pieces lie in a folder of their own, so without a destination the result would be put in
    // there with them.
    x.destination = box;
    auto r = KivArchiver::extractOnWorker(first, std::nullopt, x, {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    EXPECT_EQ(*r, box + QStringLiteral("/photos"));
    EXPECT_EQ(readBytes(*r + QStringLiteral("/big.bin")), readBytes(tree + QStringLiteral("/sub/big.bin")));
    // The fake file manager records what it was asked to trash. Each piece has to be there, in
    // order, not just the one that was opened.
    EXPECT_EQ(files->trashed, (QStringList{first, *made + QStringLiteral("/photos.zip.002"), *made + QStringLiteral("/photos.zip.003")}));
}

// The mark is an extended attribute that tells where a download came from. It has to reach the
// unpacked folder and the files in it, and it has to be possible to take it off again. The
// symbolic link is in the archive because Linux allows no user attributes on links, and that must
// not make the job fail.
TEST_F(ArchiverExtract, originMarksFollowTheArchiveOrAreRemoved)
{
    if (!userXattrsWork(box))
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    const QString archive = tar(QStringLiteral("dl.tar"), {{QStringLiteral("d/"), T::dir}, {QStringLiteral("d/a.txt"), T::file, "a"},
                                                           {QStringLiteral("d/l"), T::symlink, {}, QStringLiteral("a.txt")}});
    const QByteArray origin = "https://example.org/dl.tar";
    ASSERT_EQ(::setxattr(QFile::encodeName(archive).constData(), "user.xdg.origin.url", origin.constData(), size_t(origin.size()), 0), 0);
    auto r = KivArchiver::extractOnWorker(archive, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value());
    // Reads the mark of the path itself without following links. A missing mark gives an empty
    // array, and so does a value longer than the 256 byte buffer, so the origin used in this test
    // has to stay short.
    auto origins = [](const QString& path) {
        char buf[256];
        const ssize_t n = ::lgetxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", buf, sizeof buf);
        return n < 0 ? QByteArray() : QByteArray(buf, int(n));
    };
    EXPECT_EQ(origins(*r), origin);
    EXPECT_EQ(origins(*r + QStringLiteral("/a.txt")), origin);
    EXPECT_EQ(KivArchiver::quarantine(archive)->attributes.size(), 1);

    // No marks to apply means that existing ones are removed, from the folder and from what lies
    // inside it.
    KivArchiver::applyQuarantine(std::nullopt, *r);
    EXPECT_TRUE(origins(*r).isEmpty());
    EXPECT_TRUE(origins(*r + QStringLiteral("/a.txt")).isEmpty());

    KivArchiveExtractOptions off = options();
    off.keepQuarantine = false;
    // The folder from the first run is still in box and is not replaced, so this run returns a
    // different path and r has to be read again.
    r = KivArchiver::extractOnWorker(archive, std::nullopt, off, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(origins(*r + QStringLiteral("/a.txt")).isEmpty());
}

// It takes two rounds: the image gives partition files, and the .hfs among them is unpacked again
// into the volume's files. Of the hidden entries .fseventsd and .DS_Store are dropped, while
// .VolumeIcon.icns is kept. Three items remain, so they are wrapped in a folder named after the
// image.
TEST_F(ArchiverExtract, diskImagesAreReadWith7ZipAndTheirVolumeClutterIsLeftBehind)
{
    // A stand-in 7-Zip that unpacks an image into one partition file, and that file into a volume.
    writeFakeTool(tools, QStringLiteral("7zz"), QStringLiteral(R"(dir="${4#-o}"; file="$6"
case "$file" in
  *.hfs) mkdir -p "$dir/.fseventsd" "$dir/Docs"; echo hi > "$dir/Read Me.txt"; : > "$dir/.VolumeIcon.icns"; : > "$dir/.DS_Store"; echo d > "$dir/Docs/d.txt" ;;
  *) printf volume > "$dir/2.hfs"; : > "$dir/0.ddm" ;;
esac)"));
    // Apart from the marker at its end the image is random bytes, so what comes out is solely what
    // the script writes.
    const QString image = writeFile(QStringLiteral("box/Installer.dmg"), randomBytes(512) + "koly");
    auto r = KivArchiver::extractOnWorker(image, std::nullopt, options(), {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    EXPECT_EQ(*r, box + QStringLiteral("/Installer"));
    QStringList got = QDir(*r).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(got, (QStringList{QStringLiteral(".VolumeIcon.icns"), QStringLiteral("Docs"), QStringLiteral("Read Me.txt")}));
    for (const QString& n : boxContents())
        EXPECT_FALSE(n.startsWith(QStringLiteral(".KivArchive-"))) << n.toStdString();

    // The script would unpack this file like any other image, so the demand for a password can't
    // come from the tool. It has to come from the marker at the start of the file.
    const QString lockedImage = writeFile(QStringLiteral("box/Locked.dmg"), QByteArray("encrcdsa") + randomBytes(512));
    EXPECT_EQ(KivArchiver::extractOnWorker(lockedImage, std::nullopt, options(), {}).error(), KivArchiveError::needsPassword());
    for (const QString& n : boxContents())
        EXPECT_FALSE(n.startsWith(QStringLiteral(".KivArchive-"))) << n.toStdString();
}

// The token is cancelled before the call, so the job meets it at its first check, and no timing is
// involved. The outcome is an error of its own kind, which callers can tell from a real failure.
TEST_F(ArchiverExtract, cancellingLeavesNothingBehind)
{
    const QString archive = zip(QStringLiteral("c.zip"), {{QStringLiteral("a.txt"), T::file, "a"}});
    CancelToken cancel;
    cancel.cancel();
    auto r = KivArchiver::extractOnWorker(archive, std::nullopt, options(), cancel);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().isCancelled());
    EXPECT_EQ(boxContents(), QStringList{QStringLiteral("c.zip")});
    EXPECT_TRUE(cacheLeftovers().isEmpty());
}

// The password is asked for before any tool is looked up: without one the answer is needsPassword,
// even though no unrar has been set up yet. The missing tool is reported only once a password is
// there to be tried.
TEST_F(ArchiverExtract, lockedRarArchivesAreUnpackedWithTheUsersUnrar)
{
    const QString rar = box + QStringLiteral("/locked.rar");
    ASSERT_TRUE(writeLockedRar(rar, QStringLiteral("secret.txt"), "not really encrypted"));
    ASSERT_TRUE(KivArchiver::needsPassword(rar));
    EXPECT_EQ(KivArchiver::extractOnWorker(rar, std::nullopt, options(), {}).error(), KivArchiveError::needsPassword());

    // This holds only while neither unrar nor rar can be found in the test's tools folder or in
    // /usr/bin.
    auto missing = KivArchiver::extractOnWorker(rar, QStringLiteral("pw"), options(), {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message,
              QStringLiteral("Opening a locked RAR archive needs WinRAR's unrar or rar tool, which isn't on this computer."));

    // A stand-in unrar: "right" unpacks, anything else is a bad password (status 11).
    writeFakeTool(tools, QStringLiteral("unrar"), QStringLiteral(R"(printf '%s\n' "$@" > ")") + home()
                      + QStringLiteral(R"(/unrar-args"; read pw; for a; do dest=$a; done
[ "$pw" = right ] || exit 11
printf 'plain' > "${dest}secret.txt")"));
    EXPECT_EQ(KivArchiver::extractOnWorker(rar, QStringLiteral("wrong"), options(), {}).error(), KivArchiveError::wrongPassword());
    auto r = KivArchiver::extractOnWorker(rar, QStringLiteral("right"), options(), {});
    ASSERT_TRUE(r.has_value()) << r.error().description().toStdString();
    EXPECT_EQ(*r, box + QStringLiteral("/secret.txt"));
    EXPECT_EQ(readBytes(*r), "plain");
    // Each run overwrites this file, so it holds the arguments of the last one, which used the
    // right password.
    const QString args = QString::fromUtf8(readBytes(home() + QStringLiteral("/unrar-args")));
    // A bare -p makes the tool ask for the password, which is then sent through its input. On the
    // command line other users of the computer could read it in the process list. The -- ends the
    // options, so an archive name that begins with a dash isn't taken for one.
    EXPECT_TRUE(args.startsWith(QStringLiteral("x\n-idq\n-y\n-p\n--\n") + rar + QLatin1Char('\n'))) << args.toStdString();
    EXPECT_FALSE(args.contains(QStringLiteral("right")));
}
