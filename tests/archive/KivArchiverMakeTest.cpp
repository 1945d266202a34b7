/*
 * Checks how archives are made, split, cancelled and refused by calling KivArchiver::makeOnWorker
 * on small files in a temporary home, and checks the option strings and command lines it hands to
 * libarchive, 7-Zip and rar. A typical test writes input under "in", fills a KivArchiveOptions,
 * runs the maker, then reads the result path or error and looks at the disk. Several tests also
 * look in the shelf cache afterwards, because a job must leave no folder there whether it
 * succeeds, fails or is cancelled. Fake shell tools take the place of 7zz and rar where the
 * arguments or a failure are the point.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiver.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class ArchiverMake : public ToolFolderHome {
protected:
    // Job folders left in the shelf cache.
    QStringList cacheLeftovers() const
    {
        // A KivDrop folder that was never created lists as empty, so a job that never touched the
        // cache also counts as leaving nothing. Hidden entries are not listed, because
        // QDir::Hidden is not in the filter.
        return QDir(Paths::caches() + QStringLiteral("/KivDrop")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    KivArchiveOptions options(KivArchiveFormat format = KivArchiveFormat::zip) const
    {
        // Fields not set here keep their defaults, and some tests depend on that, such as
        // verification being on and Mac clutter being left out. The name is what the expected
        // paths below start from, as in "in/Holiday.zip".
        KivArchiveOptions o;
        o.name = QStringLiteral("Holiday");
        o.format = format;
        return o;
    }
};

} // namespace

TEST_F(ArchiverMake, refusesWhatCannotBeMadeBeforeTouchingAnything)
{
    const QString item = writeFile(QStringLiteral("in/a.txt"), "a");
    struct Row {
        QStringList items;
        KivArchiveFormat format;
        QString password;
        QString message;
    };
    // Each row has one reason to be refused, so its message can't come from another check. The
    // last two take their text from unavailableReason, which must hold a value here, as DMG and
    // RAR count as unavailable in this setup.
    const Row rows[] = {
        {{}, KivArchiveFormat::zip, {}, QStringLiteral("There's nothing to archive.")},
        {{item}, KivArchiveFormat::tar, QStringLiteral("pw"), QStringLiteral("TAR archives can't have a password. Choose ZIP or DMG to lock it.")},
        {{item}, KivArchiveFormat::tarXz, QStringLiteral("pw"), QStringLiteral("XZ archives can't have a password. Choose ZIP or DMG to lock it.")},
        {{item}, KivArchiveFormat::sevenZip, QStringLiteral("pw"),
         QStringLiteral("A 7z password needs the 7-Zip tool, which isn't on this Mac. Choose ZIP to lock it with a password.")},
        {{item}, KivArchiveFormat::dmg, {}, *KivArchiveFormats::unavailableReason(KivArchiveFormat::dmg)},
        {{item}, KivArchiveFormat::rar, {}, *KivArchiveFormats::unavailableReason(KivArchiveFormat::rar)},
    };
    for (const Row& r : rows) {
        KivArchiveOptions o = options(r.format);
        o.password = r.password;
        auto made = KivArchiver::makeOnWorker(r.items, o, {}, {});
        // This has to be an assert, since reading error() from a result that holds a value is
        // undefined.
        ASSERT_FALSE(made.has_value());
        EXPECT_EQ(made.error().description(), r.message);
    }
    // These two checks run after all the rows, so anything a refused job left behind, in the cache
    // or next to the source, would show up here.
    EXPECT_TRUE(cacheLeftovers().isEmpty());
    EXPECT_EQ(QDir(home() + QStringLiteral("/in")).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

TEST_F(ArchiverMake, splitArchivesGoToAFreePartsFolderAndLeaveNoWholeArchive)
{
    const QString item = home() + QStringLiteral("/in/big.bin");
    // Two full pieces of 1 MiB and 10 bytes over: the ten bytes and the ZIP's own headers have to
    // go into a third piece.
    writeBytes(item, randomBytes(2 * 1048576 + 10));
    // Takes the plain name, so the job has to move on to "Holiday 2". The parts folder and the
    // pieces inside it must then share that number.
    writeFile(QStringLiteral("in/Holiday.zip"), "in the way");
    KivArchiveOptions o = options();
    // Stored data keeps its size, which makes the number of pieces predictable.
    o.level = KivArchiveLevel::store;
    o.split = KivArchiveSplit::custom;
    o.customSplitMB = 1;
    auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
    ASSERT_TRUE(made.has_value()) << made.error().description().toStdString();
    EXPECT_EQ(*made, home() + QStringLiteral("/in/Holiday 2 parts"));
    EXPECT_EQ(QDir(*made).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Holiday 2.zip.001"), QStringLiteral("Holiday 2.zip.002"), QStringLiteral("Holiday 2.zip.003")}));
    // The whole archive is an intermediate product when splitting, and must be gone once the
    // pieces exist.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/in/Holiday 2.zip")));
    EXPECT_TRUE(cacheLeftovers().isEmpty());

    // Formats that cannot be split ignore the choice.
    o.format = KivArchiveFormat::tarGz;
    // The split setting is still on, yet the result is one file. It has no number, because
    // "Holiday.tar.gz" is free and the ZIP in the way has another extension.
    made = KivArchiver::makeOnWorker({item}, o, {}, {});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, home() + QStringLiteral("/in/Holiday.tar.gz"));
}

TEST_F(ArchiverMake, emptyFilesReportOnlyTheVerifyAndDoneSteps)
{
    const QString a = writeFile(QStringLiteral("in/a"), "");
    const QString b = writeFile(QStringLiteral("in/b"), "");
    QList<double> seen;
    // Progress while writing is counted in bytes, and two empty files have none, so no report
    // comes from the writing itself. What remains is 0.97 for the check and 1.0 at the end.
    auto made = KivArchiver::makeOnWorker({a, b}, options(), [&](double p) { seen << p; }, {});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(seen, (QList<double>{0.97, 1.0}));
}

TEST_F(ArchiverMake, progressRisesToNinetyFivePercentWhileWriting)
{
    const QString item = home() + QStringLiteral("/in/big.bin");
    // Three MiB give three writing reports, one for each MiB, followed by the final one.
    writeBytes(item, randomBytes(3 * 1048576));
    QList<double> seen;
    KivArchiveOptions o = options();
    // Without the check the 0.97 step disappears, which is why the list has four values and not
    // five.
    o.verify = false;
    ASSERT_TRUE(KivArchiver::makeOnWorker({item}, o, [&](double p) { seen << p; }, {}).has_value());
    ASSERT_EQ(seen.size(), 4);
    // Writing fills the first 95 percent in proportion to the bytes done: 0.95 / 3 is about 0.317
    // after the first MiB, and the third reaches 0.95.
    EXPECT_DOUBLE_EQ(seen[0], 0.95 / 3);
    EXPECT_DOUBLE_EQ(seen[2], 0.95);
    EXPECT_EQ(seen[3], 1.0);
}

TEST_F(ArchiverMake, cancellingWhileWritingRemovesTheHalfMadeArchive)
{
    const QString item = home() + QStringLiteral("/in/big.bin");
    // Has to be larger than one progress step, so that there is still data to write when the first
    // report cancels the job.
    writeBytes(item, randomBytes(4 * 1048576));
    // ZIP through libarchive's own file, tar.zst through the compressing workers.
    for (KivArchiveFormat format : {KivArchiveFormat::zip, KivArchiveFormat::tarZst}) {
        // Each format needs a fresh token, as the one from the round before is already cancelled.
        CancelToken cancel;
        // Cancelling from the progress callback guarantees that writing has begun, so there is a
        // partial archive to clean up.
        auto made = KivArchiver::makeOnWorker({item}, options(format), [&](double) { cancel.cancel(); }, cancel);
        ASSERT_FALSE(made.has_value());
        EXPECT_TRUE(made.error().isCancelled());
        // The raw value of a format doubles as its file extension here.
        EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/in/Holiday.") + rawValue(format))) << rawValue(format).toStdString();
        EXPECT_TRUE(cacheLeftovers().isEmpty());
        // Cleaning up must not reach the source file.
        EXPECT_TRUE(QFileInfo::exists(item));
    }
}

TEST_F(ArchiverMake, aLinkToAFolderIsStoredAsALink)
{
    writeFile(QStringLiteral("in/target/inner.txt"), "x");
    const QString link = home() + QStringLiteral("/in/shortcut");
    // The first argument is what the link points to, the second is where the link is made.
    QFile::link(home() + QStringLiteral("/in/target"), link);
    auto made = KivArchiver::makeOnWorker({link}, options(KivArchiveFormat::tar), {}, {});
    ASSERT_TRUE(made.has_value());
    auto rows = KivArchiver::list(*made);
    ASSERT_TRUE(rows.has_value());
    // A single row shows that the link was not followed; otherwise "inner.txt" would be listed as
    // well.
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().path, QStringLiteral("shortcut"));
    // The listing gives the name but not the target, so bsdtar is asked for the long form, which
    // prints links as "name -> target".
    const ToolRun t = runTool(QStringLiteral("/usr/bin/bsdtar"), {QStringLiteral("-tvf"), *made});
    EXPECT_TRUE(t.output.contains("shortcut -> " + QFile::encodeName(home()) + "/in/target")) << t.output.toStdString();
}

TEST_F(ArchiverMake, writerOptionsFollowFormatAndLevel)
{
    struct Row {
        KivArchiveFormat format;
        KivArchiveLevel level;
        KivArchiveMethod method;
        QString password;
        KivArchiveLock lock;
        QStringList expected;
    };
    using F = KivArchiveFormat;
    using L = KivArchiveLevel;
    using M = KivArchiveMethod;
    // The method matters for 7z alone, and there "store" overrides it with "copy". ZIP always
    // names its header charset, and adds an encryption option when there is a password. Plain TAR
    // has nothing to set. For "store", gzip and xz go down to level 0, while bzip2 gets 1, the
    // lowest level it has.
    const Row rows[] = {
        {F::zip, L::store, M::lzma2, {}, KivArchiveLock::standard,
         {QStringLiteral("zip:hdrcharset=UTF-8"), QStringLiteral("zip:compression=store")}},
        {F::zip, L::best, M::lzma2, QStringLiteral("p"), KivArchiveLock::standard,
         {QStringLiteral("zip:hdrcharset=UTF-8"), QStringLiteral("zip:compression=deflate,zip:compression-level=9"),
          QStringLiteral("zip:encryption=traditional")}},
        {F::zip, L::fast, M::lzma2, QStringLiteral("p"), KivArchiveLock::aes256,
         {QStringLiteral("zip:hdrcharset=UTF-8"), QStringLiteral("zip:compression=deflate,zip:compression-level=1"),
          QStringLiteral("zip:encryption=aes256")}},
        {F::sevenZip, L::store, M::ppmd, {}, KivArchiveLock::standard, {QStringLiteral("7zip:compression=copy")}},
        {F::sevenZip, L::fast, M::ppmd, {}, KivArchiveLock::standard,
         {QStringLiteral("7zip:compression=ppmd"), QStringLiteral("7zip:compression-level=1")}},
        {F::tar, L::best, M::lzma2, {}, KivArchiveLock::standard, {}},
        {F::tarGz, L::store, M::lzma2, {}, KivArchiveLock::standard, {QStringLiteral("gzip:compression-level=0")}},
        {F::tarBz2, L::store, M::lzma2, {}, KivArchiveLock::standard, {QStringLiteral("bzip2:compression-level=1")}},
        {F::tarXz, L::store, M::lzma2, {}, KivArchiveLock::standard, {QStringLiteral("xz:compression-level=0")}},
        {F::tarZst, L::best, M::lzma2, {}, KivArchiveLock::standard, {QStringLiteral("zstd:compression-level=19")}},
        {F::tarLz4, L::normal, M::lzma2, {}, KivArchiveLock::standard, {QStringLiteral("lz4:compression-level=1")}},
        {F::tarLz4, L::best, M::lzma2, {}, KivArchiveLock::standard, {QStringLiteral("lz4:compression-level=9")}},
    };
    for (const Row& r : rows) {
        KivArchiveOptions o = options(r.format);
        o.level = r.level;
        o.method = r.method;
        o.password = r.password;
        o.lock = r.lock;
        // Compares whole lists, so the order of the options counts as well as their text.
        EXPECT_EQ(KivArchiver::writerOptions(o), r.expected) << rawValue(r.format).toStdString() << " " << rawValue(r.level).toStdString();
    }
}

TEST_F(ArchiverMake, sevenZipAndRarArgumentsNeverCarryThePassword)
{
    KivArchiveOptions o = options(KivArchiveFormat::sevenZip);
    o.level = KivArchiveLevel::store;
    o.password = QStringLiteral("hunter2");
    o.encryptNames = true;
    o.leaveOutMacFiles = true;
    // A bare "-p" makes the tool ask for the password, which keeps it out of the process list.
    // Storing drops the method switch, hiding names adds "-mhe=on", and "--" ends the switches so
    // that a path starting with a dash is not taken for one. The archive path must come straight
    // after it, before the items.
    EXPECT_EQ(KivArchiver::sevenZipArguments({QStringLiteral("/a"), QStringLiteral("/b")}, QStringLiteral("/o.7z"), o),
              (QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y"), QStringLiteral("-bd"),
                           QStringLiteral("-mx=0"), QStringLiteral("-p"), QStringLiteral("-mhe=on"), QStringLiteral("-snl"),
                           QStringLiteral("-xr!.DS_Store"), QStringLiteral("-xr!._*"), QStringLiteral("-xr!__MACOSX"),
                           QStringLiteral("--"), QStringLiteral("/o.7z"), QStringLiteral("/a"), QStringLiteral("/b")}));
    o.level = KivArchiveLevel::best;
    o.method = KivArchiveMethod::bzip2;
    o.encryptNames = false;
    o.leaveOutMacFiles = false;
    // The same call with the choices turned round: a real level brings in "-m0=BZip2", and the
    // switches for hidden names and Mac clutter are gone.
    EXPECT_EQ(KivArchiver::sevenZipArguments({QStringLiteral("/a")}, QStringLiteral("/o.7z"), o),
              (QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y"), QStringLiteral("-bd"),
                           QStringLiteral("-mx=9"), QStringLiteral("-p"), QStringLiteral("-m0=BZip2"), QStringLiteral("-snl"),
                           QStringLiteral("--"), QStringLiteral("/o.7z"), QStringLiteral("/a")}));

    writeFakeTool(tools, QStringLiteral("rar"), QStringLiteral("exit 0"));
    KivArchiveOptions r = options(KivArchiveFormat::rar);
    r.password = QStringLiteral("hunter2");
    r.encryptNames = true;
    r.verify = true;
    // "-hp" replaces "-p" when names are hidden too, and "-t" comes from the verify choice. The
    // volume size is passed in ready-made and only gets its "-v" prefix. The clutter patterns
    // appear although nothing here asks for them, as leaving Mac files out is the default.
    EXPECT_EQ(KivArchiver::rarArguments({QStringLiteral("/a")}, QStringLiteral("/o.rar"), r, QStringLiteral("102400k")),
              (QStringList{QStringLiteral("a"), QStringLiteral("-idq"), QStringLiteral("-y"), QStringLiteral("-r"), QStringLiteral("-ep1"),
                           QStringLiteral("-m3"), QStringLiteral("-t"), QStringLiteral("-v102400k"), QStringLiteral("-hp"),
                           QStringLiteral("-x*.DS_Store"), QStringLiteral("-x*/._*"), QStringLiteral("-x*/__MACOSX"),
                           QStringLiteral("--"), QStringLiteral("/o.rar"), QStringLiteral("/a")}));
}

TEST_F(ArchiverMake, rarSplitsIntoThePartsFolderAndGetsThePasswordOnItsInput)
{
    // A stand-in rar that records what it was given and writes one volume.
    writeFakeTool(tools, QStringLiteral("rar"),
                  QStringLiteral("printf '%s\\n' \"$@\" > \"$HOME_LOG/args\"; cat > \"$HOME_LOG/stdin\";"
                                 " for a; do out=$prev; prev=$a; done; out=$(printf '%s\\n' \"$@\" | sed -n '/^--$/{n;p}');"
                                 " printf volume > \"${out%.rar}.part1.rar\""));
    // The script finds its log folder through the environment it inherits, so this must be set
    // before the job starts. It is unset right after the job, ahead of the first assert that could
    // end the test early.
    qputenv("HOME_LOG", home().toUtf8());
    const QString item = writeFile(QStringLiteral("in/a.txt"), "a");
    KivArchiveOptions o = options(KivArchiveFormat::rar);
    o.split = KivArchiveSplit::mb100;
    // Letters outside ASCII show which encoding the password is sent in.
    o.password = QStringLiteral("pässwörd");
    o.encryptNames = false;
    auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
    qunsetenv("HOME_LOG");
    ASSERT_TRUE(made.has_value()) << made.error().description().toStdString();
    EXPECT_EQ(*made, home() + QStringLiteral("/in/Holiday parts"));
    EXPECT_EQ(QDir(*made).entryList(QDir::Files), QStringList{QStringLiteral("Holiday.part1.rar")});
    // The script writes one argument per line, which makes a plain split at newlines enough.
    const QStringList args = QString::fromUtf8(readBytes(home() + QStringLiteral("/args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 100 MB is passed as 100 * 1024 = 102400 k.
    EXPECT_TRUE(args.contains(QStringLiteral("-v102400k")));
    // Plain "-p" and not "-hp", because the names are left readable.
    EXPECT_TRUE(args.contains(QStringLiteral("-p")));
    for (const QString& a : args)
        EXPECT_FALSE(a.contains(QStringLiteral("pässwörd")));
    // The password arrives as UTF-8 with one newline, and nothing else is typed. The script reads
    // to the end of its input, so the job must also close that input or the tool would never
    // finish.
    EXPECT_EQ(readBytes(home() + QStringLiteral("/stdin")), QStringLiteral("pässwörd\n").toUtf8());
}

TEST_F(ArchiverMake, aFailingToolLeavesNothingBehind)
{
    // Writes part of the output before it fails, taking the path from the argument after "--" as
    // the real tool would.
    writeFakeTool(tools, QStringLiteral("7zz"), QStringLiteral("out=$(printf '%s\\n' \"$@\" | sed -n '/^--$/{n;p}'); printf half > \"$out\";"
                                                              " echo 'disk full' >&2; exit 2"));
    const QString item = writeFile(QStringLiteral("in/a.txt"), "a");
    KivArchiveOptions o = options(KivArchiveFormat::sevenZip);
    // A locked 7z needs the tool, so the password is what brings the script above into play.
    o.password = QStringLiteral("pw");
    auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
    ASSERT_FALSE(made.has_value());
    // The message is built from the tool's name, its exit status and what it wrote to its error
    // output.
    EXPECT_EQ(made.error().description(), QStringLiteral("7zz stopped (2): disk full"));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/in/Holiday.7z")));
    EXPECT_TRUE(cacheLeftovers().isEmpty());
}

TEST_F(ArchiverMake, piecesJoinBackToTheArchive)
{
    struct Row {
        qint64 archive;
        qint64 piece;
        QList<qint64> sizes;
    };
    // Covers a short last piece, an exact multiple that must not end in an empty piece, an archive
    // smaller than one piece, and one byte over three full MiB.
    const Row rows[] = {{60, 25, {25, 25, 10}}, {50, 25, {25, 25}}, {10, 25, {10}}, {3 * 1048576 + 1, 1048576, {1048576, 1048576, 1048576, 1}}};
    int n = 0;
    for (const Row& r : rows) {
        const QString archive = home() + QStringLiteral("/a%1.zip").arg(n);
        const QString into = home() + QStringLiteral("/p%1").arg(n++);
        QDir().mkpath(into);
        // n was raised just above, so it serves as a different seed for each row.
        const QByteArray bytes = randomBytes(r.archive, quint32(n));
        writeBytes(archive, bytes);
        ASSERT_TRUE(KivArchiver::cutIntoPieces(archive, r.piece, into, QStringLiteral("A.zip"), {}).has_value());
        // Sorting by name gives the pieces in their proper order because the numbers are padded
        // with zeros.
        const QStringList names = QDir(into).entryList(QDir::Files, QDir::Name);
        // Must stop the test on a mismatch, as the loop below uses the same index for both lists.
        ASSERT_EQ(names.size(), r.sizes.size());
        QByteArray joined;
        for (int k = 0; k < names.size(); ++k) {
            // Pieces are numbered from 1, while the loop counts from 0.
            EXPECT_EQ(names[k], KivArchiver::pieceName(QStringLiteral("A.zip"), k + 1));
            EXPECT_EQ(QFileInfo(QDir(into).filePath(names[k])).size(), r.sizes[k]);
            joined += readBytes(QDir(into).filePath(names[k]));
        }
        EXPECT_EQ(joined, bytes);
    }
    // Numbers are padded to three digits but never cut: piece 1000 simply gets four. From there
    // on, sorting by name no longer matches the piece order.
    EXPECT_EQ(KivArchiver::pieceName(QStringLiteral("A.zip"), 7), QStringLiteral("A.zip.007"));
    EXPECT_EQ(KivArchiver::pieceName(QStringLiteral("A.zip"), 1000), QStringLiteral("A.zip.1000"));
}
