/*
 * Checks how archives are listed, tested and asked whether they need a password. Some archives are
 * written raw by fixture helpers, which allows contents the maker would not produce; others come
 * from KivArchiver::makeOnWorker, so that making and reading are checked against each other. list
 * returns rows, test returns the number of entries it read or an error, and needsPassword answers
 * with a plain yes or no even for a file that can't be opened. Jobs that are about locks turn the
 * maker's own verification off, so the check being tested is the one called explicitly.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class ArchiverRead : public SystemToolsHome {};

using T = RawEntry::Type;

} // namespace

TEST_F(ArchiverRead, listingsStopAtFiveThousandRowsAndHideMacFolders)
{
    QList<RawEntry> many;
    // A thousand more than the listing shows, so the limit is really reached.
    for (int i = 0; i < 6000; ++i)
        many << RawEntry{QStringLiteral("f%1").arg(i), T::file, "x"};
    const QString big = home() + QStringLiteral("/many.tar");
    ASSERT_TRUE(writeRawTar(big, many));
    auto rows = KivArchiver::list(big);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 5000);
    EXPECT_NE(rows->at(0).id, rows->at(1).id);
    EXPECT_EQ(rows->at(0).size, 1);

    const QString mac = home() + QStringLiteral("/mac.zip");
    // Everything in this archive is Mac clutter. The expected result is a successful but empty
    // list, not an error.
    ASSERT_TRUE(writeRawZip(mac, {{QStringLiteral("__MACOSX/._a"), T::file, "x"}, {QStringLiteral("__MACOSX/"), T::dir}}));
    rows = KivArchiver::list(mac);
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->isEmpty());

    // Kinds that only show their contents once opened are not read at all.
    for (const char* name : {"image.DMG", "a.aar", "x.zst", "y.lz4", "p.zip.001"}) {
        // The content is no archive, so trying to open it would give an error. An empty list
        // without an error shows that the extension settled it, in any letter case.
        const QString path = writeFile(QString::fromUtf8(name), "not read");
        rows = KivArchiver::list(path);
        ASSERT_TRUE(rows.has_value()) << name;
        EXPECT_TRUE(rows->isEmpty()) << name;
    }
}

TEST_F(ArchiverRead, aFileThatIsNoArchiveCannotBeOpened)
{
    const QString fake = writeFile(QStringLiteral("fake.zip"), "just some text, no archive here");
    // The extension says ZIP, but the content decides. list and test must give the same message.
    auto rows = KivArchiver::list(fake);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().message, QStringLiteral("This archive can't be opened: Unrecognized archive format."));
    auto tested = KivArchiver::test(fake, std::nullopt, {});
    ASSERT_FALSE(tested.has_value());
    EXPECT_EQ(tested.error().message, QStringLiteral("This archive can't be opened: Unrecognized archive format."));
    EXPECT_FALSE(KivArchiver::needsPassword(fake));
}

TEST_F(ArchiverRead, lockedZipsNeedTheRightPassword)
{
    const QString locked = home() + QStringLiteral("/locked.zip");
    ASSERT_TRUE(writeRawZip(locked, {{QStringLiteral("a.txt"), T::file, "secret text"}, {QStringLiteral("b.txt"), T::file, "more"}},
                            QStringLiteral("right")));
    EXPECT_TRUE(KivArchiver::needsPassword(locked));
    // ZIP encrypts the contents but not the names, so listing works without a password and the
    // rows carry the lock as a flag.
    auto rows = KivArchiver::list(locked);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2);
    EXPECT_TRUE(rows->at(0).encrypted);

    // A missing password and a wrong one are separate errors, so that a caller can tell asking
    // from asking again.
    EXPECT_EQ(KivArchiver::test(locked, std::nullopt, {}).error(), KivArchiveError::needsPassword());
    EXPECT_EQ(KivArchiver::test(locked, QStringLiteral("wrong"), {}).error(), KivArchiveError::wrongPassword());
    EXPECT_EQ(KivArchiver::test(locked, QStringLiteral("right"), {}), 2);

    const QString open = home() + QStringLiteral("/open.zip");
    ASSERT_TRUE(writeRawZip(open, {{QStringLiteral("d/"), T::dir}, {QStringLiteral("d/e"), T::file, ""}}));
    EXPECT_FALSE(KivArchiver::needsPassword(open));
    // The count includes folders: "d/" and the empty file "d/e" make two.
    EXPECT_EQ(KivArchiver::test(open, std::nullopt, {}), 2);
}

TEST_F(ArchiverRead, locked7zArchivesAreCheckedWithThe7ZipTool)
{
    const QString item = writeFile(QStringLiteral("in/a.txt"), "a");
    KivArchiveOptions o;
    o.name = QStringLiteral("locked");
    o.format = KivArchiveFormat::sevenZip;
    // A letter outside ASCII makes sure that making and testing encode the password the same way.
    o.password = QStringLiteral("ríght");
    o.verify = false;
    // With hidden names even the list of files is encrypted, so the lock has to be noticed in a
    // different place. Both kinds must give the same answers.
    for (bool hidden : {false, true}) {
        o.encryptNames = hidden;
        auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
        ASSERT_TRUE(made.has_value()) << made.error().description().toStdString();
        EXPECT_TRUE(KivArchiver::needsPassword(*made));
        EXPECT_EQ(KivArchiver::test(*made, std::nullopt, {}).error(), KivArchiveError::needsPassword());
        EXPECT_EQ(KivArchiver::test(*made, QStringLiteral("wrong"), {}).error(), KivArchiveError::wrongPassword());
        EXPECT_EQ(KivArchiver::test(*made, QStringLiteral("ríght"), {}), 1);
        // Frees the name for the second round.
        QFile::remove(*made);
    }
}

TEST_F(ArchiverRead, splitArchivesTellTheirLockAcrossAllTheirPieces)
{
    // Random bytes do not shrink, so the archive needs three pieces of 1 MB.
    QByteArray noise(2500000, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. The size divides evenly by four, so no
    // byte is left unset.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QString item = writeFile(QStringLiteral("in/noise.bin"), noise);
    struct Row {
        const char* label;
        KivArchiveFormat format;
        const char* password;
        KivArchiveLock lock;
        bool hiddenNames;
    };
    // An empty password means no lock. The rows pair each format with its kinds of lock, because
    // each one is recognised differently.
    const Row rows[] = {
        {"zip", KivArchiveFormat::zip, "", KivArchiveLock::standard, false},
        {"locked zip", KivArchiveFormat::zip, "pw", KivArchiveLock::standard, false},
        {"AES zip", KivArchiveFormat::zip, "pw", KivArchiveLock::aes256, false},
        {"7z", KivArchiveFormat::sevenZip, "", KivArchiveLock::standard, false},
        {"locked 7z", KivArchiveFormat::sevenZip, "pw", KivArchiveLock::standard, false},
        {"locked 7z, hidden names", KivArchiveFormat::sevenZip, "pw", KivArchiveLock::standard, true},
    };
    for (const Row& r : rows) {
        KivArchiveOptions o;
        o.name = QStringLiteral("split");
        o.format = r.format;
        o.password = QString::fromUtf8(r.password);
        o.lock = r.lock;
        o.encryptNames = r.hiddenNames;
        o.split = KivArchiveSplit::custom;
        o.customSplitMB = 1;
        o.verify = false;
        auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
        ASSERT_TRUE(made.has_value()) << r.label << ": " << made.error().description().toStdString();
        const QString first = *made + QStringLiteral("/split.") + rawValue(r.format) + QStringLiteral(".001");
        // Without a third piece the test would prove little: a 7z keeps its list of files at the
        // end of the archive, so the reader has to get there from the first piece.
        ASSERT_TRUE(QFileInfo::exists(*made + QStringLiteral("/split.") + rawValue(r.format) + QStringLiteral(".003"))) << r.label;
        EXPECT_EQ(KivArchiver::needsPassword(first), *r.password != 0) << r.label;
        // Just the first piece is passed in, and the rest must be found beside it. The archive
        // holds one file, so the count is 1.
        EXPECT_EQ(KivArchiver::test(first, o.password.isEmpty() ? std::nullopt : std::optional(o.password), {}), 1) << r.label;
        if (*r.password) {
            EXPECT_EQ(KivArchiver::test(first, QStringLiteral("wrong"), {}).error(), KivArchiveError::wrongPassword()) << r.label;
        }
        // Clears the parts folder so that the next row, which may have the same format, can use
        // the same names.
        QDir(*made).removeRecursively();
    }
}

TEST_F(ArchiverRead, aDamagedArchiveFailsItsCheck)
{
    const QString item = home() + QStringLiteral("/in/data.bin");
    writeBytes(item, randomBytes(300000));
    KivArchiveOptions o;
    o.name = QStringLiteral("d");
    // Stored data sits in the archive unchanged, so an offset well inside it is sure to hit file
    // contents and not a header.
    o.level = KivArchiveLevel::store;
    auto made = KivArchiver::makeOnWorker({item}, o, {}, {});
    ASSERT_TRUE(made.has_value());
    QByteArray bytes = readBytes(*made);
    // XOR with a value other than zero changes every one of the 64 bytes. The headers stay whole,
    // so the archive still opens and the damage shows up while the contents are read.
    for (int i = 0; i < 64; ++i)
        bytes[100000 + i] = char(bytes[100000 + i] ^ 0x5a);
    writeBytes(*made, bytes);
    auto tested = KivArchiver::test(*made, std::nullopt, {});
    ASSERT_FALSE(tested.has_value());
    // The start and the final full stop are compared, while the reason between them is left open.
    EXPECT_TRUE(tested.error().message.startsWith(QStringLiteral("The archive check failed: "))) << tested.error().message.toStdString();
    EXPECT_TRUE(tested.error().message.endsWith(QLatin1Char('.')));
}

TEST_F(ArchiverRead, diskImagesTellTheirLockByTheirHeader)
{
    // One mark stands at the very start of the image and the other at the very end, so both ends
    // have to be looked at. The upper-case extension must work too.
    EXPECT_TRUE(KivArchiver::needsPassword(writeFile(QStringLiteral("v2.dmg"), QByteArray("encrcdsa") + randomBytes(64))));
    EXPECT_TRUE(KivArchiver::needsPassword(writeFile(QStringLiteral("v1.DMG"), randomBytes(64) + "cdsaencr")));
    // An image ending in "koly" has neither mark and counts as unlocked.
    EXPECT_FALSE(KivArchiver::needsPassword(writeFile(QStringLiteral("plain.dmg"), randomBytes(64) + "koly")));
}
