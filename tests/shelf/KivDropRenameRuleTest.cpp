/*
 * Checks how a rename rule turns a current name, an index and a batch size into a new name, and
 * how a plan marks the names that can't be used. The first test touches no files and runs
 * newName() over a table of cases. The other tests work on real files in a folder under the test
 * home, because a name found on disk counts as taken. numbered() and replacing() build the rules.
 */
#include "shelf/KivDropRenameRule.h"
#include "support/TestHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

using Mode = KivDropRenameRule::Mode;

// Leaves the mode alone, so these cases also depend on numbering being the default mode.
KivDropRenameRule numbered(const QString& name, qint64 start)
{
    KivDropRenameRule r;
    r.name = name;
    r.start = start;
    return r;
}

KivDropRenameRule replacing(const QString& find, const QString& replace, bool caseSensitive = false)
{
    KivDropRenameRule r;
    r.mode = Mode::replace;
    r.find = find;
    r.replace = replace;
    r.caseSensitive = caseSensitive;
    return r;
}

// index counts from 0 and count is the size of the whole batch. The number is start + index, while
// count helps decide how many digits it gets.
struct NameCase {
    KivDropRenameRule rule;
    const char* current;
    int index;
    int count;
    const char* expected;
};

} // namespace

TEST(KivDropRenameRule, newNamesFollowTheRuleAndKeepTheExtension)
{
    // The highest number in the batch sets the width, with two digits as the least: 95 with ten
    // files ends at 104, so the first is 095. The extension is what follows the last dot, so
    // archive.tar.gz keeps only .gz, and a leading dot as in .hidden starts none. Replacing works
    // on the part before the extension and doesn't search its own output, so "aaaa" with "aa" to
    // "a" gives "aa". Results such as "", ".jpg" or "IMG_/.jpg" are returned as they are, and
    // problem() is what rejects them.
    const NameCase cases[] = {
        {numbered("Trip", 1), "IMG_1.jpg", 0, 12, "Trip 01.jpg"},
        {numbered("Trip", 1), "IMG_12.jpg", 11, 12, "Trip 12.jpg"},
        {numbered("Trip", 9), "a.png", 2, 3, "Trip 11.png"},
        {numbered("Trip", 1), "first.mov", 0, 100, "Trip 001.mov"},
        {numbered("Trip", 1), "last.mov", 99, 100, "Trip 100.mov"},
        {numbered("Trip", 0), "only.jpg", 0, 1, "Trip 00.jpg"},
        {numbered("Trip", 95), "a.jpg", 0, 10, "Trip 095.jpg"},
        {numbered("Trip", 95), "j.jpg", 9, 10, "Trip 104.jpg"},
        {numbered(" Trip ", 1), "a.jpg", 0, 2, "Trip 01.jpg"},
        {numbered("\tTrip\t", 1), "a.jpg", 0, 2, "Trip 01.jpg"},
        {numbered("", 1), "a.jpg", 0, 2, "01.jpg"},
        {numbered("   ", 1), "b.png", 1, 2, "02.png"},
        {numbered("Trip", 1), "README", 0, 1, "Trip 01"},
        {numbered("Trip", 1), ".hidden", 0, 1, "Trip 01"},
        {numbered("Trip", 1), "archive.tar.gz", 0, 1, "Trip 01.gz"},
        {numbered("Trip", 1), "Photo.JPG", 0, 1, "Trip 01.JPG"},
        {replacing("img_", "Beach "), "IMG_42.HEIC", 0, 1, "Beach 42.HEIC"},
        {replacing("img_", "Beach ", true), "IMG_42.HEIC", 0, 1, "IMG_42.HEIC"},
        {replacing("jpg", "x"), "jpg.jpg", 0, 1, "x.jpg"},
        {replacing("a", "b"), "banana.txt", 0, 1, "bbnbnb.txt"},
        {replacing("aa", "a"), "aaaa.txt", 0, 1, "aa.txt"},
        {replacing("", "x"), "IMG_1.jpg", 0, 1, "IMG_1.jpg"},
        {replacing("IMG", ""), "IMG.jpg", 0, 1, ".jpg"},
        {replacing("IMG", ""), "IMG", 0, 1, ""},
        {replacing("1", "/"), "IMG_1.jpg", 0, 1, "IMG_/.jpg"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.rule.newName(QString::fromUtf8(c.current), c.index, c.count), QString::fromUtf8(c.expected))
            << c.current << " at " << c.index << " of " << c.count;
}

namespace {

class KivDropRenamePlan : public test::TestHome {
protected:
    QString folder() const { return home() + QStringLiteral("/pics"); }
    // Really creates the file, so its name counts as taken in every check that follows in the same
    // test.
    KivDropRenameRule::File fileNamed(const QString& name)
    {
        writeFile(QStringLiteral("pics/") + name, "x");
        return {QUuid::createUuid(), QUrl::fromLocalFile(folder() + QLatin1Char('/') + name)};
    }
    // original is the file being renamed. It is passed along so that a file's own name on disk
    // isn't taken for a clash.
    std::optional<QString> problem(const QString& name, const QStringList& planned, const QString& original = QStringLiteral("a.jpg"))
    {
        return KivDropRenameRule::problem(name, folder(), QUrl::fromLocalFile(folder() + QLatin1Char('/') + original), planned);
    }
};

} // namespace

TEST_F(KivDropRenamePlan, aPlannedNameIsBlockedForWhatWouldGoWrong)
{
    fileNamed(QStringLiteral("a.jpg"));
    fileNamed(QStringLiteral("taken.jpg"));
    // Blanks alone, with or without an extension, count as no name, while blanks around other text
    // are accepted.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"", "Needs a name"},
        {"  \t", "Needs a name"},
        {".jpg", "Needs a name"},
        {"  .jpg", "Needs a name"},
        {"a/b.jpg", "Can't contain / or :"},
        {"a:b.jpg", "Can't contain / or :"},
        {"taken.jpg", "Already exists"},
        {"A.jpg", std::nullopt}, // the file itself, in other letters
        {" spaced .jpg", std::nullopt},
        {"free.jpg", std::nullopt},
    };
    // Each name is the only one in its planned list, so the check for duplicates can't hide the
    // problem under test.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(problem(name, {name}), expected) << name.toStdString();
    // The planned list includes the name itself, so one match is normal and two are a clash. The
    // comparison ignores case in the extension too.
    EXPECT_EQ(problem(QStringLiteral("B.jpg"), {QStringLiteral("B.jpg"), QStringLiteral("b.JPG")}), QStringLiteral("Same name twice"));
}

TEST_F(KivDropRenamePlan, unchangedNamesAreNeverBlockedButStillCountAsTaken)
{
    const auto x = fileNamed(QStringLiteral("x.jpg"));
    const auto y = fileNamed(QStringLiteral("y.jpg"));
    const auto z = fileNamed(QStringLiteral("z.jpg"));
    // Only y.jpg contains "y". It becomes X.jpg, which differs from the unchanged x.jpg in nothing
    // but case.
    KivDropRenameRule rule = replacing(QStringLiteral("y"), QStringLiteral("X"), true);
    auto plan = rule.plan({x, y});
    ASSERT_EQ(plan.size(), 2);
    // Both entries share the name, but only the one that changes is marked. Marking x.jpg would
    // blame a file that isn't being renamed.
    EXPECT_EQ(plan[0], (KivDropRenameRule::PlanEntry{x.id, x.url, QStringLiteral("x.jpg"), std::nullopt}));
    EXPECT_EQ(plan[1].name, QStringLiteral("X.jpg"));
    EXPECT_EQ(plan[1].problem, QStringLiteral("Same name twice"));

    // A name another file of the batch holds on disk is taken, even though that file moves too.
    const auto second = fileNamed(QStringLiteral("Trip 02.jpg"));
    plan = numbered(QStringLiteral("Trip"), 1).plan({second, z});
    // Numbers follow the order of the list, so the file called "Trip 02.jpg" gets 01 and z.jpg
    // gets 02. The plan is stricter here than KivDropRenamer, which can swap two names within a
    // batch.
    EXPECT_EQ(plan[0].name, QStringLiteral("Trip 01.jpg"));
    EXPECT_FALSE(plan[0].problem);
    EXPECT_EQ(plan[1].name, QStringLiteral("Trip 02.jpg"));
    EXPECT_EQ(plan[1].problem, QStringLiteral("Already exists"));

    // A folder item keeps its trailing slash and is named like a file.
    QDir().mkpath(folder() + QStringLiteral("/Album"));
    // QUrl::fileName() is empty for a path that ends in a slash, so the folder's name has to be
    // found in another way.
    const KivDropRenameRule::File album{QUuid::createUuid(), QUrl::fromLocalFile(folder() + QStringLiteral("/Album/"))};
    plan = numbered(QStringLiteral("Trip"), 1).plan({album});
    EXPECT_EQ(plan[0].name, QStringLiteral("Trip 01"));
    EXPECT_FALSE(plan[0].problem);
}
