/*
 * Checks a shelf's own behaviour: what it accepts, how it empties and closes, how its stack turns,
 * and how it works with the clipboard, drops, screens and stored pins. Most tests open a shelf
 * through the controller, change it directly, and read the outcome from its items, selection or
 * message, or from the controller's lists. Timeouts are stepped with advance(), so waits of a
 * minute cost nothing; only the duplicate search runs in the background and is awaited with
 * waitFor(). Files are really written under the test home, because the shelf refuses paths that do
 * not exist.
 */
#include "ShelfFixture.h"

#include "platform/Paths.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropConfirmDialog.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropShelf.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class KivDropShelfTest : public test::ShelfControllerFixture {
protected:
    // Running the queue completes the presentation, which show() leaves pending. After a close the
    // returned pointer may only be compared, not followed.
    KivDropShelf* open(QList<KivDropItem> items = {}, bool pinned = false)
    {
        KivDropShelf* s = controller->show(std::nullopt, std::move(items), std::nullopt, pinned);
        queue->runPending();
        return s;
    }
    // Writes the file and returns its path. Tests that spell the same path by hand rely on the
    // "files" folder under home().
    QString file(const QString& name, const QByteArray& bytes = "x") { return writeFile(QStringLiteral("files/") + name, bytes); }
    static KivDropItem::Content fileContent(const QString& path) { return KivDropItem::File{QUrl::fromLocalFile(path)}; }
    static KivDropItem::Content text(const QString& t) { return KivDropItem::Text{t}; }
    static KivDropItem::Content link(const char* u) { return KivDropItem::Link{QUrl(QString::fromLatin1(u))}; }

};

} // namespace

// Nine adds leave five items. Refused duplicates, blank text and a non-file URL are dropped
// silently; a missing file is the one refusal that is explained.
TEST_F(KivDropShelfTest, addKeepsTheShelfFreeOfDuplicatesMissingFilesAndBlankText)
{
    KivDropShelf* s = open();
    const QString a = file(QStringLiteral("a.txt"));
    // A file add brings the stack back to shift 0, so the new card is not buried by an old
    // rotation. Link and text adds further down leave the shift at 3.
    s->setStackShift(2);
    s->add(fileContent(a));
    EXPECT_EQ(s->stackShift(), 0);
    // Another spelling of a.txt. It has to be normalised before it is compared, or the same file
    // would be on the shelf twice; the folder at index 1 shows that it was dropped.
    s->add(fileContent(home() + QStringLiteral("/files/./sub/../a.txt")));
    QDir().mkpath(home() + QStringLiteral("/files/Folder"));
    s->add(fileContent(home() + QStringLiteral("/files/Folder")));
    s->setStackShift(3);
    s->add(link("https://example.org"));
    s->add(link("https://example.org"));
    s->add(text(QStringLiteral("same")));
    s->add(text(QStringLiteral("same")));
    EXPECT_EQ(s->stackShift(), 3);
    s->add(text(QStringLiteral("  \n ")));
    s->add(KivDropItem::File{QUrl(QStringLiteral("https://example.org/not-a-file"))});
    // No message may be showing here, so that the one checked below can only come from the missing
    // file.
    EXPECT_FALSE(s->message());

    ASSERT_EQ(s->items().size(), 5);
    // The folder was added without a trailing slash; its stored URL has one.
    EXPECT_EQ(s->items()[1].fileURL()->path(), home() + QStringLiteral("/files/Folder/"));
    EXPECT_EQ(s->items()[1].symbol(), QStringLiteral("folder.fill"));

    s->add(fileContent(home() + QStringLiteral("/files/gone.txt")));
    EXPECT_EQ(s->items().size(), 5);
    EXPECT_EQ(s->message(), QStringLiteral("That file is no longer available."));
}

// Each flash must outlive the timer of the one before it. The default time lies between 3.4 and
// 3.6 s, so the first timer runs out about 2.5 s after "second" appears and must not clear it.
TEST_F(KivDropShelfTest, aNewerFlashGetsItsFullTime)
{
    KivDropShelf* s = open();
    s->flash(QStringLiteral("first"));
    advance(1);
    s->flash(QStringLiteral("second"));
    advance(3.4);
    EXPECT_EQ(s->message(), QStringLiteral("second"));
    advance(0.2);
    EXPECT_FALSE(s->message());
    s->flash(QStringLiteral("long"), 6);
    advance(5.9);
    EXPECT_TRUE(s->message());
}

// Emptying a shelf by remove() closes it only if asked to, while clear() starts the countdown even
// on a shelf that is already empty.
TEST_F(KivDropShelfTest, removeAndClearAndTheEmptyShelfClose)
{
    KivDropShelf* s = open({KivDropItem::make(text(QStringLiteral("a"))), KivDropItem::make(text(QStringLiteral("b")))});
    const QUuid a = s->items()[0].id, b = s->items()[1].id;
    s->setSelection({a});
    EXPECT_EQ(s->targetItems().size(), 1);
    // The removed id must leave the selection as well. Otherwise targetItems() would look for an
    // item that is gone instead of falling back to all items, here just b.
    s->remove({a}, true);
    EXPECT_TRUE(s->selection().isEmpty());
    EXPECT_EQ(s->targetItems().size(), 1); // nothing selected remains: all items
    s->setShowingItems(true);
    // Taking the last item also leaves the list view, as there is nothing to list.
    s->remove({b}, false);
    EXPECT_FALSE(s->showingItems());
    advance(60);
    EXPECT_EQ(controller->shelves().size(), 1) << "removing without closeWhenEmpty schedules no close";

    s->clear();
    advance(14.9);
    EXPECT_EQ(controller->shelves().size(), 1);
    // Brings the total to 15 s plus closeDelay: the timeout starts the close, and the shelf leaves
    // the controller only after that delay.
    advance(0.1 + KivDropShelf::closeDelay);
    EXPECT_TRUE(controller->shelves().isEmpty()) << "clear always schedules the close, 15 s by default";
}

// Zero and negative timeouts switch the automatic close off. A value that is no number falls back
// to the default, so "soon" still closes within 15 s plus closeDelay.
TEST_F(KivDropShelfTest, emptyCloseFollowsItsSetting)
{
    const struct {
        QVariant timeout;
        bool closes;
    } cases[] = {{0, false}, {-5, false}, {QStringLiteral("soon"), true}, {2.5, true}};
    for (const auto& c : cases) {
        defaults().set(QString::fromLatin1(KivDropShelf::emptyTimeoutKey), c.timeout);
        KivDropShelf* s = open();
        s->clear();
        advance(15 + KivDropShelf::closeDelay);
        EXPECT_EQ(controller->shelves().contains(s), !c.closes) << c.timeout.toString().toStdString();
        // These shelves stay open by design, so they are closed by hand before the next case.
        if (!c.closes)
            s->close(false, false);
    }
    // A pinned shelf never closes this way; one still loading a drop waits.
    defaults().remove(QString::fromLatin1(KivDropShelf::emptyTimeoutKey));
    KivDropShelf* pinned = open({}, true);
    pinned->clear();
    advance(60);
    EXPECT_TRUE(controller->shelves().contains(pinned));

    KivDropShelf* loading = open();
    // A static count shared by all shelves. It has to go back to 0 before the test ends, or
    // shelves in later tests would seem to be loading.
    KivDropReceiver::loading = 1;
    loading->clear();
    advance(15 + KivDropShelf::closeDelay);
    EXPECT_TRUE(controller->shelves().contains(loading));
    KivDropReceiver::loading = 0;
    // No second clear() is needed: the close was put off, not cancelled, and is tried again within
    // one more period.
    advance(15 + KivDropShelf::closeDelay);
    EXPECT_FALSE(controller->shelves().contains(loading));
}

// A shift of 1 moves the last item to the front, so ABCD becomes DABC. Any integer is allowed and
// wraps by the number of items.
TEST_F(KivDropShelfTest, stackOrderRotatesRight)
{
    QList<KivDropItem> items;
    for (const char* t : {"A", "B", "C", "D"})
        items << KivDropItem::make(text(QString::fromLatin1(t)));
    KivDropShelf* s = open(items);
    auto order = [&](int shift) {
        s->setStackShift(shift);
        QString out;
        for (const KivDropItem& i : s->stackOrder())
            out += i.title();
        return out;
    };
    EXPECT_EQ(order(1), QStringLiteral("DABC"));
    EXPECT_EQ(order(-1), QStringLiteral("BCDA"));
    s->remove({s->items()[3].id}, false);
    // Three items are left, so 7 wraps to 1 and -4 wraps to 2. Plain % in C++ would give -1 for
    // the latter, so negative shifts need an extra step.
    EXPECT_EQ(order(7), order(1));
    EXPECT_EQ(order(-4), order(2));
}

// Five files are revealed at once; the sixth brings up a question, and nothing is revealed until
// it is answered.
TEST_F(KivDropShelfTest, revealingSixFilesOrMoreAsksFirst)
{
    KivDropShelf* s = open();
    QList<QUrl> revealed;
    // Receives the URLs in place of a file manager. It captures a local by reference, so it is
    // valid only while this test body runs.
    s->previewRevealHook = [&](const QList<QUrl>& urls) { revealed = urls; };
    s->revealAllInFinder(false);
    EXPECT_EQ(s->message(), QStringLiteral("Show in Finder works with files."));
    for (int i = 0; i < 5; ++i)
        s->add(fileContent(file(QStringLiteral("f%1.txt").arg(i))));
    s->revealAllInFinder(false);
    EXPECT_EQ(revealed.size(), 5);
    // Without this the five URLs from the previous call would hide whether the sixth file held the
    // reveal back.
    revealed.clear();
    s->add(fileContent(file(QStringLiteral("f5.txt"))));
    s->revealAllInFinder(false);
    EXPECT_TRUE(revealed.isEmpty());
    auto asked = KivDropConfirmDialog::shared().current();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, QStringLiteral("Open 6 Finder windows?"));
    EXPECT_EQ(asked->confirmTitle, QStringLiteral("Open Finder Windows"));
    EXPECT_TRUE(s->awaitingChoice());
    KivDropConfirmDialog::shared().confirm();
    EXPECT_EQ(revealed.size(), 6);
    EXPECT_FALSE(s->awaitingChoice());
}

// The clipboard is shared by the whole process, so each step first puts there what it needs.
// Pasting takes URLs as files or links and turns a bare image into a file.
TEST_F(KivDropShelfTest, copyAndPasteThroughTheClipboard)
{
    KivDropShelf* s = open();
    // An empty shelf copies nothing and leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied before"));
    s->copyToPasteboard();
    EXPECT_FALSE(s->message());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied before"));

    const QString a = file(QStringLiteral("copied.txt"));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.org/page"))});
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    s->pasteFromPasteboard();
    ASSERT_EQ(s->items().size(), 2);
    EXPECT_TRUE(s->items()[0].isFile());
    EXPECT_TRUE(s->items()[1].isLink());

    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    s->pasteFromPasteboard();
    ASSERT_EQ(s->items().size(), 3);
    // An image has no path of its own, so it is saved as a PNG in the cache folder and the shelf
    // holds that file.
    const QString pasted = s->items()[2].fileURL()->toLocalFile();
    EXPECT_EQ(QFileInfo(pasted).fileName(), QStringLiteral("Image.png"));
    EXPECT_TRUE(pasted.startsWith(KivDropCache::folder()));
    EXPECT_FALSE(QImage(pasted).isNull());

    QGuiApplication::clipboard()->clear();
    s->pasteFromPasteboard();
    EXPECT_EQ(s->message(), QStringLiteral("Nothing to paste."));

    s->setSelection({s->items()[0].id});
    s->copyToPasteboard();
    EXPECT_EQ(s->message(), QStringLiteral("Copied."));
    // Three items are on the shelf, but a selection narrows the copy to a single URL.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(a)});
}

// A drop on a tool adds the items, selects them and opens the menu at that tool's page, so that
// the tool applies to the drop and not to what was there before.
TEST_F(KivDropShelfTest, droppingOnTheBarSelectsWhatWasDropped)
{
    const QString a = file(QStringLiteral("a.png")), b = file(QStringLiteral("b.png")), c = file(QStringLiteral("c.png"));
    KivDropShelf* s = open();
    s->add(fileContent(a));
    s->dropOnBar({fileContent(b), fileContent(c)}, QStringLiteral("convert"));
    EXPECT_TRUE(s->usedByDrop);
    EXPECT_EQ(s->selection(), (QSet<QUuid>{s->items()[1].id, s->items()[2].id}));
    EXPECT_EQ(s->menuStartPage(), QStringLiteral("convert"));
    EXPECT_TRUE(s->isMoreMenuOpen());
    // This is a.png again, by a detour. No fourth item appears, yet the one already held gets
    // selected, since the tool is still meant for it.
    s->dropOnBar({fileContent(home() + QStringLiteral("/files/../files/a.png"))}, QStringLiteral("zip"));
    EXPECT_EQ(s->selection(), QSet<QUuid>{s->items()[0].id});
    EXPECT_EQ(s->items().size(), 3);

    KivDropShelf* empty = open();
    empty->dropOnBar({fileContent(a)}, QStringLiteral("zip"));
    EXPECT_TRUE(empty->selection().isEmpty()) << "on an empty shelf the tool applies to everything";
    empty->dropOnBar({}, QStringLiteral("zip"));
    EXPECT_EQ(empty->message(), QStringLiteral("That couldn't be added."));
}

// The shelf compares contents off the main thread and updates the marks after adds and removals
// alike, so both results have to be waited for.
TEST_F(KivDropShelfTest, duplicateFilesAreMarkedInTheBackground)
{
    const QString a = file(QStringLiteral("one.bin"), "same bytes"), b = file(QStringLiteral("two.bin"), "same bytes");
    const QString c = file(QStringLiteral("three.bin"), "other byte"); // same size, other content
    KivDropShelf* s = open();
    for (const QString& p : {a, b, c})
        s->add(fileContent(p));
    // All three files are ten bytes long, so size alone would mark the third one too.
    ASSERT_TRUE(waitFor([&] { return !s->duplicateItemIDs().isEmpty(); }));
    EXPECT_EQ(s->duplicateItemIDs(), (QSet<QUuid>{s->items()[0].id, s->items()[1].id}));
    s->remove({s->items()[1].id}, false);
    // A mark needs a partner: once the second copy is gone, the first is no longer a duplicate.
    ASSERT_TRUE(waitFor([&] { return s->duplicateItemIDs().isEmpty(); }));
}

// The scale depends on the screen the shelf opens on: 0.91 on the built-in one, 0.82 on the
// external one. Both are given the same height, so height cannot explain the difference. The
// window size follows the scale.
TEST_F(KivDropShelfTest, presentChoosesScaleAndPlace)
{
    ScreenInfo external = FakeScreens::make(QStringLiteral("HDMI-1"), QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080));
    external.number = 2;
    ScreenInfo builtIn = screens->screens().first();
    builtIn.visibleFrame = QRectF(0, 0, 1440, 1080);
    builtIn.frame = QRectF(0, 0, 1440, 1080);
    screens->setScreens({builtIn, external});

    KivDropShelf* a = controller->show(QPointF(700, 500), {}, std::nullopt, false);
    EXPECT_DOUBLE_EQ(a->scale(), 0.91);
    EXPECT_EQ(a->window()->frame().size(), QSizeF(488, 342));
    KivDropShelf* b = controller->show(QPointF(2000, 500), {}, std::nullopt, false);
    EXPECT_DOUBLE_EQ(b->scale(), 0.82);
    EXPECT_EQ(b->window()->frame().size(), QSizeF(440, 308));
    // A near point on no screen falls back to the default screen: the pointer's.
    watcher->pointer = QPointF(2500, 600);
    KivDropShelf* c = controller->show(QPointF(-900, -900), {}, std::nullopt, false);
    EXPECT_DOUBLE_EQ(c->scale(), 0.82);
    EXPECT_EQ(defaults().integerValue(QString::fromLatin1(KivDropShelf::shelvesSeenKey)), 3);

    // The window is up at once, but the shelf counts as presented only after the queue has run.
    EXPECT_TRUE(a->window()->isOnScreen());
    EXPECT_FALSE(a->presented());
    queue->runPending();
    EXPECT_TRUE(a->presented());

    // With no screen at all: 0.91 and the fallback frame.
    screens->setScreens({});
    KivDropShelf* d = controller->show(std::nullopt, {}, std::nullopt, false);
    EXPECT_DOUBLE_EQ(d->scale(), 0.91);
}

// With both flags false the shelf is gone at once and leaves no trace. With both true it stays
// with the controller for about 0.36 s and then turns up among the recent shelves.
TEST_F(KivDropShelfTest, closingTellsTheControllerAtOnceOrAfterTheExitAnimation)
{
    KivDropShelf* quick = open({KivDropItem::make(text(QStringLiteral("x")))});
    quick->close(false, false);
    EXPECT_FALSE(controller->shelves().contains(quick));
    EXPECT_TRUE(controller->recentShelves().isEmpty());

    KivDropShelf* slow = open({KivDropItem::make(text(QStringLiteral("y")))});
    // A guarded pointer, as the window may be destroyed along with its shelf.
    QPointer<KivDropPanel> window = slow->window();
    // The point is where the shelf belongs when it is not docked. Closing puts the frame back
    // there, so the snapshot records x = 300 and not the place at the screen edge.
    slow->setDocked(KivDropDockEdge::right, QPointF(300, 200));
    slow->close(true, true);
    EXPECT_FALSE(window->isOnScreen()) << "a docked shelf is ordered out first";
    EXPECT_EQ(window->frame().topLeft(), QPointF(300, 200));
    EXPECT_TRUE(controller->shelves().contains(slow));
    advance(0.35);
    EXPECT_TRUE(controller->shelves().contains(slow));
    advance(0.02);
    EXPECT_FALSE(controller->shelves().contains(slow));
    ASSERT_EQ(controller->recentShelves().size(), 1);
    EXPECT_EQ(controller->recentShelves().first().snapshot.originX, 300);
}

// The pinned list in the settings follows the shelf: pinning writes it, a later add writes it
// again without another toggle, and unpinning takes the shelf out.
TEST_F(KivDropShelfTest, pinningSavesAndFlashes)
{
    KivDropShelf* s = open({KivDropItem::make(text(QStringLiteral("keep me")))});
    s->togglePinned();
    EXPECT_EQ(s->message(), QStringLiteral("Pinned. This shelf stays, even after a restart."));
    auto stored = KivDropStoredShelves::decodePinned(defaults().dataValue(QString::fromLatin1(KivDropController::pinnedShelvesKey)));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].items, s->items());
    EXPECT_EQ(QPointF(stored[0].originX, stored[0].originY), s->window()->frame().topLeft());
    s->add(text(QStringLiteral("more")));
    // Decoded anew, because the earlier result is a copy that does not follow the settings.
    stored = KivDropStoredShelves::decodePinned(defaults().dataValue(QString::fromLatin1(KivDropController::pinnedShelvesKey)));
    EXPECT_EQ(stored[0].items.size(), 2);
    s->togglePinned();
    EXPECT_EQ(s->message(), QStringLiteral("Unpinned."));
    EXPECT_TRUE(KivDropStoredShelves::decodePinned(defaults().dataValue(QString::fromLatin1(KivDropController::pinnedShelvesKey))).isEmpty());
}
