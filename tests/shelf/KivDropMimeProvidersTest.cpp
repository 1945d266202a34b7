/*
 * Runs mime data through the steps of a real drop and checks which shelf contents come out. A test
 * fills a QMimeData, then the fixture's drop() makes the matching drag board current, gives the
 * providers to KivDropReceiver and runs the event loop until the callback has delivered a list.
 * The board has to be current before the providers are asked. The cases cover file lists, browser
 * links and pictures, plain text, the shelf's own format, direct save and data of a type the shelf
 * has no special handling for.
 */
#include "platform/Platform.h"
#include "platform/fakes/FakeDragDirectSave.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropMimeProviders.h"
#include "shelf/KivDropReceiver.h"
#include "support/TestHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace quavelin;
namespace M = KivDropMimeProviders;

namespace {

using Content = KivDropItem::Content;

// Real main queue: the adapter hands large copies to worker threads.
class KivDropMimeProvidersTest : public test::TestHome {
protected:
    void TearDown() override
    {
        // drop() made this board from a QMimeData that was local to the test, so it must not stay
        // current into the next one.
        KivDropDragBoard::setCurrent(nullptr);
        TestHome::TearDown();
    }
    // As a drop target does: the board first, then the providers, at the drop.
    std::optional<QList<Content>> drop(const QMimeData& data, bool* synchronous = nullptr)
    {
        KivDropDragBoard::setCurrent(M::board(data));
        std::optional<QList<Content>> out;
        KivDropReceiver::contents(M::providers(data), true, [&](QList<Content> c) { out = std::move(c); });
        // Read before any event is processed: true means the callback ran inside contents()
        // itself, with no worker thread involved.
        if (synchronous)
            *synchronous = out.has_value();
        QElapsedTimer t;
        t.start();
        // Waits at most 5 seconds. A timeout returns nullopt, which differs from an empty list:
        // that one means the drop finished and held nothing.
        while (!out && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return out;
    }
    static QString fileName(const Content& c)
    {
        const auto* f = std::get_if<KivDropItem::File>(&c);
        return f ? QFileInfo(f->url.toLocalFile()).fileName() : QString();
    }
    static bool inCache(const Content& c)
    {
        const auto* f = std::get_if<KivDropItem::File>(&c);
        // The added slash keeps a sibling folder whose name merely begins like the cache folder's
        // from counting as inside it.
        return f && f->url.toLocalFile().startsWith(KivDropCache::folder() + "/");
    }
    static QByteArray png()
    {
        QImage img(3, 3, QImage::Format_RGB32);
        img.fill(Qt::green);
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return out;
    }
};

TEST_F(KivDropMimeProvidersTest, filesFromAFileManagerTakeTheQuickRoad)
{
    const QString a = writeFile("a.jpg", "a"), folder = home() + "/Album";
    QDir().mkpath(folder);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(folder)});
    // The paths are offered as text too, yet the result must be exactly the two files, with no
    // text item beside them.
    data.setText(a + "\n" + folder);
    bool synchronous = false;
    const auto got = drop(data, &synchronous);
    EXPECT_TRUE(synchronous);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (QList<Content>{KivDropItem::File{QUrl::fromLocalFile(a)}, KivDropItem::File{QUrl::fromLocalFile(folder)}}));
}

TEST_F(KivDropMimeProvidersTest, browserLinksPicturesAndTextBecomeTheirContents)
{
    QMimeData link; // a link dragged from a page: address and title in UTF-16
    const QString moz = "https://example.org/article\nAn article";
    // Two bytes for each UTF-16 unit in the machine's own byte order, with no byte-order mark and
    // no terminator.
    link.setData(M::mozURLFormat, QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
    link.setData("text/html", "<a href=...>");
    EXPECT_EQ(drop(link), QList<Content>{KivDropItem::Link{QUrl("https://example.org/article")}});

    QMimeData picture; // a picture dragged from a page
    picture.setUrls({QUrl("https://cdn.example.org/img/kitten.jpeg?w=200")});
    // The literal ends at its NUL, so this holds three bytes of a TIFF header and no picture. The
    // drop has to settle on the PNG.
    picture.setData("image/tiff", "II*\0");
    picture.setData("image/png", png());
    const auto saved = drop(picture);
    ASSERT_TRUE(saved && saved->size() == 1);
    // The base name comes from the address without its query, the extension from the data that was
    // saved: kitten.jpeg?w=200 becomes kitten.png.
    EXPECT_EQ(fileName(saved->first()), "kitten.png");
    EXPECT_TRUE(inCache(saved->first()));

    QMimeData words;
    words.setText("two words");
    EXPECT_EQ(drop(words), QList<Content>{KivDropItem::Text{"two words"}});
}

TEST_F(KivDropMimeProvidersTest, aDragOutOfAShelfComesBackExactly)
{
    const QString f = writeFile("n.txt", "n");
    const QList<Content> contents{KivDropItem::Text{"first"}, KivDropItem::File{QUrl::fromLocalFile(f)},
                                  KivDropItem::Link{QUrl("https://example.org")}, KivDropItem::Text{"last"}};
    QMimeData data;
    // The order survives in this format alone: the URLs and the joined text below can't tell that
    // the file stood between "first" and the link.
    data.setData(M::shelfContentsFormat, M::encodeContents(contents));
    data.setUrls({QUrl::fromLocalFile(f), QUrl("https://example.org")});
    data.setText("first\nlast");
    EXPECT_EQ(drop(data), contents);
    // A "file" entry whose address isn't local makes the whole decoding fail instead of yielding a
    // shorter list.
    EXPECT_EQ(M::decodeContents("[{\"file\":\"https://not-a-file\"}]"), std::nullopt);
}

TEST_F(KivDropMimeProvidersTest, aDirectSaveFileIsFetchedIntoAFreshCacheFolder)
{
    auto& source = Platform::current().installNew<DragDirectSave, FakeDragDirectSave>();
    source.name = "../Quarterly report.md";
    source.contents = "# Q3\n";
    QMimeData data;
    // The value is empty: the presence of the format is enough to start the direct save.
    data.setData(M::directSaveFormat, "");
    const auto got = drop(data);
    ASSERT_TRUE(got && got->size() == 1);
    // The slash of the offered name turns into a dash, so "../" can't lead out of the cache
    // folder.
    EXPECT_EQ(fileName(got->first()), "..-Quarterly report.md");
    EXPECT_TRUE(inCache(got->first()));
    ASSERT_EQ(source.savedTo.size(), 1);
    EXPECT_FALSE(QFile::exists(source.savedTo.first())) << "the hand-over folder is gone after the copy";
    QFile f(std::get<KivDropItem::File>(got->first()).url.toLocalFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "# Q3\n");

    source.refuses = true;
    // A source that refuses gives an empty list at once, not the nullopt of a timeout.
    EXPECT_EQ(drop(data), QList<Content>{});
}

TEST_F(KivDropMimeProvidersTest, unknownDataIsKeptAsAFileAndNothingAtAllIsNothing)
{
    QMimeData data;
    data.setData("application/vnd.oasis.opendocument.text", "PK odt");
    const auto got = drop(data);
    ASSERT_TRUE(got && got->size() == 1);
    // The data brings no name, so a fixed base name is used and the extension follows from the
    // mime type.
    EXPECT_EQ(fileName(got->first()), "Dropped.odt");
    EXPECT_TRUE(inCache(got->first()));

    QMimeData empty;
    EXPECT_EQ(drop(empty), QList<Content>{});
}

} // namespace
