/*
 * Checks the settings store: typed reads, registered defaults, saving and reopening, damaged or
 * unreadable files, change signals and reads of other domains. Values set on an object can be read
 * back from it at once, and synchronize reports whether they were saved. File tests work under a
 * temporary home and open the same domain again to see what reached the disk, while tests of pure
 * value handling use an in-memory store.
 */
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class UserDefaultsTest : public test::TestHome {
protected:
    // Each call builds a new object on the domain's file, so opening the same domain twice plays
    // the part of a restart.
    std::unique_ptr<UserDefaults> open(const QString& domain = QStringLiteral("com.example.test"))
    {
        return std::make_unique<UserDefaults>(domain, Paths::preferencesFile(domain));
    }
};

// One stored value with the results expected from both kinds of read. An empty strict field means
// the read must return nothing because the stored type does not fit; the loose fields hold the
// converted result.
struct ReadCase {
    const char* name;
    QVariant stored;
    std::optional<bool> strictBool;
    std::optional<qint64> strictInt;
    std::optional<double> strictDouble;
    std::optional<QString> strictString;
    bool looseBool;
    qint64 looseInt;
};

} // namespace

TEST_F(UserDefaultsTest, typedReadsFollowTheStoredType)
{
    // The strict integer read takes 3.0 as 3 but refuses 2.5, which the loose read cuts to 2. Text
    // never passes as a strict bool or number, though loosely "42abc" gives 42 from its leading
    // digits and counts as true. Data and arrays fall back to false and 0.
    const ReadCase cases[] = {
        {"bool true", true, true, {}, {}, {}, true, 1},
        {"bool false", false, false, {}, {}, {}, false, 0},
        {"integer", 7, {}, 7, 7.0, {}, true, 7},
        {"zero", 0, {}, 0, 0.0, {}, false, 0},
        {"real with fraction", 2.5, {}, {}, 2.5, {}, true, 2},
        {"integral real", 3.0, {}, 3, 3.0, {}, true, 3},
        {"text YES", QStringLiteral("YES"), {}, {}, {}, QStringLiteral("YES"), true, 0},
        {"text true", QStringLiteral("true"), {}, {}, {}, QStringLiteral("true"), true, 0},
        {"numeric text", QStringLiteral("42abc"), {}, {}, {}, QStringLiteral("42abc"), true, 42},
        {"text no", QStringLiteral("no"), {}, {}, {}, QStringLiteral("no"), false, 0},
        {"data", QByteArray("\x01\x02"), {}, {}, {}, {}, false, 0},
        {"array", QVariantList{1, 2}, {}, {}, {}, {}, false, 0},
    };
    auto d = UserDefaults::inMemory();
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same key is reused, so every round also replaces a value that is often of another
        // type.
        d->set(QStringLiteral("k"), c.stored);
        EXPECT_EQ(d->boolValue(QStringLiteral("k")), c.strictBool);
        EXPECT_EQ(d->integerValue(QStringLiteral("k")), c.strictInt);
        EXPECT_EQ(d->doubleValue(QStringLiteral("k")), c.strictDouble);
        EXPECT_EQ(d->stringValue(QStringLiteral("k")), c.strictString);
        EXPECT_EQ(d->boolForKey(QStringLiteral("k")), c.looseBool);
        EXPECT_EQ(d->integerForKey(QStringLiteral("k")), c.looseInt);
    }
    EXPECT_FALSE(d->boolValue(QStringLiteral("missing")).has_value());
    // The fallback is used only because the key is missing.
    EXPECT_TRUE(d->boolOr(QStringLiteral("missing"), true));
    d->set(QStringLiteral("n"), 12);
    EXPECT_EQ(d->stringForKey(QStringLiteral("n")), QStringLiteral("12"));
}

TEST_F(UserDefaultsTest, registeredDefaultsAreReadButNeverWritten)
{
    {
        // The inner scope destroys this object before the file is opened again, so the second one
        // can only know what was saved.
        auto d = open();
        d->registerDefaults({{QStringLiteral("showInMenuBar"), true}, {QStringLiteral("volume"), 0.07}});
        EXPECT_EQ(d->boolValue(QStringLiteral("showInMenuBar")), true);
        // Readable through the registered default, yet not counted as stored.
        EXPECT_FALSE(d->hasStoredValue(QStringLiteral("showInMenuBar")));
        d->set(QStringLiteral("volume"), 0.5);
        EXPECT_EQ(d->doubleValue(QStringLiteral("volume")), 0.5);
        d->remove(QStringLiteral("volume"));
        EXPECT_EQ(d->doubleValue(QStringLiteral("volume")), 0.07); // the registered value shows again
        // Without one stored value, the check below could not tell "defaults left out" from
        // "nothing saved".
        d->set(QStringLiteral("stored"), QStringLiteral("x"));
        ASSERT_TRUE(d->synchronize());
    }
    auto again = open();
    // volume is absent as well: it was set and then removed before the save.
    EXPECT_EQ(again->persistentDomain().keys(), QStringList{QStringLiteral("stored")});
}

TEST_F(UserDefaultsTest, everyPropertyListTypeSurvivesAReopen)
{
    const QDateTime when = QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05Z"), Qt::ISODate);
    const QVariantMap nested{{QStringLiteral("inner"), QVariantList{true, 1, 1.5, QStringLiteral("ünï")}}};
    {
        auto d = open();
        d->set(QStringLiteral("b"), true);
        // Too large for 32 bits, so a narrowing anywhere on the way to disk and back would show.
        d->set(QStringLiteral("i"), qint64(1) << 40);
        d->set(QStringLiteral("r"), -0.125);
        // Both non-ASCII letters and characters that XML has to escape.
        d->set(QStringLiteral("s"), QStringLiteral("grüße <&>"));
        d->set(QStringLiteral("d"), QByteArray("\x00\xff\x10", 3));
        d->set(QStringLiteral("t"), when);
        d->set(QStringLiteral("a"), QVariantList{QStringLiteral("x"), 2});
        d->set(QStringLiteral("m"), nested);
        ASSERT_TRUE(d->synchronize());
    }
    auto d = open();
    EXPECT_EQ(d->boolValue(QStringLiteral("b")), true);
    EXPECT_EQ(d->integerValue(QStringLiteral("i")), qint64(1) << 40);
    EXPECT_EQ(d->doubleValue(QStringLiteral("r")), -0.125);
    EXPECT_EQ(d->stringValue(QStringLiteral("s")), QStringLiteral("grüße <&>"));
    EXPECT_EQ(d->dataValue(QStringLiteral("d")), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(d->dateValue(QStringLiteral("t")), when);
    // The 2 was stored as an int and is expected back as a 64-bit integer.
    EXPECT_EQ(d->arrayValue(QStringLiteral("a")), (QVariantList{QStringLiteral("x"), qint64(2)}));
    auto m = d->dictionaryValue(QStringLiteral("m"));
    ASSERT_TRUE(m.has_value());
    const QVariantList inner = m->value(QStringLiteral("inner")).toList();
    ASSERT_EQ(inner.size(), 4);
    // true and 1 sit side by side in the list, and the types are checked because a plain
    // conversion would make them look alike.
    EXPECT_EQ(PropertyList::typeOf(inner[0]), PropertyList::Type::boolean);
    EXPECT_EQ(PropertyList::typeOf(inner[1]), PropertyList::Type::integer);
    EXPECT_EQ(inner[3].toString(), QStringLiteral("ünï"));
}

TEST_F(UserDefaultsTest, damagedFileIsKeptAsideAndNeverOverwritten)
{
    // Cut off before the dict is closed, although the entry for "a" is complete.
    const QByteArray garbage("<?xml version=\"1.0\"?><plist><dict><key>a</key><true/>");
    const QString path = writeFile(QStringLiteral(".config/Glimmerfold/com.example.test.plist"), garbage);
    auto d = open();
    d->registerDefaults({{QStringLiteral("a"), false}});
    // The file says true and the registered default says false, so false proves that nothing is
    // salvaged from the damaged file.
    EXPECT_EQ(d->boolValue(QStringLiteral("a")), false);
    d->set(QStringLiteral("fresh"), 1);
    ASSERT_TRUE(d->synchronize());

    // The suffix after "damaged-" varies, hence the pattern. Exactly one copy must exist.
    const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("com.example.test.plist.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    // Saving works again under the original name once the damaged file is out of the way.
    EXPECT_EQ(open()->integerValue(QStringLiteral("fresh")), 1);

    QFile log(Paths::logs() + QStringLiteral("/Platform.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("damaged"));
}

TEST_F(UserDefaultsTest, rootThatIsNotADictionaryCountsAsDamaged)
{
    // Well-formed, but its root is an array, which cannot hold keys.
    writeFile(QStringLiteral(".config/Glimmerfold/com.example.test.plist"),
              PropertyList::serialize(QVariantList{1, 2}));
    auto d = open();
    EXPECT_TRUE(d->persistentDomain().isEmpty());
    // Writing stays allowed here, unlike for a file that cannot be read at all.
    EXPECT_FALSE(d->writeBlocked());
}

TEST_F(UserDefaultsTest, unreadableFileIsLeftUntouched)
{
    // A folder where the file should be cannot be read as one.
    const QString path = Paths::preferencesFile(QStringLiteral("com.example.test"));
    // Creates a folder at the very path of the settings file.
    ASSERT_TRUE(QDir().mkpath(path));
    auto d = open();
    EXPECT_TRUE(d->writeBlocked());
    d->set(QStringLiteral("x"), true);
    EXPECT_EQ(d->boolValue(QStringLiteral("x")), true); // still usable for this run
    // The save must report failure instead of replacing what is there.
    EXPECT_FALSE(d->synchronize());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(UserDefaultsTest, changeSignalNamesTheKeyOnlyWhenTheValueChanges)
{
    auto d = UserDefaults::inMemory();
    QSignalSpy spy(d.get(), &UserDefaults::changed);
    d->set(QStringLiteral("a"), 1);
    d->set(QStringLiteral("a"), 1);
    d->set(QStringLiteral("a"), 1.0); // same number, other type: a change
    d->remove(QStringLiteral("a"));
    d->remove(QStringLiteral("a"));
    // Three signals: the first set, the change from 1 to 1.0 and the first remove. Setting an
    // equal value and removing an absent key stay silent.
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("a"));
}

TEST_F(UserDefaultsTest, otherDomainsAreReadFromTheirFiles)
{
    {
        // Closed at the end of this scope, so the static read below has to go to the file.
        auto other = open(QStringLiteral("com.glimmerfold.quavelin.preview"));
        other->set(QStringLiteral("k"), QStringLiteral("v"));
        ASSERT_TRUE(other->synchronize());
    }
    auto dom = UserDefaults::persistentDomain(QStringLiteral("com.glimmerfold.quavelin.preview"));
    ASSERT_TRUE(dom.has_value());
    EXPECT_EQ(dom->value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    EXPECT_FALSE(UserDefaults::persistentDomain(QStringLiteral("absent")).has_value());
    // A domain name that would lead out of the preferences folder gives nothing, the same as an
    // absent one.
    EXPECT_FALSE(UserDefaults::persistentDomain(QStringLiteral("../escape")).has_value());
}
