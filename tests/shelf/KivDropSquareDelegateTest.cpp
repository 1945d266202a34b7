/*
 * Drives the delegate that takes drags over a shelf's square by calling its enter, update, drop
 * and exit methods with points in that square. The dragged content comes from a scripted board, or
 * from KivDropDragState when the shelf's own items are dragged. Results are read from the shelf,
 * from the haptic patterns played and from two hooks that record actions and archive requests
 * instead of carrying them out. Board, drag source and hooks are shared by the whole process, so
 * they are put back after each test.
 */
#include "ScriptedProvider.h"
#include "ShelfFixture.h"

#include "platform/fakes/FakeHapticPerformer.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropShelf.h"
#include "shelf/KivDropSquareDelegate.h"

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
using A = KivDropAction;

namespace {

// A width whose fractions are exact in binary, so the edge cases are exact too.
constexpr double w = 300;

// The square's centre plus offsets in fractions of its width.
QPointF at(double fx, double fy) { return {w / 2 + fx * w, w / 2 + fy * w}; }

class KivDropSquareDelegateTest : public ShelfControllerFixture {
protected:
    // The base fixture goes first because the controller and the queue used here come from it. The
    // fake haptics are installed before the shelf is shown.
    void SetUp() override
    {
        ShelfControllerFixture::SetUp();
        haptics = &Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
        shelf = controller->show(std::nullopt, {}, std::nullopt, false);
        queue->runPending();
        // Both hooks capture this test object, so they must not outlive it; TearDown clears them.
        KivDropShelf::runActionJob = [this](KivDropShelf&, KivDropAction a, const QList<KivDropItem::Content>& c) { ran.push_back({a, c}); };
        KivDropShelf::presentArchiveDialog = [this](const QStringList& files, bool locked) {
            archived = files;
            archiveLocked = locked;
        };
    }
    void TearDown() override
    {
        KivDropShelf::runActionJob = nullptr;
        KivDropShelf::presentArchiveDialog = nullptr;
        KivDropDragState::source() = nullptr;
        KivDropDragBoard::setCurrent(nullptr);
        ShelfControllerFixture::TearDown();
    }
    // Corners are listed top left, top right, bottom left, bottom right. The square is w by w, the
    // same width that `at` uses, so the fractions in the tests match the delegate's geometry.
    KivDropSquareDelegate delegate(QList<A> corners = {A::airdrop, A::messages, A::mail, A::extractAudio})
    {
        return KivDropSquareDelegate(shelf, std::move(corners), QSizeF(w, w));
    }
    // Makes a new scripted board the current drag. The tests call it before dropEntered, after
    // which the shelf's draggedKinds reflect it.
    void dragging(QList<QUrl> urls, QStringList types = {})
    {
        auto b = std::make_shared<ScriptedBoard>();
        b->urlList = std::move(urls);
        b->typeList = std::move(types);
        KivDropDragBoard::setCurrent(b);
    }
    // Counts tile-change taps only; the levelChange pattern played on entering is left out. The
    // patterns are held in a local so that begin and end belong to the same container.
    int alignments() const
    {
        const auto played = haptics->patterns();
        return int(std::count(played.begin(), played.end(), HapticPattern::alignment));
    }

    FakeHapticPerformer* haptics = nullptr;
    KivDropShelf* shelf = nullptr;
    std::vector<std::pair<KivDropAction, QList<KivDropItem::Content>>> ran;
    QStringList archived;
    // Starts true so that reading false later proves the archive hook ran and set it.
    bool archiveLocked = true;
};

TEST_F(KivDropSquareDelegateTest, cornersAreHitOnlyPastTwentyOneHundredthsOfTheWidth)
{
    auto d = delegate();
    // A point can count as an approach and still have no tile. At (0.2, 0.3) the vertical offset
    // is past 0.21 but the horizontal one is not, so no corner is hit; both must be past it. At
    // exactly 0.21 there is still no tile.
    struct Case {
        QPointF p;
        bool approach;
        std::optional<A> tile;
    } cases[] = {
        {at(0.2, 0.3), true, std::nullopt},
        {at(0.15, 0.15), true, std::nullopt},
        {at(0.21, 0.3), true, std::nullopt},
        {at(0.0, 0.4), false, std::nullopt},
        {at(0.05, 0.3), false, std::nullopt},
        {at(-0.3, -0.3), true, A::airdrop},
        {at(0.3, -0.3), true, A::messages},
        {at(-0.3, 0.3), true, A::mail},
        {at(0.3, 0.3), true, A::extractAudio},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KivDropSquareDelegate::cornerApproach(c.p, {w, w}), c.approach) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(d.action(c.p), c.tile) << c.p.x() << "," << c.p.y();
    }
    // The same action may fill several corners. The lookup goes by position, so both top corners
    // give mail.
    auto twice = delegate({A::mail, A::mail, A::airdrop, A::airdrop});
    EXPECT_EQ(twice.action(at(-0.3, -0.3)), A::mail);
    EXPECT_EQ(twice.action(at(0.3, -0.3)), A::mail);
}

TEST_F(KivDropSquareDelegateTest, hoverStateAndOneTapPerTileChange)
{
    // The test never creates this file, so the video kind is found without reading any content.
    dragging({QUrl::fromLocalFile("/x/clip.mov")});
    auto d = delegate();
    d.dropEntered(at(-0.3, -0.3));
    EXPECT_TRUE(shelf->isDropTarget());
    EXPECT_EQ(shelf->draggedKinds(), KivDropKinds{KivDropKind::video});
    EXPECT_EQ(shelf->hoveredTile(), A::airdrop);
    EXPECT_EQ(haptics->patterns(), std::vector<HapticPattern>{HapticPattern::levelChange}) << "entering taps no tile change";

    d.dropUpdated(at(-0.35, -0.3));
    EXPECT_EQ(alignments(), 0) << "still the same corner";
    d.dropUpdated(at(0.3, -0.3));
    // The centre has no tile, so passing through it splits one move between corners into two
    // changes, each with its own tap.
    d.dropUpdated(at(0.0, 0.0));
    d.dropUpdated(at(0.3, 0.3));
    EXPECT_EQ(alignments(), 3) << "tile to tile, tile to none, none to tile";
    EXPECT_EQ(d.dropUpdated(at(0.3, 0.3)), KivDropSquareDelegate::Proposal::copy) << "Extract Audio takes a video";

    // Leaving clears the target, the tile and the approach, but not the kinds.
    d.dropExited();
    EXPECT_FALSE(shelf->isDropTarget());
    EXPECT_EQ(shelf->hoveredTile(), std::nullopt);
    EXPECT_FALSE(shelf->cornerApproach());
    EXPECT_EQ(shelf->draggedKinds(), KivDropKinds{KivDropKind::video}) << "kept until the next drag";
}

TEST_F(KivDropSquareDelegateTest, aCornerThatCannotTakeTheDragRefusesIt)
{
    // No URLs, only a plain text type, which Extract Audio does not accept.
    dragging({}, {KivDropTypes::utf8PlainText});
    auto d = delegate();
    d.dropEntered(at(0, 0));
    EXPECT_EQ(d.dropUpdated(at(0.3, 0.3)), KivDropSquareDelegate::Proposal::forbidden);
    bool asked = false;
    // The refusal comes before the providers are asked for, so a rejected drop never starts
    // loading data. The callback only records whether it was called.
    EXPECT_FALSE(d.performDrop(at(0.3, 0.3), [&] {
        asked = true;
        return KivDropProviders{};
    }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(shelf->message(), "Extract Audio doesn't work with this file type.");
    // 3.4 s is just short of the 3.5 s the message stays, and another 0.2 s takes it past.
    advance(3.4);
    EXPECT_TRUE(shelf->message());
    advance(0.2);
    EXPECT_FALSE(shelf->message()) << "shown for 3.5 s";
    EXPECT_FALSE(shelf->isDropTarget());
}

TEST_F(KivDropSquareDelegateTest, anOutsideDropAddsOrRunsItsCorner)
{
    const QString clip = writeFile("clip.mov", "v");
    dragging({QUrl::fromLocalFile(clip)});
    auto provider = [&] {
        auto p = std::make_shared<ScriptedProvider>();
        p->types = {"video/quicktime", KivDropTypes::fileURL};
        p->items[KivDropTypes::fileURL] = QUrl::fromLocalFile(clip);
        return KivDropProviders{p};
    };
    auto d = delegate();
    // An approach point outside the corners, so the drop adds to the shelf instead of running an
    // action.
    d.dropEntered(at(0.2, 0.3));
    EXPECT_TRUE(d.performDrop(at(0.2, 0.3), provider));
    ASSERT_EQ(shelf->items().size(), 1) << "the plain square adds, at once for plain files";
    EXPECT_TRUE(shelf->usedByDrop);

    d.dropEntered(at(0.3, 0.3));
    d.dropUpdated(at(0.3, 0.3));
    EXPECT_TRUE(d.performDrop(at(0.3, 0.3), provider));
    // The job has been started without running the queue, unlike a drop of the shelf's own items,
    // which waits for the next turn.
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, A::extractAudio);

    // Nothing readable: the shelf says so.
    dragging({}, {"x-odd/thing"});
    d.dropEntered(at(0, 0));
    // The drop is accepted even though no provider arrives; the failure shows up only as a message
    // once the queue has run.
    EXPECT_TRUE(d.performDrop(at(0, 0), [] { return KivDropProviders{}; }));
    queue->runPending();
    EXPECT_EQ(shelf->message(), "That couldn't be added.");
}

TEST_F(KivDropSquareDelegateTest, theShelfsOwnItemsGoToACornerButNotBackOnTheShelf)
{
    const QString photo = writeFile("p.jpg", "j");
    shelf->add(KivDropItem::File{QUrl::fromLocalFile(photo)});
    shelf->add(KivDropItem::Text{"caption"});
    // Naming the shelf as the drag source marks this as its own drag. No board is set, so the
    // kinds come from the dragged items.
    KivDropDragState::source() = shelf;
    KivDropDragState::items() = shelf->items();

    auto d = delegate();
    d.dropEntered(at(0, 0));
    EXPECT_EQ(shelf->draggedKinds(), (KivDropKinds{KivDropKind::image, KivDropKind::text}));
    EXPECT_FALSE(d.performDrop(at(0, 0), {})) << "not onto the shelf it comes from";
    EXPECT_FALSE(shelf->ownDropHandled);

    d.dropEntered(at(-0.3, 0.3));
    // An empty callback is enough here, because the contents come from the shelf's own items and
    // not from providers.
    EXPECT_TRUE(d.performDrop(at(-0.3, 0.3), {}));
    EXPECT_TRUE(shelf->ownDropHandled);
    EXPECT_TRUE(ran.empty()) << "runs on the next turn";
    queue->runPending();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, A::mail);
    EXPECT_EQ(ran[0].second.size(), 2);
    // The end of a drag-out resets the handled flag. Since a corner took the drop, the items are
    // not removed from the shelf.
    shelf->dragOutEnded(true, true);
    EXPECT_FALSE(shelf->ownDropHandled);
    EXPECT_EQ(shelf->items().size(), 2) << "the photos stay";

    auto zip = delegate({A::zip, A::zip, A::zip, A::zip});
    zip.dropEntered(at(0.3, 0.3));
    EXPECT_TRUE(zip.performDrop(at(0.3, 0.3), {}));
    queue->runPending();
    // Only the photo reaches the archive dialog, because the caption is text and has no file.
    EXPECT_EQ(archived, QStringList{photo}) << "the archive dialog, not a zip at once";
    EXPECT_FALSE(archiveLocked);
}

} // namespace
