/*
 * Checks how dropped things become shelf contents: files, links or text. Scripted providers and a
 * scripted drag board stand in for a real drag, and the fixture's queue and clock are driven by
 * hand, so the tests decide when answers arrive. receive() takes one provider through its ladder
 * of representations. contents() handles a whole drop, either at once from the board's file
 * addresses or through the providers and the main queue. Further tests cover the names of saved
 * files, the log lines and the kinds reported for a drag that still hovers.
 */
#include "ScriptedProvider.h"
#include "ShelfFixture.h"

#include "shelf/KivDropCache.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropShakeLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
namespace T = KivDropTypes;

namespace {

using Content = KivDropItem::Content;
using Provider = std::shared_ptr<ScriptedProvider>;

Content file(const QString& path) { return KivDropItem::File{QUrl::fromLocalFile(path)}; }
Content link(const QString& url) { return KivDropItem::Link{QUrl(url)}; }
Content text(const QString& s) { return KivDropItem::Text{s}; }

// The picture is really encoded in the given format, because the receiver may decode it. The
// format is named since a buffer has no file name to tell it from.
QByteArray imageBytes(const char* format)
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

class KivDropReceiverTest : public ShelfFixture {
protected:
    void TearDown() override
    {
        // The board is shared static state, so it is cleared here; otherwise the next test would
        // see this one's drag.
        KivDropDragBoard::setCurrent(nullptr);
        ShelfFixture::TearDown();
    }

    Provider provider(QStringList types)
    {
        auto p = std::make_shared<ScriptedProvider>();
        p->types = std::move(types);
        return p;
    }
    Provider fileProvider(const QString& path)
    {
        // Offers the file's own type first and its address second, as two representations of one
        // file. Just the address has an answer scripted.
        auto p = provider({T::forFileName(path), T::fileURL});
        p->items[T::fileURL] = QUrl::fromLocalFile(path);
        return p;
    }
    Provider stringProvider(const QString& s)
    {
        auto p = provider({T::utf8PlainText});
        p->string = s;
        return p;
    }

    // One provider through the ladder.
    std::optional<Content> received(const Provider& p)
    {
        // The callback writes to these locals, so it must run before receive() returns. Providers
        // passed in here have to answer at once and not be held.
        std::optional<Content> out;
        bool called = false;
        KivDropReceiver::receive(p, [&](std::optional<Content> c) {
            // A provider must give one answer. A second call would mean that two rungs of the
            // ladder both reported.
            EXPECT_FALSE(called);
            called = true;
            out = std::move(c);
        });
        EXPECT_TRUE(called);
        return out;
    }
    QString receivedFile(const Provider& p)
    {
        const auto c = received(p);
        // Gives an empty string both when nothing came of the provider and when the content is a
        // link or text, so comparing with a path also checks the kind.
        const auto* f = c ? std::get_if<KivDropItem::File>(&*c) : nullptr;
        return f ? f->url.toLocalFile() : QString();
    }

    // contents() on the provider path, delivered through the main queue.
    std::optional<QList<Content>> contents(const KivDropProviders& providers, bool atDrop = true)
    {
        std::optional<QList<Content>> out;
        KivDropReceiver::contents(providers, atDrop, [&](QList<Content> c) { out = std::move(c); });
        return out;
    }
    static QStringList logLines()
    {
        QFile f(KivDropShakeLog::path());
        // No log file yet means no lines, which is what a test expects when nothing should have
        // been logged.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // Cuts away what stands before the first double space, so that tests compare the message
        // alone.
        for (QString& s : l)
            s = s.mid(s.indexOf("  ") + 2);
        return l;
    }
    void board(QList<QUrl> urls, QStringList types = {})
    {
        // The board answers for the whole drag, apart from the providers. Tests can therefore make
        // the two disagree.
        auto b = std::make_shared<ScriptedBoard>();
        b->urlList = std::move(urls);
        b->typeList = std::move(types);
        KivDropDragBoard::setCurrent(b);
    }
    static bool insideFreshCacheFolder(const QString& path)
    {
        // Expects the shape cache/UUID/name: the parent folder's name must parse as a UUID, and
        // that folder must lie directly in the cache. fromString() gives a null UUID for other
        // text, so a file placed straight in the cache fails.
        const QString parent = QFileInfo(path).absolutePath();
        return QFileInfo(parent).absolutePath() == KivDropCache::folder() && !QUuid::fromString(QFileInfo(parent).fileName()).isNull();
    }
};

TEST_F(KivDropReceiverTest, plainFilesAtTheDropAreReadFromTheBoardAtOnce)
{
    const QString a = writeFile("a.png", "a"), b = writeFile("b.txt", "b"), c = writeFile("c.pdf", "c");
    // The order differs from that of the providers on purpose, so the result shows which of the
    // two was used.
    board({QUrl::fromLocalFile(b), QUrl::fromLocalFile(a), QUrl::fromLocalFile(c)});
    auto pa = fileProvider(a), pb = fileProvider(b), pc = fileProvider(c);

    auto got = contents({pa, pb, pc});
    // The queue has not been run yet, so the list can only have come directly from the board.
    ASSERT_TRUE(got) << "before contents() returned";
    EXPECT_EQ(*got, (QList<Content>{file(b), file(a), file(c)})) << "in the board's order";
    EXPECT_EQ(KivDropReceiver::loading, 0);
    // Reading from the board must not ask the provider for anything.
    EXPECT_TRUE(pa->asked.isEmpty());
    ASSERT_EQ(logLines().size(), 1);
    // The number of milliseconds varies, so just the text on either side of it is compared.
    EXPECT_TRUE(logLines()[0].startsWith("drop read in ")) << logLines()[0].toStdString();
    EXPECT_TRUE(logLines()[0].endsWith(" ms (file addresses, 3)"));
}

TEST_F(KivDropReceiverTest, theBoardMustConfirmEveryFileElseProvidersAreRead)
{
    const QString a = writeFile("a.png", "a"), b = writeFile("b.txt", "b");
    struct Case {
        const char* what;
        QList<QUrl> board;
        // Replaces the second provider with one that offers text. The board then has two good
        // addresses for two providers, yet one provider has no file address, and taking the
        // board's word would lose the note.
        bool textBeside;
    } cases[] = {
        {"fewer addresses than providers", {QUrl::fromLocalFile(a)}, false},
        {"a path that is gone", {QUrl::fromLocalFile(a), QUrl::fromLocalFile(home() + "/gone.txt")}, false},
        {"a provider without a file address", {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, true},
    };
    for (const Case& c : cases) {
        board(c.board);
        KivDropProviders providers{fileProvider(a), c.textBeside ? stringProvider("note") : fileProvider(b)};
        auto got = contents(providers);
        EXPECT_FALSE(got) << c.what << ": not synchronous";
        // The counter is up while the providers are being read and back at 0 once the list is
        // delivered.
        EXPECT_EQ(KivDropReceiver::loading, 1) << c.what;
        queue->runPending();
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, (QList<Content>{file(a), c.textBeside ? text("note") : file(b)})) << c.what;
        EXPECT_EQ(KivDropReceiver::loading, 0) << c.what;
        // The log grows over the three cases, so the line of the current one is the last.
        EXPECT_TRUE(logLines().last().endsWith(" ms (item providers, 2)")) << c.what;
    }
}

TEST_F(KivDropReceiverTest, answersInAnyOrderKeepTheDroppedOrder)
{
    auto t = stringProvider("a note to self");
    auto f = fileProvider(writeFile("doc.pdf", "%PDF"));
    auto l = provider({T::url});
    l->items[T::url] = QUrl("https://example.org/page");
    // Held providers answer when release() is called, which lets the test choose the order.
    for (auto& p : {t, f, l})
        p->answer = ScriptedProvider::Answer::held;

    auto got = contents({t, f, l}, false);
    // File and link answer before the text, the reverse of what a list built by arrival would
    // need. The result must still start with the text.
    f->release();
    l->release();
    queue->runPending();
    EXPECT_FALSE(got) << "the text has not answered";
    t->release();
    queue->runPending();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (QList<Content>{text("a note to self"), file(home() + "/doc.pdf"), link("https://example.org/page")}));
    EXPECT_TRUE(logLines().isEmpty()) << "timings are logged only at a drop";
}

TEST_F(KivDropReceiverTest, aSilentProviderCannotHoldTheDropForever)
{
    auto quick = stringProvider("arrived");
    auto silent = provider({"application/x-never"});
    // PNG is a type the receiver requests data for, so with the answer held the drop really has
    // something to wait for.
    silent->types = {T::png};
    silent->answer = ScriptedProvider::Answer::held;

    auto got = contents({silent, quick});
    queue->runPending();
    EXPECT_FALSE(got);
    EXPECT_EQ(KivDropReceiver::loading, 1);
    // When the time is up the list is delivered with what has arrived. The silent provider is left
    // out and counted in the log, and the counter returns to 0.
    advance(KivDropReceiver::providerTimeout);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QList<Content>{text("arrived")});
    EXPECT_EQ(KivDropReceiver::loading, 0);
    EXPECT_TRUE(logLines().last().contains("1 of 2 item providers never answered")) << logLines().last().toStdString();

    silent->release(); // a late answer changes nothing
    queue->runPending();
    EXPECT_EQ(got->size(), 1);
    EXPECT_EQ(KivDropReceiver::loading, 0);
}

TEST_F(KivDropReceiverTest, noProvidersGiveAnEmptyListOnTheMainQueue)
{
    auto got = contents({});
    // Even with nothing to wait for, the answer comes through the queue and not from inside the
    // call.
    EXPECT_FALSE(got);
    queue->runPending();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->isEmpty());
    EXPECT_EQ(KivDropReceiver::loading, 0);
}

TEST_F(KivDropReceiverTest, whatNothingComesOfIsLoggedWithItsFirstEightTypes)
{
    // Nine types are offered and the log line stops after "x-a/8", which keeps it short for
    // sources that offer a long list.
    auto p = provider({"x-a/1", "x-a/2", "x-a/3", "x-a/4", "x-a/5", "x-a/6", "x-a/7", "x-a/8", "x-a/9"});
    auto got = contents({p, stringProvider("kept")});
    queue->runPending();
    ASSERT_TRUE(got);
    // A provider that yields nothing is skipped and does not spoil the rest of the drop.
    EXPECT_EQ(*got, QList<Content>{text("kept")});
    EXPECT_TRUE(logLines().contains("drop not added: types x-a/1,x-a/2,x-a/3,x-a/4,x-a/5,x-a/6,x-a/7,x-a/8"));
}

TEST_F(KivDropReceiverTest, stringsBecomeLinksOnlyWhenTheyAreOneWebAddress)
{
    // The whole string, apart from space around it, must be one http or https address with a host.
    // The scheme may be in capitals. Space is trimmed for a link, but text keeps it, as the last
    // row shows with its two trailing blanks.
    struct Case {
        QString dropped;
        Content expected;
    } cases[] = {
        {"  https://example.org/a?b=1 \n", link("https://example.org/a?b=1")},
        {"HTTP://Example.org", link("HTTP://Example.org")},
        {"see https://example.org", text("see https://example.org")},
        {"example.org", text("example.org")},
        {"ftp://example.org/file", text("ftp://example.org/file")},
        {"https:///nohost", text("https:///nohost")},
        {"line one\nline two  ", text("line one\nline two  ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(received(stringProvider(c.dropped)), c.expected) << c.dropped.toStdString();
    // An empty string gives no content at all, not an empty text.
    EXPECT_EQ(received(stringProvider("")), std::nullopt);
}

TEST_F(KivDropReceiverTest, fileAndFolderAddressesAreTakenWhereTheyLie)
{
    const QString doc = writeFile("Docs/report.pdf", "%PDF");
    auto p = provider({T::fileURL});
    p->items[T::fileURL] = QUrl::fromLocalFile(doc);
    EXPECT_EQ(receivedFile(p), doc);

    // A folder the source hands over in place stays; a copy it made is kept in the cache.
    const QString folder = QFileInfo(doc).path();
    auto inPlace = provider({T::directory});
    // The flag beside the URL says whether the source gave the original (true) or a copy of its
    // own (false).
    inPlace->inPlaceFiles[T::directory] = {QUrl::fromLocalFile(folder), true};
    EXPECT_EQ(receivedFile(inPlace), folder);

    const QString temp = writeFile("tmp/Album/one.jpg", "1");
    writeFile("tmp/Album/Sub/two.jpg", "2");
    auto copied = provider({T::directory});
    copied->inPlaceFiles[T::directory] = {QUrl::fromLocalFile(QFileInfo(temp).path()), false};
    // The source's copy may not last, so the folder is taken into the cache with its subfolders
    // and keeps its name "Album".
    const QString kept = receivedFile(copied);
    EXPECT_TRUE(insideFreshCacheFolder(kept)) << kept.toStdString();
    EXPECT_EQ(QFileInfo(kept).fileName(), "Album");
    EXPECT_TRUE(QFileInfo::exists(kept + "/Sub/two.jpg"));

    // A "file address" that is a web address falls back to any file representation.
    auto odd = provider({"text/csv", T::fileURL});
    odd->items[T::fileURL] = QUrl("https://example.org/x.csv");
    odd->inPlaceFiles["text/csv"] = {QUrl::fromLocalFile(writeFile("x.csv", "a,b")), true};
    EXPECT_EQ(receivedFile(odd), home() + "/x.csv");
    // Shows that the fallback asked for the other type's file in place, after the address turned
    // out not to be local.
    EXPECT_TRUE(odd->asked.contains("inPlace:text/csv"));
}

TEST_F(KivDropReceiverTest, webImagesPreferAnythingButTiffAndNameThemselvesFromTheAddress)
{
    // TIFF comes first in the offer but PNG wins. TIFF is taken when no other image type is there,
    // and "text/html" is never an image.
    EXPECT_EQ(KivDropReceiver::webImageType({T::tiff, "text/html", T::png, "image/jpeg"}), T::png);
    EXPECT_EQ(KivDropReceiver::webImageType({"text/html", T::tiff}), T::tiff);
    EXPECT_EQ(KivDropReceiver::webImageType({"text/html"}), std::nullopt);

    auto p = provider({T::tiff, T::png, T::url});
    p->data[T::tiff] = imageBytes("TIFF");
    p->data[T::png] = imageBytes("PNG");
    p->items[T::url] = QUrl("https://cdn.example.org/pics/Sunset%20Beach.jpeg");
    // The name is the last part of the address, decoded, with the suffix of the data actually
    // saved: "Sunset%20Beach.jpeg" with PNG data becomes "Sunset Beach.png".
    const QString saved = receivedFile(p);
    EXPECT_TRUE(insideFreshCacheFolder(saved));
    EXPECT_EQ(QFileInfo(saved).fileName(), "Sunset Beach.png");
    EXPECT_TRUE(p->asked.contains("data:" + T::png));

    auto tiffOnly = provider({T::tiff});
    tiffOnly->data[T::tiff] = imageBytes("TIFF");
    const QString converted = receivedFile(tiffOnly);
    EXPECT_EQ(QFileInfo(converted).fileName(), "Image.png");
    QFile f(converted);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The PNG signature proves that the bytes were encoded anew. A TIFF under a .png name would
    // pass the check of the name above.
    EXPECT_TRUE(f.readAll().startsWith("\x89PNG")) << "converted, not renamed";

    // Data and file both fail: the address is what is left.
    auto broken = provider({T::png, T::url});
    broken->items[T::url] = QUrl("https://example.org/i.png");
    EXPECT_EQ(received(broken), link("https://example.org/i.png"));
    // A file delivered instead of data is saved under its own name.
    auto fromFile = provider({T::png});
    fromFile->files[T::png] = QUrl::fromLocalFile(writeFile("tmp/shot.v2.png", imageBytes("PNG")));
    // The inner dot must survive: "shot.v2" is the base name, and only ".png" is the suffix.
    EXPECT_EQ(QFileInfo(receivedFile(fromFile)).fileName(), "shot.v2.png");
}

TEST_F(KivDropReceiverTest, savedImageNamesAreCleanedAndBounded)
{
    const QByteArray png = imageBytes("PNG");
    // A suggested name may have up to 80 characters; at 81 it is dropped as a whole and not cut.
    // "/" and ":" become "-". Without a usable suggestion the name comes from a web address that
    // has a file name, and failing that it is "Image".
    struct Case {
        std::optional<QString> suggested;
        std::optional<QUrl> address;
        QString name;
    } cases[] = {
        {QString("a/b:c"), std::nullopt, "a-b-c.png"},
        {QString(81, 'x'), std::nullopt, "Image.png"},
        {QString(80, 'x'), std::nullopt, QString(80, 'x') + ".png"},
        {std::nullopt, QUrl("https://example.org/photo.jpg"), "photo.png"},
        {std::nullopt, QUrl("https://example.org/"), "Image.png"},
        {std::nullopt, QUrl::fromLocalFile("/tmp/x.png"), "Image.png"},
        {std::nullopt, std::nullopt, "Image.png"},
        {QString(".."), std::nullopt, "Image.png"},
    };
    for (const Case& c : cases) {
        const auto url = KivDropReceiver::saveWebImage(png, T::png, c.address, c.suggested);
        ASSERT_TRUE(url);
        EXPECT_EQ(QFileInfo(url->toLocalFile()).fileName(), c.name) << c.name.toStdString();
        EXPECT_TRUE(insideFreshCacheFolder(url->toLocalFile()));
    }
    // The suffix follows the type of the data, so "image/jpeg" gives ".jpg".
    const auto jpeg = KivDropReceiver::saveWebImage(imageBytes("JPEG"), "image/jpeg", std::nullopt, QString("cat"));
    EXPECT_EQ(QFileInfo(jpeg->toLocalFile()).fileName(), "cat.jpg");
}

TEST_F(KivDropReceiverTest, promisedFilesLandInAFreshFolderUnderASafeName)
{
    // Writes the file the source delivers and offers it under one type, with an optional suggested
    // name, then returns where the receiver put it.
    auto promise = [&](const QString& type, std::optional<QString> suggested, const QString& deliveredName) {
        auto p = provider({type});
        p->suggested = std::move(suggested);
        p->files[type] = QUrl::fromLocalFile(writeFile("promise/" + deliveredName, "# body"));
        return receivedFile(p);
    };
    // The suggested name wins and gets the delivered file's suffix unless it already ends in it,
    // in either case. "../../../etc/passwd" can't leave the folder because each "/" becomes "-".
    // Control characters are dropped, and ".." on its own falls back to the delivered name.
    struct Case {
        QString type;
        std::optional<QString> suggested;
        QString delivered;
        QString name;
    } cases[] = {
        {"text/markdown", QString("Meeting notes"), "tmp123.md", "Meeting notes.md"},
        {"text/markdown", QString("Meeting notes.md"), "tmp123.md", "Meeting notes.md"},
        {"text/markdown", QString("Meeting notes.MD"), "tmp123.md", "Meeting notes.MD"},
        {"application/json", std::nullopt, "data.json", "data.json"},
        {"application/pdf", QString("../../../etc/passwd"), "p.pdf", "..-..-..-etc-passwd.pdf"},
        {"application/pdf", QString(".."), "p.pdf", "p.pdf"},
        {"application/pdf", QString("bad\nname\t"), "p.pdf", "badname.pdf"},
    };
    for (const Case& c : cases) {
        const QString saved = promise(c.type, c.suggested, c.delivered);
        EXPECT_EQ(QFileInfo(saved).fileName(), c.name) << (c.suggested ? c.suggested->toStdString() : "none");
        EXPECT_TRUE(insideFreshCacheFolder(saved)) << saved.toStdString();
        // Some rows deliver under the same name, such as "tmp123.md", so each starts without the
        // previous file. The result isn't checked, since it doesn't matter whether the receiver
        // copied or moved it.
        QFile::remove(home() + "/promise/" + c.delivered);
    }
    // The limit counts UTF-8 bytes with the suffix included. 300 letters plus ".pdf" make 304
    // bytes, so the base is cut to 251 and the suffix stays whole.
    EXPECT_EQ(KivDropReceiver::promisedFileName(QString(300, 'n'), "x.pdf").toUtf8().size(), 255);
    EXPECT_TRUE(KivDropReceiver::promisedFileName(QString(300, 'n'), "x.pdf").endsWith(".pdf"));
}

TEST_F(KivDropReceiverTest, textSelectionsStayTextAndOtherTypesFindTheirRung)
{
    // Plain text registered as a selection is never a promised file.
    auto selection = provider({T::utf8PlainText, T::plainText, "text/html"});
    selection->string = "selected words";
    EXPECT_EQ(received(selection), text("selected words"));
    // No file may be requested for any of the three types, as a selection would otherwise end up
    // as a saved file.
    EXPECT_FALSE(selection->asked.join(",").contains("file:"));

    auto address = provider({T::url});
    // The address may arrive as a URL, as bytes or as a string. Here the bytes must be read as an
    // address.
    address->items[T::url] = QByteArray("https://example.org/x");
    EXPECT_EQ(received(address), link("https://example.org/x"));
    auto fileAddress = provider({T::url});
    // Space around the address is trimmed, and a file address offered under the general URL type
    // becomes a file, not a link.
    fileAddress->items[T::url] = QString(" file:///etc/hostname ");
    EXPECT_EQ(received(fileAddress), file("/etc/hostname"));
    // The type is offered but has no value, so nothing comes of it.
    EXPECT_EQ(received(provider({T::url})), std::nullopt);

    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Here the provider gives a decoded image instead of encoded bytes, so the receiver has to
    // encode it itself. No name is suggested, hence "Image.png".
    auto picture = provider({"application/x-qt-image"});
    picture->image = image;
    EXPECT_EQ(QFileInfo(receivedFile(picture)).fileName(), "Image.png");

    EXPECT_EQ(received(provider({"x-unknown/thing"})), std::nullopt);
}

} // namespace

namespace {

TEST_F(KivDropReceiverTest, aHoveringDragIsJudgedByItsBoard)
{
    // No board has been set, which must count as "other" and not as an empty set of kinds.
    EXPECT_EQ(KivDropReceiver::currentDragKinds(), KivDropKinds{KivDropKind::other}) << "no drag";
    // Addresses are judged by their text: ".PNG" counts in capitals, and a slash at the end means
    // a folder. Several addresses give the union of their kinds. Without addresses the offered
    // types decide, and an image type outweighs the HTML that comes with it.
    struct Case {
        QList<QUrl> urls;
        QStringList types;
        KivDropKinds kinds;
    } cases[] = {
        {{QUrl("https://example.org")}, {}, {KivDropKind::link}},
        {{QUrl::fromLocalFile("/x/a.PNG"), QUrl::fromLocalFile("/x/b.mov"), QUrl::fromLocalFile("/x/Stuff/")}, {},
         {KivDropKind::image, KivDropKind::video, KivDropKind::folder}},
        {{}, {"text/html", "image/jpeg"}, {KivDropKind::image}},
        {{}, {T::utf8PlainText}, {KivDropKind::text}},
        {{}, {"application/x-whatever"}, {KivDropKind::other}},
    };
    for (const Case& c : cases) {
        board(c.urls, c.types);
        EXPECT_EQ(KivDropReceiver::currentDragKinds(), c.kinds);
    }
}

} // namespace
