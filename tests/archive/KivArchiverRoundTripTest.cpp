/*
 * Packs one awkward file tree through a table of format, level, method, password, lock and split
 * settings, and checks each archive from two sides. The archiver's own unpacker must return a tree
 * whose snapshot equals the one taken before packing, and an independent command line tool must
 * accept the file wherever it can be asked to. Both archiver calls return their finished result
 * directly, so the test needs no event loop. A split archive takes its own path: the result is a
 * folder of pieces, and the first piece stands for the archive from there on.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiver.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// The rows below fill this by position, so a new field belongs at the end, with a default, or the
// existing rows shift. The password is UTF-8 text, and an empty one means none. A splitMB of 0
// makes a single file.
struct Case {
    const char* label;
    KivArchiveFormat format;
    KivArchiveLevel level = KivArchiveLevel::normal;
    KivArchiveMethod method = KivArchiveMethod::lzma2;
    const char* password = "";
    KivArchiveLock lock = KivArchiveLock::standard;
    bool encryptNames = false;
    qint64 splitMB = 0; // custom pieces
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it has to stay in the
// namespace of Case.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.label; }

using F = KivArchiveFormat;
using L = KivArchiveLevel;
using M = KivArchiveMethod;

// Each label becomes part of a test name, so it must be unique and made of letters and digits.
const Case cases[] = {
    {"zipStore", F::zip, L::store},
    {"zipFast", F::zip, L::fast},
    {"zipNormal", F::zip, L::normal},
    {"zipBest", F::zip, L::best},
    {"zipStandardPassword", F::zip, L::normal, M::lzma2, "pässwörd 1"},
    {"zipAesPassword", F::zip, L::best, M::lzma2, "pässwörd 2", KivArchiveLock::aes256},
    {"zipSplit", F::zip, L::store, M::lzma2, "", KivArchiveLock::standard, false, 1},
    {"zipAesSplit", F::zip, L::fast, M::lzma2, "s3cret", KivArchiveLock::aes256, false, 1},
    {"sevenZipStore", F::sevenZip, L::store},
    {"sevenZipFastPPMd", F::sevenZip, L::fast, M::ppmd},
    {"sevenZipNormal", F::sevenZip, L::normal},
    {"sevenZipBestBZip2", F::sevenZip, L::best, M::bzip2},
    {"sevenZipDeflate", F::sevenZip, L::normal, M::deflate},
    {"sevenZipPassword", F::sevenZip, L::normal, M::lzma2, "pässwörd 3"},
    {"sevenZipPasswordHiddenNames", F::sevenZip, L::fast, M::lzma2, "pässwörd 4", KivArchiveLock::standard, true},
    {"sevenZipSplit", F::sevenZip, L::store, M::lzma2, "", KivArchiveLock::standard, false, 1},
    {"sevenZipPasswordSplit", F::sevenZip, L::store, M::lzma2, "s3cret", KivArchiveLock::standard, true, 1},
    {"tar", F::tar},
    {"tarGzStore", F::tarGz, L::store},
    {"tarGzFast", F::tarGz, L::fast},
    {"tarGzNormal", F::tarGz, L::normal},
    {"tarGzBest", F::tarGz, L::best},
    {"tarBz2Store", F::tarBz2, L::store},
    {"tarBz2Best", F::tarBz2, L::best},
    {"tarXzStore", F::tarXz, L::store},
    {"tarXzBest", F::tarXz, L::best},
    {"tarZstFast", F::tarZst, L::fast},
    {"tarZstBest", F::tarZst, L::best},
    {"tarLz4Normal", F::tarLz4, L::normal},
    {"tarLz4Best", F::tarLz4, L::best},
    {"iso", F::iso},
};

class RoundTrip : public SystemToolsHome, public ::testing::WithParamInterface<Case> {};

// The pieces of a split archive, in order.
QStringList pieces(const QString& folder)
{
    // Sorting by name gives the piece order only as long as the numbers in the names also sort as
    // text; the test compares every name with pieceName() to confirm it.
    QStringList out;
    for (const QString& n : QDir(folder).entryList(QDir::Files, QDir::Name))
        out << QDir(folder).filePath(n);
    return out;
}

} // namespace

TEST_P(RoundTrip, makesAnArchiveThatUnpacksToTheSameTreeAndOpensInTheReferenceTool)
{
    const Case c = GetParam();
    // The snapshot is taken before packing, so a change that packing makes to the source would
    // show up as a difference later.
    const QString source = makeTrickyTree(home() + QStringLiteral("/in"));
    const TreeSnapshot original = snapshot(source);

    KivArchiveOptions o;
    o.name = QStringLiteral("Holiday");
    o.format = c.format;
    o.level = c.level;
    o.method = c.method;
    o.password = QString::fromUtf8(c.password);
    o.lock = c.lock;
    o.encryptNames = c.encryptNames;
    o.verify = true;
    // Without a split size the split options keep their defaults.
    if (c.splitMB > 0) {
        o.split = KivArchiveSplit::custom;
        o.customSplitMB = c.splitMB;
    }
    double lastProgress = -1;
    auto made = KivArchiver::makeOnWorker({source}, o, [&](double p) { lastProgress = p; }, {});
    ASSERT_TRUE(made.has_value()) << made.error().description().toStdString();
    // The variable starts at -1, so a run that reports no progress fails here just like one that
    // stops short of 1.0.
    EXPECT_EQ(lastProgress, 1.0);

    const QString ext = rawValue(c.format);
    QString archive = *made;
    // For a split archive the returned path names the folder of pieces, not a file.
    if (c.splitMB > 0) {
        EXPECT_EQ(*made, home() + QStringLiteral("/in/Holiday parts"));
        const QStringList parts = pieces(*made);
        // With a single piece the exact size check below would not run at all, so the tree has to
        // fill more than one.
        ASSERT_GE(parts.size(), 2);
        for (int k = 0; k < parts.size(); ++k) {
            EXPECT_EQ(QFileInfo(parts[k]).fileName(), KivArchiver::pieceName(QStringLiteral("Holiday.") + ext, k + 1));
            // Every piece but the last is filled to the byte: a splitMB of 1 gives 1048576. The
            // last one takes the remainder, which may be short but not empty.
            if (k + 1 < parts.size())
                EXPECT_EQ(QFileInfo(parts[k]).size(), c.splitMB * 1048576);
            else
                EXPECT_GT(QFileInfo(parts[k]).size(), 0);
        }
        // The unsplit archive must not be left beside the folder of pieces.
        EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/in/Holiday.") + ext));
        // The unpacker and 7zz are given just this piece and have to find the others from it.
        archive = parts.first();
    } else {
        EXPECT_EQ(*made, home() + QStringLiteral("/in/Holiday.") + ext);
    }

    // Our own unpacker gives the same tree back.
    KivArchiveExtractOptions x;
    x.destination = home() + QStringLiteral("/out");
    QDir().mkpath(*x.destination);
    // No wrapping folder, so the packed folder itself lands directly in the destination, as the
    // path check below expects.
    x.folderRule = KivArchiveFolderRule::never;
    // Nothing may be filtered out, because the snapshots are compared whole.
    x.leaveOutMacFiles = false;
    // No password is passed as an empty optional rather than as an empty string.
    const std::optional<QString> password = o.password.isEmpty() ? std::nullopt : std::optional(o.password);
    auto unpacked = KivArchiver::extractOnWorker(archive, password, x, {});
    ASSERT_TRUE(unpacked.has_value()) << unpacked.error().description().toStdString();
    EXPECT_EQ(*unpacked, home() + QStringLiteral("/out/Fotos été"));
    EXPECT_EQ(snapshot(*unpacked), original);

    // And the format's reference tool opens it.
    const QByteArray stdinPassword = o.password.toUtf8() + '\n';
    if (c.format == F::zip || c.format == F::sevenZip) {
        // The password goes in through standard input with a line end, not on the command line;
        // without a password the tool gets just the line end.
        const ToolRun t = runTool(QStringLiteral("/usr/bin/7zz"), {QStringLiteral("t"), QStringLiteral("-bd"), archive}, stdinPassword);
        EXPECT_EQ(t.exitCode, 0) << t.output.toStdString();
        EXPECT_TRUE(t.output.contains("Everything is Ok")) << t.output.toStdString();
    }
    // bsdtar is asked only about single files without a password, but in every format, zip and 7z
    // included. It lists names rather than unpacking, which shows that the non-ASCII ones are
    // stored readably.
    if (c.splitMB == 0 && o.password.isEmpty()) {
        const ToolRun t = runTool(QStringLiteral("/usr/bin/bsdtar"), {QStringLiteral("-tf"), archive});
        EXPECT_EQ(t.exitCode, 0) << t.output.toStdString();
        EXPECT_TRUE(QString::fromUtf8(t.output).contains(QStringLiteral("naïve – 日本語.txt"))) << t.output.toStdString();
        EXPECT_TRUE(QString::fromUtf8(t.output).contains(QStringLiteral("Leer"))) << t.output.toStdString();
    }
}

// The label ends the full test name, as in Formats/RoundTrip.<test>/zipStore, so one row can be
// run with a filter.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });
