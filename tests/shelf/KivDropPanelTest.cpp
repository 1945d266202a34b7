/*
 * Checks how shelf windows and their satellite panels share one Quick Look preview. The fixture
 * owns a controller whose show() opens a shelf, and open() then runs the queued work so that a
 * test sees the finished window. The tests follow which list of files a panel offers, who owns the
 * preview after a toggle, and how moving the selection changes the file on show. The preview is
 * shared between panels and can outlast a test, so the teardown hides it before the controller
 * goes.
 */
#include "ShelfFixture.h"
#include "media/MediaFixtures.h"

#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropQuickLook.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropPanelTest : public ShelfFixture {
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        controller = std::make_unique<KivDropController>();
    }
    void TearDown() override
    {
        // existing() may be null, when no test has needed a preview yet, and asking it avoids
        // creating one just to hide it.
        if (auto* q = KivDropQuickLook::existing())
            q->orderOut();
        // The shelves go while the home folder and the queue of the base fixture are still there.
        controller.reset();
        ShelfFixture::TearDown();
    }
    KivDropShelf* open(QList<KivDropItem> items = {})
    {
        KivDropShelf* s = controller->show(std::nullopt, std::move(items), std::nullopt, false);
        // show() leaves work on the queue. Without this run a test would look at a shelf that
        // isn't ready.
        queue->runPending();
        return s;
    }
    std::unique_ptr<KivDropController> controller;
};

TEST_F(KivDropPanelTest, satellitesPreviewTheMainWindowsListWhileTheShelfLives)
{
    const QUrl a = QUrl::fromLocalFile(writeFile("a.txt", "a")), b = QUrl::fromLocalFile(writeFile("b.txt", "b"));
    KivDropShelf* shelf = open({KivDropItem::make(KivDropItem::File{a})});
    shelf->window()->quickLookURLs = {a, b};
    KivDropPanel satellite(shelf);
    // Its own list differs from the shelf's on purpose: as long as the shelf lives, the answer is
    // {a, b} and not {b}.
    satellite.quickLookURLs = {b};
    EXPECT_EQ(satellite.previewURLs(), (QList<QUrl>{a, b}));
    EXPECT_EQ(satellite.previewItem(1), b);
    // Two files give the indexes 0 and 1, so 2 is the first one past the end and yields nothing.
    EXPECT_EQ(satellite.previewItem(2), std::nullopt);

    KivDropPanel orphan(nullptr);
    EXPECT_EQ(orphan.previewCount(), 0);
    EXPECT_EQ(orphan.previewItem(0), std::nullopt);
    // With no shelf behind it, a panel falls back to its own list.
    orphan.quickLookURLs = {b};
    EXPECT_EQ(orphan.previewURLs(), QList<QUrl>{b});
}

TEST_F(KivDropPanelTest, quickLookTogglesWhicheverPanelOpenedIt)
{
    const QString notes = writeFile("notes.txt", "Shopping list\nmilk");
    KivDropShelf* shelf = open({KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(notes)})});
    shelf->toggleQuickLook();
    KivDropQuickLook& preview = KivDropQuickLook::shared();
    EXPECT_TRUE(preview.isShown());
    EXPECT_TRUE(shelf->quickLookIsOurs());
    EXPECT_EQ(preview.currentURL(), QUrl::fromLocalFile(notes));
    EXPECT_EQ(preview.shows(), KivDropQuickLook::Shows::text);
    EXPECT_TRUE(preview.text().startsWith("Shopping list"));

    KivDropPanel other(nullptr);
    // This panel has no files to offer, but a toggle while the preview is open closes it before
    // that matters.
    other.toggleQuickLook();
    EXPECT_FALSE(preview.isShown()) << "closes, whoever opened it";
    EXPECT_FALSE(shelf->quickLookIsOurs());
    other.quickLookURLs = {QUrl::fromLocalFile(writeImage(home() + "/p.png", testPicture(64, 32), "PNG"))};
    other.toggleQuickLook();
    EXPECT_TRUE(preview.isShown());
    EXPECT_FALSE(shelf->quickLookIsOurs());
    // The picture may arrive after the toggle has returned, unlike the text above, which is there
    // at once. The check that follows reports a wait that ran out.
    waitFor([&] { return preview.shows() == KivDropQuickLook::Shows::picture; });
    EXPECT_EQ(preview.shows(), KivDropQuickLook::Shows::picture);
}

TEST_F(KivDropPanelTest, aShelfWithoutFilesSaysSoInsteadOfPreviewing)
{
    KivDropShelf* shelf = open({KivDropItem::make(KivDropItem::Text{"just text"})});
    shelf->toggleQuickLook();
    EXPECT_EQ(shelf->message(), "Quick Look shows files on this shelf.");
    // The preview may not have been created at all, which is as good as hidden here.
    EXPECT_FALSE(KivDropQuickLook::existing() && KivDropQuickLook::existing()->isShown());
}

} // namespace

namespace {

TEST_F(KivDropPanelTest, arrowKeysWalkTheShelfWhileThePreviewShowsIt)
{
    const QUrl a = QUrl::fromLocalFile(writeFile("a.txt", "first")), b = QUrl::fromLocalFile(writeFile("b.txt", "second"));
    // The link comes last so that the walk ends on an item with no file to preview.
    KivDropShelf* shelf = open({KivDropItem::make(KivDropItem::File{a}), KivDropItem::make(KivDropItem::File{b}),
                                KivDropItem::make(KivDropItem::Link{QUrl("https://example.org")})});
    shelf->toggleQuickLook();
    KivDropQuickLook& preview = KivDropQuickLook::shared();
    EXPECT_EQ(preview.currentURL(), a);
    ASSERT_TRUE(shelf->handleKey({KivDropKey::down, {}, false}, false)) << "arrows work while the preview is ours";
    EXPECT_EQ(preview.currentURL(), a) << "nothing was selected: the first";
    // The first arrow selected a, so this one goes on to b.
    shelf->moveSelection(KivDropKey::down);
    EXPECT_EQ(preview.currentURL(), b);
    EXPECT_EQ(preview.text(), "second");
    shelf->moveSelection(KivDropKey::down);
    EXPECT_EQ(preview.currentURL(), b) << "a link keeps the previous preview";
}

} // namespace
