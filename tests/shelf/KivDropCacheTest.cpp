/*
 * Checks where the shelf's cache puts new files and what its clean-up takes away. Each new
 * location gets a sub-folder of its own, and that sub-folder is the unit the clean-up keeps or
 * removes, judged by the stored items and by whether the entry is older than this run. The tests
 * therefore create files through the cache, set their times back where needed, and then pass a
 * list of items to the clean-up.
 */
#include "platform/Paths.h"
#include "shelf/KivDropCache.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utime.h>

using namespace quavelin;

class KivDropCacheTest : public test::TestHome {
protected:
    // Writes a file and dates it (and its folders up to the cache) an hour
    // back, as if an earlier run had written it.
    static QString touch(const QUrl& url, bool earlierRun = true)
    {
        const QString path = url.toLocalFile();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Closed before the dates are set, since a later flush would give the file a new time.
        f.close();
        if (earlierRun) {
            const time_t old = time(nullptr) - 3600;
            const utimbuf times{old, old};
            // Climbs from the file to the last folder below the cache: for inner/deep.txt it dates
            // the file, then inner, then the sub-folder. The added slash ends the loop before the
            // cache folder itself.
            for (QString p = path; p.startsWith(KivDropCache::folder() + "/"); p = QFileInfo(p).path())
                utime(p.toLocal8Bit().constData(), &times);
        }
        return path;
    }
    static KivDropItem fileItem(const QString& path) { return KivDropItem{QUuid::createUuid(), KivDropItem::File{QUrl::fromLocalFile(path)}, {}}; }
};

TEST_F(KivDropCacheTest, newLocationsNeverCollide)
{
    const QUrl a = KivDropCache::newURL(QStringLiteral("photo.png"));
    const QUrl b = KivDropCache::newURL(QStringLiteral("photo.png"));
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a.toLocalFile()).fileName(), QStringLiteral("photo.png"));
    // The folder is created at once but the file is not; writing it is up to the caller.
    EXPECT_TRUE(QFileInfo(QFileInfo(a.toLocalFile()).path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(a.toLocalFile()));
    EXPECT_TRUE(a.toLocalFile().startsWith(Paths::caches() + QStringLiteral("/KivDrop/")));
    // A name with folders in it stays inside its own sub-folder.
    const QUrl c = KivDropCache::newURL(QStringLiteral("../../escape.txt"));
    // 36 characters is the length of a UUID written without braces, so the file sits directly in
    // its own sub-folder and the "../.." part had no effect.
    EXPECT_EQ(QFileInfo(c.toLocalFile()).dir().dirName().size(), 36);
}

TEST_F(KivDropCacheTest, cleanUpKeepsOnlyWhatStoredShelvesUse)
{
    const QString kept = touch(KivDropCache::newURL(QStringLiteral("kept.png")));
    const QString orphan = touch(KivDropCache::newURL(QStringLiteral("orphan.png")));
    // A loose file directly in the cache folder, with no sub-folder around it, is cleaned up too.
    const QString stray = KivDropCache::folder() + QStringLiteral("/stray.bin");
    touch(QUrl::fromLocalFile(stray));
    const QString outside = writeFile(QStringLiteral("Documents/outside.txt"), "x");
    const QString keptNeighbour = QFileInfo(kept).path() + QStringLiteral("/neighbour.txt");
    touch(QUrl::fromLocalFile(keptNeighbour));

    // An item stored deeper still keeps its whole top-level folder.
    const QString deepFolder = QFileInfo(KivDropCache::newURL(QStringLiteral("x")).toLocalFile()).path();
    const QString deep = touch(QUrl::fromLocalFile(deepFolder + QStringLiteral("/inner/deep.txt")));
    const QString deepNeighbour = touch(QUrl::fromLocalFile(deepFolder + QStringLiteral("/other.txt")));
    // Written by this run: not the clean-up's to take.
    const QString fresh = touch(KivDropCache::newURL(QStringLiteral("fresh.png")), false);

    // The text item has no file and the outside file is not in the cache; neither may upset the
    // clean-up, and the outside file must survive it.
    KivDropCache::cleanUp({fileItem(kept), fileItem(outside), fileItem(deep), KivDropItem{QUuid::createUuid(), KivDropItem::Text{QStringLiteral("t")}, {}}});
    EXPECT_TRUE(QFileInfo::exists(deep));
    EXPECT_TRUE(QFileInfo::exists(deepNeighbour));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(keptNeighbour)); // the whole sub-folder stays
    EXPECT_FALSE(QFileInfo::exists(orphan));
    // The emptied sub-folder has to go as well, or one would be left behind for each removed file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(orphan).path()));
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(KivDropCacheTest, missingFolderRemovesNothing)
{
    // The cache folder does not exist yet in this new home, and cleaning up must not create it.
    KivDropCache::cleanUp({});
    EXPECT_FALSE(QFileInfo::exists(Paths::caches() + QStringLiteral("/KivDrop")));
}
