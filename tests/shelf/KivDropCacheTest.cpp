#include "platform/Paths.h"
#include "shelf/KivDropCache.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;

class KivDropCacheTest : public test::TestHome {
protected:
    static QString touch(const QUrl& url)
    {
        QFile f(url.toLocalFile());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return url.toLocalFile();
    }
    static KivDropItem fileItem(const QString& path) { return KivDropItem{QUuid::createUuid(), KivDropItem::File{QUrl::fromLocalFile(path)}, {}}; }
};

TEST_F(KivDropCacheTest, newLocationsNeverCollide)
{
    const QUrl a = KivDropCache::newURL(QStringLiteral("photo.png"));
    const QUrl b = KivDropCache::newURL(QStringLiteral("photo.png"));
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a.toLocalFile()).fileName(), QStringLiteral("photo.png"));
    EXPECT_TRUE(QFileInfo(QFileInfo(a.toLocalFile()).path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(a.toLocalFile()));
    EXPECT_TRUE(a.toLocalFile().startsWith(Paths::caches() + QStringLiteral("/KivDrop/")));
    // A name with folders in it stays inside its own sub-folder.
    const QUrl c = KivDropCache::newURL(QStringLiteral("../../escape.txt"));
    EXPECT_EQ(QFileInfo(c.toLocalFile()).dir().dirName().size(), 36);
}

TEST_F(KivDropCacheTest, cleanUpKeepsOnlyWhatStoredShelvesUse)
{
    const QString kept = touch(KivDropCache::newURL(QStringLiteral("kept.png")));
    touch(KivDropCache::newURL(QStringLiteral("sibling.txt")).adjusted(QUrl::RemoveFilename).resolved(QUrl(QStringLiteral("x"))));
    const QString orphan = touch(KivDropCache::newURL(QStringLiteral("orphan.png")));
    const QString stray = KivDropCache::folder() + QStringLiteral("/stray.bin");
    touch(QUrl::fromLocalFile(stray));
    const QString outside = writeFile(QStringLiteral("Documents/outside.txt"), "x");
    const QString keptNeighbour = QFileInfo(kept).path() + QStringLiteral("/neighbour.txt");
    touch(QUrl::fromLocalFile(keptNeighbour));

    KivDropCache::cleanUp({fileItem(kept), fileItem(outside), KivDropItem{QUuid::createUuid(), KivDropItem::Text{QStringLiteral("t")}, {}}});
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(keptNeighbour)); // the whole sub-folder stays
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(orphan).path()));
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(KivDropCacheTest, missingFolderRemovesNothing)
{
    KivDropCache::cleanUp({});
    EXPECT_FALSE(QFileInfo::exists(Paths::caches() + QStringLiteral("/KivDrop")));
}
