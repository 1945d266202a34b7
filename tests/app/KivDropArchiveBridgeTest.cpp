/*
 * Runs a real zip and extract through the shelf with the application's archive bridge installed.
 * The test first makes an archive, puts it on a shelf, starts the extract action and waits for the
 * job, then checks the shelf, the folder on disk and the toast.
 */
#include "shelf/ShelfActionFixture.h"

#include "app/KivDropArchiveBridge.h"
#include "archive/KivArchiveShelfBridge.h"
#include "shelf/KivDropArchiveRunners.h"
#include "shelf/KivDropProcessor.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropArchiveBridgeTest : public ShelfActionFixture {
protected:
    void SetUp() override
    {
        ShelfActionFixture::SetUp();
        KivDropArchiveBridge::install();
    }
    void TearDown() override
    {
        // The runners are shared by the whole process, so they are emptied here, or later tests
        // would still find the bridge's.
        KivDropArchiveRunners::install({}, {});
        ShelfActionFixture::TearDown();
    }
};

} // namespace

TEST_F(KivDropArchiveBridgeTest, shelfArchivesUnpackBesideThemselvesAsAShelfJob)
{
    const QString a = file(QStringLiteral("pack/a.txt"), "alpha");
    const QString b = file(QStringLiteral("pack/b.txt"), "beta");
    const KivDropResult zipped = KivDropProcessor::zip({url(a), url(b)});
    ASSERT_TRUE(zipped);
    const QUrl archive = std::get<KivDropItem::File>(*zipped).url;
    KivDropShelf* shelf = open({KivDropItem::make(KivDropItem::File{archive})});

    shelf->perform(KivDropAction::extract, {KivDropItem::File{archive}});
    // The job is waited for before its title is read, because reading an empty optional would be
    // undefined.
    ASSERT_TRUE(pump([&] { return shelf->job().has_value(); }));
    EXPECT_EQ(shelf->job()->title, QStringLiteral("Extracting…"));
    ASSERT_TRUE(finished(shelf));

    // The archive keeps its place and the unpacked folder is added after it, hence two items with
    // the folder last.
    ASSERT_EQ(shelf->items().size(), 2);
    const QString unpacked = QDir::cleanPath(shelf->items().last().fileURL()->toLocalFile());
    EXPECT_TRUE(QFileInfo(unpacked).isDir());
    // Equal parent folders show that the result lies beside the archive.
    EXPECT_EQ(QFileInfo(unpacked).absolutePath(), QFileInfo(archive.toLocalFile()).absolutePath());
    EXPECT_EQ(QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), (QStringList{"a.txt", "b.txt"})) << unpacked.toStdString();
    EXPECT_EQ(toast().lastShown()->title, QStringLiteral("Extracted"));
    EXPECT_TRUE(toast().lastShown()->detail.startsWith(QStringLiteral("Unpacked everything inside ") + archive.fileName() + QStringLiteral(". ")))
        << toast().lastShown()->detail.toStdString();
}
