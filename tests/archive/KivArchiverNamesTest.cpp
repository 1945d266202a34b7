/*
 * Checks the naming and selection rules around an archive: where it is saved and under what free
 * name, which files go into it and what they are called inside. It also covers how outside tools
 * are run and when work should be given low priority. Most tests call one static KivArchiver
 * function and compare its exact result, using real files under a temporary home because free
 * names depend on what is on the disk. The ones named ArchiverRules need no files at all. The
 * power test swaps a process-wide folder setting and has to put it back at the end.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiver.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "shelf/KivDropCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

using ArchiverNames = TestHome;

TEST_F(ArchiverNames, outputNamesAreCleanedAndNeverTaken)
{
    const QString item = writeFile(QStringLiteral("in/a.txt"), "a");
    const QString in = home() + QStringLiteral("/in");
    // A slash or a colon in the name becomes a dash, so the name can't reach into another folder.
    EXPECT_EQ(KivArchiver::outputURL(QStringLiteral("Q3/Q4: plan"), QStringLiteral("zip"), item, false, std::nullopt),
              in + QStringLiteral("/Q3-Q4- plan.zip"));
    // An empty name falls back to "Archive".
    EXPECT_EQ(KivArchiver::outputURL(QString(), QStringLiteral("zip"), item, false, std::nullopt), in + QStringLiteral("/Archive.zip"));
    writeFile(QStringLiteral("in/Holiday.tar.gz"), "x");
    writeFile(QStringLiteral("in/Holiday 2.tar.gz"), "x");
    // The extension is passed on its own, so the number goes before all of "tar.gz". With the
    // plain name and 2 both taken, 3 is the first one free.
    EXPECT_EQ(KivArchiver::outputURL(QStringLiteral("Holiday"), QStringLiteral("tar.gz"), item, false, std::nullopt),
              in + QStringLiteral("/Holiday 3.tar.gz"));
    QDir().mkpath(in + QStringLiteral("/Holiday parts"));
    // With no extension the number simply goes at the end. Folders on the disk block a name just
    // as files do.
    EXPECT_EQ(KivArchiver::outputURL(QStringLiteral("Holiday parts"), QString(), item, true, std::nullopt),
              in + QStringLiteral("/Holiday parts 2"));
}

TEST_F(ArchiverNames, itemsInTheShelfCacheOrAReadOnlyFolderGetTheirArchiveInDownloads)
{
    // This path lies inside the shelf cache. An archive saved beside it would end up in the cache
    // too, so Downloads is expected instead.
    const QString cached = KivDropCache::newURL(QStringLiteral("photo.jpg")).toLocalFile();
    writeBytes(cached, "x");
    EXPECT_EQ(KivArchiver::outputURL(QStringLiteral("P"), QStringLiteral("zip"), cached, false, std::nullopt),
              Paths::downloads() + QStringLiteral("/P.zip"));

    // A folder that cannot be written to (here: one that is gone) is passed over.
    const QString gone = home() + QStringLiteral("/gone/a.txt");
    EXPECT_EQ(KivArchiver::outputURL(QStringLiteral("P"), QStringLiteral("zip"), gone, false, std::nullopt),
              Paths::downloads() + QStringLiteral("/P.zip"));
    // A save folder always wins, writable or not.
    EXPECT_EQ(KivArchiver::outputURL(QStringLiteral("P"), QStringLiteral("zip"), gone, false, home() + QStringLiteral("/gone")),
              home() + QStringLiteral("/gone/P.zip"));
}

TEST_F(ArchiverNames, freeNamesCountOnlyTheLastExtension)
{
    const QString dir = home() + QStringLiteral("/d");
    writeFile(QStringLiteral("d/a.txt"), "");
    EXPECT_EQ(KivArchiver::freeURL(QStringLiteral("a.txt"), dir), dir + QStringLiteral("/a 2.txt"));
    writeFile(QStringLiteral("d/a 2.txt"), "");
    EXPECT_EQ(KivArchiver::freeURL(QStringLiteral("a.txt"), dir), dir + QStringLiteral("/a 3.txt"));
    writeFile(QStringLiteral("d/backup.tar.gz"), "");
    // Here the name comes in one piece and only ".gz" counts as its extension, so the number lands
    // after "backup.tar". outputURL, which is given "tar.gz" separately, puts it in front of both.
    EXPECT_EQ(KivArchiver::freeURL(QStringLiteral("backup.tar.gz"), dir), dir + QStringLiteral("/backup.tar 2.gz"));
    QDir().mkpath(dir + QStringLiteral("/Documents"));
    EXPECT_EQ(KivArchiver::freeURL(QStringLiteral("Documents"), dir), dir + QStringLiteral("/Documents 2"));
    EXPECT_EQ(KivArchiver::freeURL(QStringLiteral("new.txt"), dir), dir + QStringLiteral("/new.txt"));
}

TEST(ArchiverRules, baseNamesDropArchiveExtensions)
{
    // Known pairs such as ".tar.gz", and a piece number after ".zip", are dropped together and in
    // any letter case. Otherwise just the last extension goes, whatever it is: "data.tar.bz3"
    // keeps its ".tar", and "a.b.c" becomes "a.b".
    const std::pair<const char*, const char*> rows[] = {
        {"/x/photos.tar.gz", "photos"}, {"/x/photos.zip.001", "photos"}, {"/x/data.tar.bz3", "data.tar"},
        {"/x/notes.TXT", "notes"},      {"/x/Backup.TAR.GZ", "Backup"}, {"/x/notes", "notes"},
        {"/x/a.b.c", "a.b"},            {"/x/site.tgz", "site"},        {"/x/x.tar.zst", "x"},
    };
    for (auto [path, base] : rows)
        EXPECT_EQ(KivArchiver::baseName(QString::fromUtf8(path)), QString::fromUtf8(base)) << path;
}

TEST(ArchiverRules, macClutterIsJudgedByWholeNames)
{
    // "Icon\r" ends in a real carriage return, which sets it apart from an ordinary file called
    // "Icon". For "._" the start of the name is enough.
    for (const char* yes : {".DS_Store", "__MACOSX", ".Spotlight-V100", ".fseventsd", ".Trashes", ".TemporaryItems", "Icon\r",
                            "._a.jpg", "._"})
        EXPECT_TRUE(KivArchiver::isMacClutter(QString::fromUtf8(yes))) << yes;
    // The comparison is case-sensitive, and "._" counts only at the beginning, so "a._b" is kept.
    for (const char* no : {"Icon", ".DS_Store.txt", ".ds_store", "a._b", "__macosx"})
        EXPECT_FALSE(KivArchiver::isMacClutter(QString::fromUtf8(no))) << no;
}

TEST(ArchiverRules, uniqueNamesAreCaseInsensitive)
{
    // The set holds lower-case names. A name is lowered for the lookup, but the result keeps the
    // letters it was given.
    QSet<QString> taken{QStringLiteral("report.pdf")};
    EXPECT_EQ(KivArchiver::uniqueName(QStringLiteral("report.PDF"), taken), QStringLiteral("report 2.PDF"));
    taken = {QStringLiteral("notes"), QStringLiteral("notes 2")};
    EXPECT_EQ(KivArchiver::uniqueName(QStringLiteral("NOTES"), taken), QStringLiteral("NOTES 3"));
    EXPECT_EQ(KivArchiver::uniqueName(QStringLiteral("Fresh.txt"), taken), QStringLiteral("Fresh.txt"));
    // The call above added its result to the set in lower case, so the next request for the same
    // name gets a number.
    EXPECT_TRUE(taken.contains(QStringLiteral("fresh.txt")));
    EXPECT_EQ(KivArchiver::uniqueName(QStringLiteral("fresh.txt"), taken), QStringLiteral("fresh 2.txt"));
    EXPECT_EQ(KivArchiver::uniqueName(QStringLiteral(".profile"), taken), QStringLiteral(".profile"));
    // A leading dot does not start an extension, so the number goes at the end and not in front of
    // ".profile".
    EXPECT_EQ(KivArchiver::uniqueName(QStringLiteral(".profile"), taken), QStringLiteral(".profile 2"));
}

TEST_F(ArchiverNames, entriesKeepChosenItemsAndLeaveOutClutterBelowThem)
{
    writeFile(QStringLiteral("a/Photos/1.jpg"), "1");
    writeFile(QStringLiteral("a/Photos/.DS_Store"), "x");
    writeFile(QStringLiteral("a/Photos/._1.jpg"), "x");
    // Nested on purpose: dropping a clutter folder must drop everything below it. With the switch
    // off, this folder, "deep" and "x" join Photos, its picture and its two clutter files, which
    // makes the seven entries expected at the end.
    writeFile(QStringLiteral("a/Photos/__MACOSX/deep/x"), "x");
    writeFile(QStringLiteral("b/Photos/2.jpg"), "22");
    // Clutter that was chosen directly, not found inside a folder, must be kept.
    const QString topClutter = writeFile(QStringLiteral("c/.DS_Store"), "ds");
    QFile::link(QStringLiteral("/etc"), home() + QStringLiteral("/c/etc link"));

    const QStringList items{home() + QStringLiteral("/a/Photos"), home() + QStringLiteral("/b/Photos"), topClutter,
                            home() + QStringLiteral("/c/etc link")};
    QStringList paths;
    const QList<KivArchiver::Entry> entries = KivArchiver::entries(items, true);
    for (const KivArchiver::Entry& e : entries)
        paths << e.path;
    // Entries follow the order of the chosen items. The second "Photos" is renamed to avoid a
    // clash, and its contents move under the new name with it.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("Photos"), QStringLiteral("Photos/1.jpg"), QStringLiteral("Photos 2"),
                                  QStringLiteral("Photos 2/2.jpg"), QStringLiteral(".DS_Store"), QStringLiteral("etc link")}));
    EXPECT_TRUE(entries[0].isDirectory);
    // Index 3 is "Photos 2/2.jpg", which holds the two bytes "22".
    EXPECT_EQ(entries[3].size, 2);
    // The link points to a folder, yet it is recorded as a link without a size, and nothing from
    // /etc is listed.
    EXPECT_TRUE(entries[5].isLink);
    EXPECT_FALSE(entries[5].isDirectory);
    EXPECT_EQ(entries[5].size, 0);

    // With the switch off, everything below the folders is kept.
    EXPECT_EQ(KivArchiver::entries({home() + QStringLiteral("/a/Photos")}, false).size(), 7);
}

TEST_F(ArchiverNames, toolFailuresNameTheToolItsStatusAndTheStartOfItsComplaint)
{
    const QString tools = home() + QStringLiteral("/bin");
    // Prints 300 zeros with blanks around them. The message trims the blanks first and then keeps
    // 160 characters, so all of those are zeros.
    const QString noisy = writeFakeTool(tools, QStringLiteral("noisy"), QStringLiteral("printf '  %0300d  \\n' 0 >&2; exit 3"));
    auto r = KivArchiver::runProcessOutput(noisy, {}, std::nullopt, std::nullopt, false, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, QStringLiteral("noisy stopped (3): ") + QString(160, QLatin1Char('0')));

    const QString quiet = writeFakeTool(tools, QStringLiteral("quiet"), QStringLiteral("exit 1"));
    r = KivArchiver::runProcessOutput(quiet, {}, std::nullopt, std::nullopt, false, {});
    ASSERT_FALSE(r.has_value());
    // With no complaint from the tool, the colon is left out as well.
    EXPECT_EQ(r.error().message, QStringLiteral("quiet stopped (1)"));

    // These two bytes are not valid UTF-8, and output that can't be read as text is treated like
    // no complaint.
    const QString binary = writeFakeTool(tools, QStringLiteral("binary"), QStringLiteral("printf '\\377\\376' >&2; exit 2"));
    r = KivArchiver::runProcessOutput(binary, {}, std::nullopt, std::nullopt, false, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, QStringLiteral("binary stopped (2)"));
}

TEST_F(ArchiverNames, toolsGetTheirInputAndOutputOnlyWhenAsked)
{
    const QString tools = home() + QStringLiteral("/bin");
    const QString echo = writeFakeTool(tools, QStringLiteral("echoer"), QStringLiteral("echo out; cat"));
    // The fourth argument is typed into the tool, and the fifth asks for its output to be
    // returned.
    auto captured = KivArchiver::runProcessOutput(echo, {}, std::nullopt, QByteArray("typed"), true, {});
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(*captured, QStringLiteral("out\ntyped"));
    // The tool still runs and succeeds; its output is just not handed back.
    auto silent = KivArchiver::runProcessOutput(echo, {}, std::nullopt, QByteArray("typed"), false, {});
    ASSERT_TRUE(silent.has_value());
    EXPECT_TRUE(silent->isEmpty());

    // The brackets show where each argument begins and ends. "a b" must stay whole and "$(x);"
    // must arrive unchanged, which proves that no shell reads them.
    const QString args = writeFakeTool(tools, QStringLiteral("args"), QStringLiteral("for a in \"$@\"; do echo \"[$a]\"; done; pwd"));
    auto listed = KivArchiver::runProcessOutput(args, {QStringLiteral("a b"), QStringLiteral("$(x);")}, tools, std::nullopt, true, {});
    ASSERT_TRUE(listed.has_value());
    // The path is made canonical because the working folder printed by the tool may have its links
    // resolved.
    EXPECT_EQ(*listed, QStringLiteral("[a b]\n[$(x);]\n") + QFileInfo(tools).canonicalFilePath() + QLatin1Char('\n'));

    // Whatever locale the application runs in, tools get glibc's UTF-8 one.
    const QString locale = writeFakeTool(tools, QStringLiteral("locale"), QStringLiteral("echo \"$LC_ALL\""));
    // Set in the test's own process to show that the tool does not simply inherit it.
    qputenv("LC_ALL", "C");
    auto named = KivArchiver::runProcessOutput(locale, {}, std::nullopt, std::nullopt, true, {});
    qunsetenv("LC_ALL");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(*named, QStringLiteral("C.UTF-8\n"));

    auto missing = KivArchiver::runProcessOutput(tools + QStringLiteral("/none"), {}, std::nullopt, std::nullopt, false, {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().message.startsWith(QStringLiteral("none couldn't be started")));
}

TEST_F(ArchiverNames, theLowPriorityRuleNeedsTheSettingAndTheBattery)
{
    const QString root = home() + QStringLiteral("/power");
    // The root is shared by the whole process, so it is reset in the last line for the tests that
    // run later.
    KivArchivePower::setPowerSupplyRootForTesting(root);
    writeFile(QStringLiteral("power/BAT0/type"), "Battery\n");
    writeFile(QStringLiteral("power/BAT0/status"), "Discharging\n");
    writeFile(QStringLiteral("power/AC/type"), "Mains\n");
    writeFile(QStringLiteral("power/AC/online"), "0\n");
    EXPECT_TRUE(KivArchivePower::onBattery());
    EXPECT_FALSE(KivArchivePower::low());
    // The text "yes" does not count as switched on; the setting has to be a real boolean.
    UserDefaults::standard().set(QStringLiteral("quavelinArchiveLowPriorityOnBattery"), QStringLiteral("yes"));
    EXPECT_FALSE(KivArchivePower::low());
    UserDefaults::standard().set(QStringLiteral("quavelinArchiveLowPriorityOnBattery"), true);
    EXPECT_TRUE(KivArchivePower::low());
    // Mains power decides: the battery file still says "Discharging", but an adapter that is
    // online means not on battery.
    writeFile(QStringLiteral("power/AC/online"), "1\n");
    EXPECT_FALSE(KivArchivePower::onBattery());
    EXPECT_FALSE(KivArchivePower::low());
    // A machine without any power supply folder counts as running on mains.
    KivArchivePower::setPowerSupplyRootForTesting(home() + QStringLiteral("/nothing"));
    EXPECT_FALSE(KivArchivePower::onBattery());
    KivArchivePower::setPowerSupplyRootForTesting(std::nullopt);
}
