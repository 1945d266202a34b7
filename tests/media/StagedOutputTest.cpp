/*
 * Exercises an output that is first built under a temporary name and then moved to its final one.
 * Each test writes to the staged path itself, commits or lets the object go out of scope, and
 * lists the home folder to see what is left. The rules checked are that a commit refuses an
 * existing target, that a refused commit can be repeated under another name, and that destruction
 * removes uncommitted work.
 */
#include "media/StagedOutput.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class StagedOutputTest : public test::TestHome {
protected:
    // Hidden and system entries are included so that a leftover staging name starting with a dot
    // would show up too.
    QStringList entries() const
    {
        return QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(StagedOutputTest, movesIntoPlaceButNeverOverAnything)
{
    const QString target = home() + QStringLiteral("/out.txt");
    writeFile(QStringLiteral("out.txt"), "precious");
    {
        StagedOutput staged(target);
        // Staging beside the target keeps both on one file system.
        EXPECT_EQ(QFileInfo(staged.path()).absolutePath(), home());
        writeFile(QFileInfo(staged.path()).fileName(), "new");
        EXPECT_EQ(staged.commit(target), StagedOutput::Commit::exists);
        EXPECT_EQ(staged.commit(home() + QStringLiteral("/out 2.txt")), StagedOutput::Commit::done);
    }
    // A space sorts before a dot, so "out 2.txt" comes first.
    EXPECT_EQ(entries(), (QStringList{"out 2.txt", "out.txt"}));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
}

TEST_F(StagedOutputTest, whatIsNotCommittedIsRemoved)
{
    {
        StagedOutput file(home() + QStringLiteral("/a.bin"));
        writeFile(QFileInfo(file.path()).fileName(), "half");
        StagedOutput folder(home() + QStringLiteral("/pages"), StagedOutput::Type::folder);
        // A staged folder exists from construction on, while the file above is written by the
        // test.
        ASSERT_TRUE(QFileInfo(folder.path()).isDir());
        writeFile(QFileInfo(folder.path()).fileName() + QStringLiteral("/page 001.png"), "p");
        EXPECT_EQ(entries().size(), 2);
    }
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(StagedOutputTest, aFolderMovesWholeAndRefusesAnExistingOne)
{
    QDir().mkpath(home() + QStringLiteral("/pages"));
    StagedOutput folder(home() + QStringLiteral("/pages"), StagedOutput::Type::folder);
    writeFile(QFileInfo(folder.path()).fileName() + QStringLiteral("/page 001.png"), "p");
    // The existing folder is empty, a case where a plain POSIX rename would replace it; the commit
    // still has to refuse.
    EXPECT_EQ(folder.commit(home() + QStringLiteral("/pages")), StagedOutput::Commit::exists);
    EXPECT_EQ(folder.commit(home() + QStringLiteral("/pages 2")), StagedOutput::Commit::done);
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/pages 2/page 001.png")));
    EXPECT_TRUE(QDir(home() + QStringLiteral("/pages")).isEmpty());
}
