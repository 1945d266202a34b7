/*
 * Checks the rules that keep an unpacked archive inside its folder. The first two tests put entry
 * names and link targets to the string checks alone, without touching the disk. The fixture then
 * writes real tar files with libarchive, extracts them under the test's home, and judges the
 * result by what lies on disk afterwards.
 */
#include "media/ArchiveTools.h"
#include "media/MediaFixtures.h"
#include "support/TestHome.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

using namespace quavelin;

TEST(ArchiveTools, entryNamesMustStayInside)
{
    // Two dots count as a parent step only when they are a whole path part, so "a..b/c" passes.
    // "dir/../../a.txt" goes one level down and two up, ending above the folder. "dir/.." ends at
    // the folder itself and is refused too.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},        {"dir/a.txt", true},       {"./dir/./a.txt", true}, {"dir/", true},
        {"../a.txt", false},    {"dir/../../a.txt", false}, {"dir/..", false},       {"/etc/passwd", false},
        {"", false},            {"a..b/c", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveTools::isSafeEntryName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST(ArchiveTools, linksMustPointInside)
{
    // A target is resolved from the folder holding the link, not from the archive's root.
    // "dir/link" to "../file" therefore lands on "file", while "a/link" to "x/../../../y" runs
    // through depths 1, 2, 1, 0 and -1 and ends outside.
    const struct {
        const char* entry;
        const char* target;
        bool safe;
    } cases[] = {
        {"link", "file", true},           {"dir/link", "../file", true},  {"dir/link", "../../file", false},
        {"link", "..", false},            {"link", "/etc/passwd", false}, {"a/b/link", "../../c/./d", true},
        {"a/link", "x/../../../y", false}, {"link", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveTools::isSafeLinkTarget(QString::fromLatin1(c.entry), QString::fromLatin1(c.target)), c.safe)
            << c.entry << " -> " << c.target;
}

namespace {

class ArchiveExtraction : public test::TestHome {
protected:
    // Writes a tar archive entry by entry, as a hostile sender would.
    struct Writer {
        archive* a = archive_write_new();
        explicit Writer(const QString& path)
        {
            // libarchive needs the format chosen before the output is opened.
            archive_write_set_format_pax_restricted(a);
            archive_write_open_filename(a, QFile::encodeName(path).constData());
        }
        // Closing writes the end of the archive, so a Writer must go out of scope before its file
        // is extracted.
        ~Writer()
        {
            archive_write_close(a);
            archive_write_free(a);
        }
        void add(const char* name, mode_t type, const QByteArray& data = {}, const char* link = nullptr, mode_t perm = 0644,
                 const char* hardlink = nullptr)
        {
            archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, name);
            archive_entry_set_filetype(e, type);
            archive_entry_set_perm(e, perm);
            // The tar header carries the size ahead of the data, so it has to be set before the
            // header is written.
            archive_entry_set_size(e, data.size());
            if (link)
                archive_entry_set_symlink(e, link);
            if (hardlink)
                archive_entry_set_hardlink(e, hardlink);
            if (type == AE_IFCHR)
                archive_entry_set_rdev(e, makedev(1, 3));
            archive_write_header(a, e);
            if (!data.isEmpty())
                archive_write_data(a, data.constData(), size_t(data.size()));
            archive_entry_free(e);
        }
    };
};

} // namespace

TEST_F(ArchiveExtraction, refusesEverythingThatWouldLeaveTheFolder)
{
    const QString tar = home() + QStringLiteral("/hostile.tar");
    {
        // "up" points two levels above dest, which is home itself. Were that link kept,
        // "up/through.txt" would land in home as "through.txt", which is checked for below.
        Writer w(tar);
        w.add("ok.txt", AE_IFREG, "fine");
        w.add("../escape.txt", AE_IFREG, "out");
        w.add("/tmp/quavelin-absolute.txt", AE_IFREG, "abs");
        w.add("sub/inner.txt", AE_IFREG, "inner");
        w.add("up", AE_IFLNK, {}, "../..");
        w.add("up/through.txt", AE_IFREG, "through");
        w.add("near", AE_IFLNK, {}, "sub/inner.txt");
        w.add("hard", AE_IFREG, {}, nullptr, 0644, "../outside.txt");
        w.add("null", AE_IFCHR);
        w.add("tool", AE_IFREG, "#!", nullptr, 04755);
    }
    const QString dest = home() + QStringLiteral("/Out/dest");
    QDir().mkpath(dest);
    // Refused entries are skipped and do not fail the extraction, so success is expected here.
    const auto done = ArchiveTools::extract(tar, dest, QStringLiteral("x"));
    ASSERT_TRUE(done) << done.error().detail.toStdString();

    // Hidden and System make dangling links and special files show up as well, so no leftover goes
    // unnoticed.
    QStringList found = QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(found, (QStringList{"near", "ok.txt", "sub", "tool", "up"}));
    // The refused link left room for a plain folder of that name.
    EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/up")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/up/through.txt")));
    EXPECT_EQ(QFile::symLinkTarget(dest + QStringLiteral("/near")), dest + QStringLiteral("/sub/inner.txt"));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/Out/escape.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/quavelin-absolute.txt")));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/through.txt")));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dest + QStringLiteral("/tool")).constData(), &st), 0);
    // The mask 07000 covers the set-user, set-group and sticky bits together; "tool" was packed as
    // 04755.
    EXPECT_EQ(st.st_mode & 07000, 0u) << "no set-user bit comes along";
}

TEST_F(ArchiveExtraction, aPlainFileIsNoArchive)
{
    const QString dest = home() + QStringLiteral("/dest");
    QDir().mkpath(dest);
    // The name ends in .zip, but the content has to decide.
    const auto done = ArchiveTools::extract(writeFile(QStringLiteral("plain.zip"), "just text, not compressed"), dest, QStringLiteral("x"));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().code, MediaError::Code::unreadable);
}
