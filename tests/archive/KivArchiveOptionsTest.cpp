/*
 * Pins down how archive and extraction options are read from stored settings, written back and
 * turned into sizes and summary text. The fixture points the tool search at two empty folders, so
 * a format that needs an outside tool is available only after a test has put a fake one there.
 * Settings are written under their raw keys, which makes the key names and stored spellings part
 * of what is checked. Most tests follow the same path: store a value, build the options, compare
 * the fields.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiveOptions.h"
#include "archive/KivArchiveShelfBridge.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class ArchiveOptions : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        tools = home() + QStringLiteral("/tools");
        local = home() + QStringLiteral("/local");
        QDir().mkpath(tools);
        QDir().mkpath(local);
        // The order of this list matters: tools is searched before local. Replacing the search
        // folders also keeps programs installed on the machine from changing the results.
        KivArchiveTools::setFoldersForTesting(QStringList{tools, local});
    }
    void TearDown() override
    {
        // Both overrides are static and would outlast the test, so they are cleared here even for
        // tests that never set the second one.
        KivArchiveTools::setFoldersForTesting(std::nullopt);
        KivArchiveShelfBridge::setTestModeForTesting(std::nullopt);
        TestHome::TearDown();
    }
    UserDefaults& defaults() { return UserDefaults::standard(); }
    QString tools;
    QString local;
};

} // namespace

TEST_F(ArchiveOptions, rememberedWithoutSettingsIsAPlainZip)
{
    // These are the fallback values for every setting, and other tests rely on them when a stored
    // value is unusable.
    const KivArchiveOptions o = KivArchiveOptions::remembered(QStringLiteral("Report"));
    EXPECT_EQ(o.name, QStringLiteral("Report"));
    EXPECT_EQ(o.format, KivArchiveFormat::zip);
    EXPECT_EQ(o.level, KivArchiveLevel::normal);
    EXPECT_EQ(o.method, KivArchiveMethod::lzma2);
    EXPECT_TRUE(o.password.isEmpty());
    EXPECT_EQ(o.lock, KivArchiveLock::standard);
    EXPECT_TRUE(o.encryptNames);
    EXPECT_EQ(o.split, KivArchiveSplit::off);
    EXPECT_EQ(o.customSplitMB, 10);
    EXPECT_FALSE(o.eachSeparately);
    EXPECT_TRUE(o.leaveOutMacFiles);
    EXPECT_TRUE(o.verify);
    EXPECT_FALSE(o.trashOriginals);
    EXPECT_FALSE(o.saveTo.has_value());
    EXPECT_EQ(o.summary(), QStringLiteral("ZIP, normal"));
}

TEST_F(ArchiveOptions, storedValuesOfTheWrongKindGiveTheDefaults)
{
    // Stored names are matched exactly, including case: AES256 falls back to standard, while
    // aes256 further down is accepted.
    defaults().set(QStringLiteral("quavelinArchiveLock"), QStringLiteral("AES256"));
    // Text is not converted to a boolean. The string "false" is ignored and verify keeps its
    // default of true.
    defaults().set(QStringLiteral("quavelinArchiveVerify"), QStringLiteral("false"));
    defaults().set(QStringLiteral("quavelinArchiveLevel"), QStringLiteral("ultra"));
    // Text is not converted to a number either, so the size stays at 10 and does not become 40.
    defaults().set(QStringLiteral("quavelinArchiveCustomSplitMB"), QStringLiteral("40"));
    defaults().set(QStringLiteral("quavelinArchiveFormat"), 7);
    KivArchiveOptions o = KivArchiveOptions::remembered(QStringLiteral("x"));
    EXPECT_EQ(o.lock, KivArchiveLock::standard);
    EXPECT_TRUE(o.verify);
    EXPECT_EQ(o.level, KivArchiveLevel::normal);
    EXPECT_EQ(o.customSplitMB, 10);
    EXPECT_EQ(o.format, KivArchiveFormat::zip);

    defaults().set(QStringLiteral("quavelinArchiveLock"), QStringLiteral("aes256"));
    EXPECT_EQ(KivArchiveOptions::remembered(QStringLiteral("x")).lock, KivArchiveLock::aes256);
}

TEST_F(ArchiveOptions, aFormatWhoseToolIsMissingComesBackAsZipUntilTheToolIsThere)
{
    defaults().set(QStringLiteral("quavelinArchiveFormat"), QStringLiteral("rar"));
    // The stored choice is rar, but with no rar tool in either folder the options come back as
    // zip.
    EXPECT_EQ(KivArchiveOptions::remembered(QString()).format, KivArchiveFormat::zip);
    ASSERT_TRUE(KivArchiveFormats::unavailableReason(KivArchiveFormat::rar).has_value());
    EXPECT_FALSE(KivArchiveFormats::supportsPassword(KivArchiveFormat::rar));

    writeFakeTool(local, QStringLiteral("rar"), QStringLiteral("exit 0"));
    // Availability is looked up again on each call, so adding the tool takes effect at once,
    // without a restart or a cache to clear.
    EXPECT_EQ(KivArchiveOptions::remembered(QString()).format, KivArchiveFormat::rar);
    EXPECT_FALSE(KivArchiveFormats::unavailableReason(KivArchiveFormat::rar).has_value());
    EXPECT_TRUE(KivArchiveFormats::supportsPassword(KivArchiveFormat::rar));
    // The fallback to zip happened only in the returned options. Had it been written back, the
    // user's choice would be lost by the time the tool appeared.
    EXPECT_EQ(defaults().stringValue(QStringLiteral("quavelinArchiveFormat")), QStringLiteral("rar"));
}

TEST_F(ArchiveOptions, appleFormatsAreHonestlyUnavailableAndTheTarFamilyNeedsNoTool)
{
    EXPECT_TRUE(KivArchiveFormats::unavailableReason(KivArchiveFormat::aar).has_value());
    EXPECT_TRUE(KivArchiveFormats::unavailableReason(KivArchiveFormat::dmg).has_value());
    // Both tool folders are empty at this point, so these formats have to be available without an
    // outside program.
    for (KivArchiveFormat f : {KivArchiveFormat::zip, KivArchiveFormat::sevenZip, KivArchiveFormat::tar, KivArchiveFormat::tarGz,
                               KivArchiveFormat::tarBz2, KivArchiveFormat::tarXz, KivArchiveFormat::tarZst,
                               KivArchiveFormat::tarLz4, KivArchiveFormat::iso})
        EXPECT_FALSE(KivArchiveFormats::unavailableReason(f).has_value()) << rawValue(f).toStdString();
    // A format with no way to make it here is treated like one with a missing tool, and a stored
    // dmg comes back as zip.
    defaults().set(QStringLiteral("quavelinArchiveFormat"), QStringLiteral("dmg"));
    EXPECT_EQ(KivArchiveOptions::remembered(QString()).format, KivArchiveFormat::zip);
}

TEST_F(ArchiveOptions, toolFoldersComeBeforeNamesWithinThem)
{
    EXPECT_FALSE(KivArchiveTools::sevenZip().has_value());
    EXPECT_FALSE(KivArchiveFormats::supportsPassword(KivArchiveFormat::sevenZip));
    writeFakeTool(local, QStringLiteral("7zz"), QStringLiteral("exit 0"));
    const QString first = writeFakeTool(tools, QStringLiteral("7z"), QStringLiteral("exit 0"));
    // The folder decides before the name does: 7z in the first folder wins over 7zz in the second.
    EXPECT_EQ(KivArchiveTools::sevenZip(), first);
    EXPECT_TRUE(KivArchiveFormats::supportsPassword(KivArchiveFormat::sevenZip));
    // A file that cannot be run is no tool.
    writeBytes(tools + QStringLiteral("/zstd"), "#!/bin/sh\n");
    EXPECT_FALSE(KivArchiveTools::find({QStringLiteral("zstd")}).has_value());
}

TEST_F(ArchiveOptions, rememberWritesTheChoicesButNeverNamesPasswordsOrEachSeparately)
{
    KivArchiveOptions o = KivArchiveOptions::remembered(QStringLiteral("a"));
    // The values differ from the defaults, so finding them in the settings proves that remember()
    // wrote them.
    o.format = KivArchiveFormat::tarXz;
    o.level = KivArchiveLevel::best;
    o.password = QStringLiteral("secret");
    o.eachSeparately = true;
    o.customSplitMB = 33;
    o.verify = false;
    o.remember();
    EXPECT_EQ(defaults().stringValue(QStringLiteral("quavelinArchiveFormat")), QStringLiteral("tar.xz"));
    EXPECT_EQ(defaults().stringValue(QStringLiteral("quavelinArchiveLevel")), QStringLiteral("best"));
    EXPECT_EQ(defaults().integerValue(QStringLiteral("quavelinArchiveCustomSplitMB")), 33);
    EXPECT_EQ(defaults().boolValue(QStringLiteral("quavelinArchiveVerify")), false);
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("quavelinArchiveEachSeparately")));
    // Searches every stored value instead of one key, so the password would be found under
    // whatever name it had been saved.
    for (const QString& k : defaults().persistentDomain().keys())
        EXPECT_FALSE(defaults().persistentDomain().value(k).toString().contains(QStringLiteral("secret")));
    const KivArchiveOptions back = KivArchiveOptions::remembered(QStringLiteral("b"));
    EXPECT_EQ(back.format, KivArchiveFormat::tarXz);
    // eachSeparately was true in the remembered options but comes back false, because it applies
    // to a single run.
    EXPECT_FALSE(back.eachSeparately);
    EXPECT_TRUE(back.password.isEmpty());

    UserDefaults& d = defaults();
    // Removes the value written by the first remember() call, otherwise the check below would find
    // the old entry.
    d.remove(QStringLiteral("quavelinArchiveFormat"));
    KivArchiveShelfBridge::setTestModeForTesting(true);
    // In the shelf's test mode remember() must leave the settings alone, so the removed key stays
    // absent.
    o.remember();
    EXPECT_FALSE(d.hasStoredValue(QStringLiteral("quavelinArchiveFormat")));
}

TEST_F(ArchiveOptions, piecesAndSummaries)
{
    // One case for the table: the option values to set, followed by the expected splitBytes(),
    // splitTitle() and summary(). The custom size is in megabytes, while the expected size is in
    // bytes.
    struct Row {
        KivArchiveFormat format;
        KivArchiveLevel level;
        KivArchiveMethod method;
        QString password;
        KivArchiveLock lock;
        KivArchiveSplit split;
        qint64 custom;
        qint64 bytes;
        QString title;
        QString summary;
    };
    using F = KivArchiveFormat;
    using L = KivArchiveLevel;
    using M = KivArchiveMethod;
    using S = KivArchiveSplit;
    // The 7z rows with a password need this tool, since the summary mentions a password only when
    // the format can apply it.
    writeFakeTool(local, QStringLiteral("7zz"), QStringLiteral("exit 0"));
    // A megabyte is 1048576 bytes, so 25 MB gives 26214400. Custom sizes of 0 and -5 are raised to
    // 1 MB, and 9000000000000 is lowered to 8796093022207, the largest count whose product still
    // fits a signed 64-bit integer. Titles show the number as entered, without these limits.
    // Formats that cannot be split return 0 bytes and leave the pieces out of the summary, as the
    // GZIP row does despite its 100 MB title. Only 7z names its method, and not at the store
    // level, where nothing is compressed.
    const Row rows[] = {
        {F::zip, L::best, M::lzma2, QStringLiteral("x"), KivArchiveLock::aes256, S::mb25, 10, 26214400, QStringLiteral("25 MB"),
         QStringLiteral("ZIP, best, AES-256 password, in 25 MB pieces")},
        {F::zip, L::normal, M::lzma2, QStringLiteral("x"), KivArchiveLock::standard, S::off, 10, 0, QStringLiteral("Off"),
         QStringLiteral("ZIP, normal, Standard password")},
        {F::sevenZip, L::fast, M::ppmd, QStringLiteral("x"), KivArchiveLock::standard, S::off, 10, 0, QStringLiteral("Off"),
         QStringLiteral("7Z, fast, PPMd, password")},
        {F::sevenZip, L::store, M::bzip2, QString(), KivArchiveLock::standard, S::gb1, 10, 1073741824, QStringLiteral("1 GB"),
         QStringLiteral("7Z, store, in 1 GB pieces")},
        {F::tar, L::best, M::lzma2, QString(), KivArchiveLock::standard, S::off, 10, 0, QStringLiteral("Off"), QStringLiteral("TAR")},
        {F::tarGz, L::fast, M::lzma2, QString(), KivArchiveLock::standard, S::mb100, 10, 0, QStringLiteral("100 MB"),
         QStringLiteral("GZIP, fast")},
        {F::iso, L::best, M::lzma2, QStringLiteral("x"), KivArchiveLock::standard, S::off, 10, 0, QStringLiteral("Off"), QStringLiteral("ISO")},
        {F::zip, L::store, M::lzma2, QString(), KivArchiveLock::standard, S::custom, 0, 1048576, QStringLiteral("0 MB"),
         QStringLiteral("ZIP, store, in 0 MB pieces")},
        {F::zip, L::store, M::lzma2, QString(), KivArchiveLock::standard, S::custom, -5, 1048576, QStringLiteral("-5 MB"),
         QStringLiteral("ZIP, store, in -5 MB pieces")},
        {F::zip, L::store, M::lzma2, QString(), KivArchiveLock::standard, S::custom, 9000000000000LL, 8796093022207LL * 1048576,
         QStringLiteral("9000000000000 MB"), QStringLiteral("ZIP, store, in 9000000000000 MB pieces")},
    };
    for (const Row& r : rows) {
        // Fresh options for each row, so nothing carries over from the previous case.
        KivArchiveOptions o;
        o.format = r.format;
        o.level = r.level;
        o.method = r.method;
        o.password = r.password;
        o.lock = r.lock;
        o.split = r.split;
        o.customSplitMB = r.custom;
        EXPECT_EQ(o.splitBytes(), r.bytes) << r.summary.toStdString();
        EXPECT_EQ(o.splitTitle(), r.title) << r.summary.toStdString();
        EXPECT_EQ(o.summary(), r.summary);
    }
    // Without the 7-Zip tool a 7z password is left out of the summary.
    QFile::remove(local + QStringLiteral("/7zz"));
    KivArchiveOptions o;
    o.format = F::sevenZip;
    o.password = QStringLiteral("x");
    // The password is still set in the options. Only its mention disappears, and the untouched
    // level and method show as normal and LZMA2.
    EXPECT_EQ(o.summary(), QStringLiteral("7Z, normal, LZMA2"));
}

TEST_F(ArchiveOptions, extractionOptionsFollowTheSettings)
{
    KivArchiveExtractOptions o = KivArchiveExtractOptions::current();
    EXPECT_FALSE(o.destination.has_value());
    EXPECT_EQ(o.folderRule, KivArchiveFolderRule::smart);
    EXPECT_TRUE(o.keepQuarantine);
    EXPECT_TRUE(o.leaveOutMacFiles);
    EXPECT_FALSE(o.trashArchive);

    defaults().set(QStringLiteral("quavelinArchiveFolderRule"), QStringLiteral("never"));
    defaults().set(QStringLiteral("quavelinArchiveTrashAfterExtract"), true);
    // An integer 0 is not accepted as false, so keepQuarantine stays true below. The setting above
    // it is a real boolean and does take effect.
    defaults().set(QStringLiteral("quavelinArchiveKeepQuarantine"), 0);
    defaults().set(QStringLiteral("quavelinArchiveDestination"), QStringLiteral("downloads"));
    o = KivArchiveExtractOptions::current();
    EXPECT_EQ(o.folderRule, KivArchiveFolderRule::never);
    EXPECT_TRUE(o.trashArchive);
    EXPECT_TRUE(o.keepQuarantine);
    EXPECT_EQ(o.destination, Paths::downloads());

    defaults().set(QStringLiteral("quavelinArchiveDestination"), QStringLiteral("ask"));
    // Under "ask" there is no destination until the caller passes the folder that was picked,
    // which is then used as it is.
    EXPECT_FALSE(KivArchiveExtractOptions::current().destination.has_value());
    EXPECT_EQ(KivArchiveExtractOptions::current(QStringLiteral("/picked")).destination, QStringLiteral("/picked"));

    defaults().set(QStringLiteral("quavelinArchiveDestination"), QStringLiteral("folder"));
    // Choosing a fixed folder without storing its path gives no destination, the same result as
    // when nothing is configured.
    EXPECT_FALSE(KivArchiveExtractOptions::current().destination.has_value());
    defaults().set(QStringLiteral("quavelinArchiveCustomFolder"), QStringLiteral("/fixed"));
    // Once a fixed folder is stored it wins over a folder passed by the caller, the reverse of
    // what "ask" does.
    EXPECT_EQ(KivArchiveExtractOptions::current(QStringLiteral("/picked")).destination, QStringLiteral("/fixed"));

    // The settings stored above say never for the folder rule, yet this preset returns always, so
    // it does not follow them.
    const KivArchiveExtractOptions c = KivArchiveExtractOptions::classic();
    EXPECT_EQ(c.folderRule, KivArchiveFolderRule::always);
    EXPECT_FALSE(c.leaveOutMacFiles);
    EXPECT_TRUE(c.keepQuarantine);
}
