/*
 * Follows shelves through the controller: opening, closing, reopening, pinning, and what survives
 * a restart or a switched-off feature. Settings live in a real file, and a restart is played by
 * writing them out, destroying the controller, installing a new settings object and making a
 * second controller. Timed and queued work runs when a test calls advance(), so a delay can be
 * checked on both sides of its limit. Closed shelves go into a recent list for reopening, while
 * pinned ones are kept in a stored list of their own.
 */
#include "ShelfFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/QuavelinRuntime.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivDropCloseToast.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utime.h>

using namespace quavelin;

namespace {

// The controller's setting names are plain C strings, while the settings calls take a QString.
QString key(const char* k) { return QString::fromLatin1(k); }
KivDropItem textItem(const QString& t) { return KivDropItem::make(KivDropItem::Text{t}); }

// Settings kept in the real file, so that a second controller reads what
// the first one stored, as after a restart.
class KivDropControllerTest : public test::ShelfFixture {
protected:
    void installDefaults() override { Platform::current().install<UserDefaults>(UserDefaults::makeDefault()); }
    void TearDown() override
    {
        // A static flag that would stay set for the following tests, so it is reset even when a
        // test stops early.
        QuavelinRuntime::setupFrozen = false;
        ShelfFixture::TearDown();
    }
    std::unique_ptr<KivDropController> makeController()
    {
        auto c = std::make_unique<KivDropController>();
        QObject::connect(c.get(), &KivDropController::shelvesChanged, [this] { ++shelvesChanged; });
        return c;
    }
    void SetUp() override
    {
        ShelfFixture::SetUp();
        // Posted through the shared centre, not by one controller, so the tests compare against a
        // count taken just before the step they check.
        NotificationCenter::defaultCenter().observe(key(KivDropController::shelvesChangedNotification), nullptr,
                                                    [this](const Notification&) { ++notifications; });
    }
    QList<KivDropShelfSnapshot> storedPinned()
    {
        // Decodes what is in the settings, so it shows what was saved and not what the controller
        // holds in memory.
        return KivDropStoredShelves::decodePinned(defaults().dataValue(key(KivDropController::pinnedShelvesKey)));
    }
    int notifications = 0;
    int shelvesChanged = 0;
};

} // namespace

TEST_F(KivDropControllerTest, closingKeepsRecentShelvesAndOffersReopen)
{
    auto c = makeController();
    KivDropShelf* s = c->show(std::nullopt, {textItem("one"), textItem("two")}, QPointF(200, 300), false);
    const int before = notifications;
    // The second argument says whether the close can be undone; with false, as further down, the
    // shelf leaves no entry in the recent list.
    s->close(false, true);
    ASSERT_EQ(c->recentShelves().size(), 1);
    EXPECT_EQ(c->lastClosed(), c->recentShelves().first().snapshot);
    EXPECT_EQ(notifications, before + 1);

    const auto shown = KivDropActionToast::shared().lastShown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, QStringLiteral("Shelf closed"));
    EXPECT_EQ(shown->detail, QStringLiteral("2 items were on it. Reopen Shelf brings it back where it was."));
    EXPECT_TRUE(KivDropActionToast::shared().hasUndoAction());

    // Reopen brings it back once, where it was.
    KivDropCloseToast::shared().performUndo();
    // The second call must do nothing, since the first has already used up the offer; otherwise
    // two shelves would open.
    KivDropCloseToast::shared().performUndo();
    // Lets work that is due now run before the shelves are counted.
    advance(0);
    ASSERT_EQ(c->shelves().size(), 1);
    EXPECT_EQ(c->shelves().first()->items().size(), 2);
    EXPECT_EQ(c->shelves().first()->window()->frame().topLeft(), QPointF(200, 300));
    // Reopening moves the shelf out of the recent list, so it cannot be restored a second time
    // from there.
    EXPECT_TRUE(c->recentShelves().isEmpty());
    EXPECT_FALSE(c->lastClosed());

    // Empty shelves and closes without undo leave no entry but still tell.
    const int n = notifications;
    c->show(std::nullopt, {}, std::nullopt, false)->close(false, true);
    c->show(std::nullopt, {textItem("z")}, std::nullopt, false)->close(false, false);
    EXPECT_TRUE(c->recentShelves().isEmpty());
    EXPECT_EQ(notifications, n + 4); // two opened, two closed
    c->restoreLastClosed(); // nothing to restore
    EXPECT_EQ(c->shelves().size(), 1);
}

TEST_F(KivDropControllerTest, recentListKeepsTheNewestTwelveAndSurvivesARestart)
{
    auto c = makeController();
    // Thirteen shelves titled 0 to 12 are closed and the list holds twelve, newest first. So "12"
    // leads, "1" comes last and "0" has dropped out.
    for (int i = 0; i < 13; ++i)
        c->show(std::nullopt, {textItem(QString::number(i))}, std::nullopt, false)->close(false, true);
    ASSERT_EQ(c->recentShelves().size(), 12);
    EXPECT_EQ(c->recentShelves().first().title(), QStringLiteral("12"));
    EXPECT_EQ(c->recentShelves().last().title(), QStringLiteral("1"));
    c->forgetRecent(c->recentShelves().first().id);
    // With "12" forgotten, the next newest moves up and becomes the last closed shelf.
    EXPECT_EQ(c->lastClosed()->items.first().title(), QStringLiteral("11"));
    // Writes the settings to their file; the new settings object below reads from there.
    defaults().synchronize();
    c.reset();

    // A new object has none of the old one's values in memory, so what the second controller finds
    // must have come from the file.
    Platform::current().install<UserDefaults>(UserDefaults::makeDefault());
    auto again = makeController();
    EXPECT_EQ(again->recentShelves().size(), 11);
    EXPECT_EQ(again->lastClosed()->items.first().title(), QStringLiteral("11"));
}

TEST_F(KivDropControllerTest, restoringARecentShelfKeepsOnlyWhatIsStillThere)
{
    auto c = makeController();
    const QString gone = writeFile(QStringLiteral("gone.txt"), "x");
    KivDropShelf* s = c->show(std::nullopt, {KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(gone)})}, std::nullopt, false);
    s->close(false, true);
    QFile::remove(gone);
    // The shelf's one file is gone, so no shelf opens, yet the entry is used up all the same.
    c->restoreRecent(c->recentShelves().first().id);
    EXPECT_TRUE(c->shelves().isEmpty());
    EXPECT_TRUE(c->recentShelves().isEmpty()) << "the entry stays removed";

    const QString kept = writeFile(QStringLiteral("kept.txt"), "x");
    // Of the four items only the missing file is dropped. The text and the link have no file that
    // could be gone, so three remain, and the shelf is still pinned.
    c->show(std::nullopt,
            {KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(kept)}), KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(gone)}),
             textItem("t"), KivDropItem::make(KivDropItem::Link{QUrl(QStringLiteral("https://a.b"))})},
            std::nullopt, true)
        ->close(false, true);
    c->restoreLastClosed();
    ASSERT_EQ(c->shelves().size(), 1);
    EXPECT_EQ(c->shelves().first()->items().size(), 3);
    EXPECT_TRUE(c->shelves().first()->pinned());
}

TEST_F(KivDropControllerTest, aPinnedShelfComesBackAfterARestart)
{
    auto c = makeController();
    KivDropShelf* s = c->show(std::nullopt, {textItem("pinned")}, QPointF(400, 200), false);
    // Pinning saves at once: the stored list is read below without a call to savePinned().
    s->togglePinned();
    KivDropShelf* other = c->show(std::nullopt, {textItem("not pinned")}, std::nullopt, false);
    (void)other;
    ASSERT_EQ(storedPinned().size(), 1);
    defaults().synchronize();
    // Destroying the controller is not the same as closing its shelves, which would take the
    // pinned one out of the stored list.
    c.reset(); // quitting closes nothing and keeps the list
    ASSERT_EQ(storedPinned().size(), 1);

    Platform::current().install<UserDefaults>(UserDefaults::makeDefault());
    auto again = makeController();
    EXPECT_TRUE(again->shelves().isEmpty());
    // The restore is due about 0.8 seconds after the start: nothing is there at 0.79, and the
    // shelf is back at 0.81.
    advance(0.79);
    EXPECT_TRUE(again->shelves().isEmpty());
    advance(0.02);
    ASSERT_EQ(again->shelves().size(), 1);
    KivDropShelf* back = again->shelves().first();
    EXPECT_TRUE(back->pinned());
    EXPECT_EQ(back->items().first().title(), QStringLiteral("pinned"));
    EXPECT_EQ(back->window()->frame().topLeft(), QPointF(400, 200));
    // Both calls may come again at any time during a run; neither may open the pinned shelf twice.
    again->syncWithServices();
    again->restorePinnedShelves();
    EXPECT_EQ(again->shelves().size(), 1) << "restored once per run";
}

TEST_F(KivDropControllerTest, pinnedShelvesRestoreAfterSetupWhenTheyCouldNotAtStart)
{
    auto pinned = KivDropStoredShelves::encodePinned({KivDropShelfSnapshot{{}, 100, 100, true}});
    defaults().set(key(KivDropController::pinnedShelvesKey), pinned);
    // Set before the controller is made, so that its restore at start falls into the frozen time.
    QuavelinRuntime::setupFrozen = true;
    auto c = makeController();
    // One second is past the delay of the restore at start, so that attempt has come and gone.
    advance(1);
    EXPECT_TRUE(c->shelves().isEmpty());
    // An attempt while frozen must not count as the one restore of the run, or the call after the
    // thaw would do nothing.
    c->syncWithServices();
    EXPECT_TRUE(c->shelves().isEmpty());
    QuavelinRuntime::setupFrozen = false;
    c->syncWithServices();
    ASSERT_EQ(c->shelves().size(), 1) << "a pinned shelf comes back even with no item left";
}

TEST_F(KivDropControllerTest, closingOrDockingChangesTheStoredPinnedList)
{
    auto c = makeController();
    KivDropShelf* s = c->show(std::nullopt, {textItem("a")}, QPointF(500, 500), true);
    // The stored origin must become the point given here, not the place where the shelf was
    // opened.
    s->setDocked(KivDropDockEdge::right, QPointF(321, 123));
    c->savePinned();
    ASSERT_EQ(storedPinned().size(), 1);
    EXPECT_EQ(QPointF(storedPinned()[0].originX, storedPinned()[0].originY), QPointF(321, 123));
    // When the user closes a pinned shelf it is given up for good, so it leaves the stored list;
    // compare switching the feature off, which keeps it.
    s->close(false, true);
    EXPECT_TRUE(storedPinned().isEmpty());
}

TEST_F(KivDropControllerTest, switchingTheFeatureOffClosesEverythingQuietlyAndKeepsPinnedShelves)
{
    auto c = makeController();
    int recorded = 0;
    // The hook is static and captures a local variable, so it is cleared again before the test
    // ends.
    KivDropController::recordToolChoices = [&] { ++recorded; };
    c->show(std::nullopt, {textItem("a")}, std::nullopt, true);
    c->show(std::nullopt, {textItem("b")}, std::nullopt, false);
    // Removes any toast still showing, so that the check below proves the switch itself brings up
    // none.
    KivDropActionToast::shared().dismiss();
    c->setEnabled(false);
    KivDropController::recordToolChoices = nullptr;
    EXPECT_EQ(recorded, 1);
    EXPECT_TRUE(c->shelves().isEmpty());
    EXPECT_TRUE(c->recentShelves().isEmpty());
    EXPECT_FALSE(KivDropActionToast::shared().isPresenting());
    // Only the pinned shelf stays stored, with its item, so that it can return later.
    ASSERT_EQ(storedPinned().size(), 1);
    EXPECT_EQ(storedPinned()[0].items.size(), 1);
    EXPECT_FALSE(c->isMonitoring());
    // While the feature is off, show() returns null, so callers have to check the pointer.
    EXPECT_FALSE(c->show(std::nullopt, {}, std::nullopt, false));
    // Back on: the pinned shelf comes back, the other does not.
    c->setEnabled(true);
    ASSERT_EQ(c->shelves().size(), 1);
    EXPECT_TRUE(c->shelves().first()->pinned());
    EXPECT_TRUE(c->isMonitoring());
}

TEST_F(KivDropControllerTest, theHotKeyIsRegisteredOnlyWhenUsable)
{
    auto c = makeController();
    EXPECT_FALSE(c->hotKeyRegistration());
    // True here means that nothing went wrong, not that a key is registered: no shortcut is
    // wanted, so there is nothing to fail. hotKeyRegistration() tells whether one exists.
    EXPECT_TRUE(c->shortcutRegistered());
    defaults().set(key(KivDropController::shortcutEnabledKey), true);
    defaults().set(key(KivDropController::shortcutKeyKey), 40);
    defaults().set(key(KivDropController::shortcutModifiersKey), 0);
    c->refreshShortcut();
    EXPECT_FALSE(c->shortcutRegistered()) << "a bare letter";
    EXPECT_FALSE(c->hotKeyRegistration());
    defaults().set(key(KivDropController::shortcutModifiersKey), KivDropController::commandFlag | KivDropController::shiftFlag);
    c->refreshShortcut();
    EXPECT_TRUE(c->shortcutRegistered());
    EXPECT_EQ(c->hotKeyRegistration(), (KivDropController::HotKeyRegistration{40, KivDropController::commandFlag | KivDropController::shiftFlag, 3}));
    // Pressing it opens an empty shelf, on the main queue.
    ASSERT_TRUE(hotKeyCenter->press(40, GlobalHotKeys::carbonModifiers(KivDropController::commandFlag | KivDropController::shiftFlag)));
    EXPECT_TRUE(c->shelves().isEmpty());
    advance(0);
    ASSERT_EQ(c->shelves().size(), 1);
    EXPECT_TRUE(c->shelves().first()->items().isEmpty());
    // Switching the feature off removes the key on the next refresh although the shortcut setting
    // is still on.
    defaults().set(key(KivDropController::enabledKey), false);
    c->refreshShortcut();
    EXPECT_FALSE(c->hotKeyRegistration());
    EXPECT_TRUE(c->shortcutRegistered());
    EXPECT_FALSE(GlobalHotKeys::shared().isRegistered(GlobalHotKeys::Slot::kivDropNewShelf));

    // With -1 every modifier bit is set, yet negative values are refused.
    EXPECT_FALSE(KivDropController::isUsableShortcut(40, -1));
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit key code can hold; the
    // value one below it still passes. A single modifier is enough.
    EXPECT_FALSE(KivDropController::isUsableShortcut(4294967296LL, KivDropController::controlFlag));
    EXPECT_TRUE(KivDropController::isUsableShortcut(4294967295LL, KivDropController::optionFlag));
}

TEST_F(KivDropControllerTest, startUpMigratesTheAccentAndCleansTheCache)
{
    const QUrl keptURL = KivDropCache::newURL(QStringLiteral("kept.png"));
    QFile(keptURL.toLocalFile()).open(QIODevice::WriteOnly);
    const QUrl strayURL = KivDropCache::newURL(QStringLiteral("stray.png"));
    QFile(strayURL.toLocalFile()).open(QIODevice::WriteOnly);
    // Left by an earlier run: what this run wrote is not the clean-up's to take.
    const time_t earlier = time(nullptr) - 3600;
    const utimbuf times{earlier, earlier};
    utime(strayURL.toLocalFile().toLocal8Bit().constData(), &times);
    // Creating the file gave its folder a current time as well, so the folder is dated back
    // separately.
    utime(QFileInfo(strayURL.toLocalFile()).path().toLocal8Bit().constData(), &times);
    // The stored pinned shelf is what tells the clean-up that this file is in use, so it has to be
    // saved before the controller is made.
    defaults().set(key(KivDropController::pinnedShelvesKey),
                   KivDropStoredShelves::encodePinned({KivDropShelfSnapshot{{KivDropItem::make(KivDropItem::File{keptURL})}, 0, 0, true}}));
    defaults().set(key(KivDropController::accentKey), QStringLiteral("pink"));
    // The constructor does both jobs at once; no advance() is needed before the checks.
    auto c = makeController();
    EXPECT_TRUE(QFileInfo::exists(keptURL.toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(strayURL.toLocalFile()));
    EXPECT_EQ(defaults().stringValue(key(KivDropController::accentKey)), QStringLiteral("blue"));
    EXPECT_EQ(defaults().boolValue(key(KivDropController::auraMigrationKey)), true);
    // Choosing pink after the migration is the user's own choice, and the stored flag keeps the
    // next controller from changing it.
    defaults().set(key(KivDropController::accentKey), QStringLiteral("pink"));
    auto second = makeController();
    EXPECT_EQ(defaults().stringValue(key(KivDropController::accentKey)), QStringLiteral("pink")) << "the migration runs once";
}

TEST_F(KivDropControllerTest, filesAndWatchedFoldersOpenOnlyExistingFiles)
{
    auto c = makeController();
    // With no existing file at all, no shelf is opened and the result is null.
    EXPECT_FALSE(c->showWithFiles({QUrl::fromLocalFile(home() + QStringLiteral("/missing"))}));
    const QString a = writeFile(QStringLiteral("in/a.png"), "x"), b = writeFile(QStringLiteral("in/b.pdf"), "y");
    KivDropShelf* s = c->showWithFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(home() + QStringLiteral("/missing"))});
    ASSERT_TRUE(s);
    // The missing file is left out instead of stopping the whole call.
    EXPECT_EQ(s->items().size(), 1);

    const QUuid folder = QUuid::createUuid();
    c->showWatched(folder, QStringLiteral("Inbox"), {QUrl::fromLocalFile(a)});
    ASSERT_EQ(c->shelves().size(), 2);
    KivDropShelf* watched = c->shelves().last();
    EXPECT_EQ(watched->message(), QStringLiteral("New image in Inbox"));
    // The same folder id leads to the shelf already open. The second path is a folder, which
    // counts as existing, so the shelf goes from one item to three, while the message counts just
    // the two that are new.
    c->showWatched(folder, QStringLiteral("Inbox"), {QUrl::fromLocalFile(b), QUrl::fromLocalFile(home() + QStringLiteral("/in"))});
    EXPECT_EQ(c->shelves().size(), 2) << "the folder's shelf takes them";
    EXPECT_EQ(watched->items().size(), 3);
    EXPECT_EQ(watched->message(), QStringLiteral("2 new files in Inbox"));
    // The message has cleared itself shortly after four seconds.
    advance(4.01);
    EXPECT_FALSE(watched->message());
}

TEST_F(KivDropControllerTest, theFeatureIsOnUnlessStoredOffOrFrozenBySetup)
{
    auto c = makeController();
    EXPECT_TRUE(c->enabled());
    // A string is not read as a Bool here, so the default, on, still applies.
    defaults().set(key(KivDropController::enabledKey), QString("false"));
    EXPECT_TRUE(c->enabled()) << "only a stored Bool counts";
    // The freeze wins over the setting: even a stored true leaves the feature off.
    QuavelinRuntime::setupFrozen = true;
    defaults().set(key(KivDropController::enabledKey), true);
    EXPECT_FALSE(c->enabled());
}
