/*
 * Drives the main view without a real desktop: the platform services are fakes, the settings live
 * in memory, and time moves only when a test advances the manual queue. Pages are requested by
 * notification or by clicks on rectangles the view reports, and the outcome is read from its page
 * identity, opacity, dialogs and rendered pixels. A change of section fades out first and switches
 * when the fade ends, so most tests call go() and then settle(). Checks made between the two look
 * at the fade itself.
 */
#include "mainwindow/QuavelinView.h"
#include "mixer/MixerModel.h"
#include "permissions/KivPermissionsCard.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeDragWatcher.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/ManualMainQueue.h"
#include "shelf/KivDropController.h"
#include "storage/StorageToolsModel.h"
#include "support/TestHome.h"
#include "system/KeepAwakeController.h"
#include "system/SystemMonitor.h"
#include "updates/QuavelinUpdateGate.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class QuavelinViewTest : public test::TestHome {
protected:
    void SetUp() override
    {
        // The base class goes first. The fakes follow before any model or view is built, so
        // whatever is looked up during construction is already the fake.
        TestHome::SetUp();
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
        Platform::current().installNew<Screens, FakeScreens>(QList<ScreenInfo>{FakeScreens::make(QStringLiteral("s"), QRectF(0, 0, 1440, 900))});
        Platform::current().installNew<DragWatcher, FakeDragWatcher>();
        workspace = &Platform::current().installNew<Workspace, FakeWorkspace>();
        monitor = std::make_unique<SystemMonitor>();
        audio = std::make_unique<MixerModel>();
        awake = std::make_unique<KeepAwakeController>();
        // The view works on the three models by reference, so they must be created before it and
        // outlive it. The two callbacks just count, which lets the tests tell closing from
        // quitting.
        view = std::make_unique<QuavelinView>(*monitor, *audio, *awake, [this] { ++closed; }, [this] { ++quit; });
        // At 680 wide the canvas is drawn at scale 1, so fixed points in the tests are design
        // coordinates as well.
        view->resize(680, 1060);
        NotificationCenter::defaultCenter().observe(QStringLiteral("kivSelectShowExtensions"), nullptr,
                                                    [this](const Notification&) { ++extensionsShown; });
    }
    void TearDown() override
    {
        // The view goes before the models it refers to.
        view.reset();
        // The card and the update gate are shared objects that survive the test, so a dialog left
        // open would otherwise show up in the next one.
        KivPermissionsCard::shared().close();
        QuavelinUpdateGate::shared().setPhase(QuavelinUpdateGate::Phase::none);
        TestHome::TearDown();
    }
    // Takes a variant so that tests can also send something that is not a page name.
    void go(const QVariant& page) { NotificationCenter::defaultCenter().post(QStringLiteral("Quavelin.GoTo"), page); }
    // Advances the clock by exactly one fade, after which a pending switch has happened. The
    // identity it returns starts with the section and the storage page; the fourth part is the
    // open tool, as in "tinkrels:root:main:drop:top".
    QString settle()
    {
        queue->advance(QuavelinView::fadeOut);
        return view->pageIdentity();
    }
    void click(QPointF at) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, at.toPoint()); }

    // Sends the event straight to the view, with no button held, so hovering works without a real
    // pointer.
    void move(QPointF at)
    {
        QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
    // Saves a picture only when the variable names a folder; otherwise it does nothing.
    void shoot(const char* name)
    {
        if (const char* dir = std::getenv("QUAVELIN_SCREENSHOT_DIR"))
            view->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }

    ManualMainQueue* queue = nullptr;
    FakeWorkspace* workspace = nullptr;
    std::unique_ptr<SystemMonitor> monitor;
    std::unique_ptr<MixerModel> audio;
    std::unique_ptr<KeepAwakeController> awake;
    std::unique_ptr<QuavelinView> view;
    int closed = 0, quit = 0, extensionsShown = 0;
};

} // namespace

TEST_F(QuavelinViewTest, pageRequestsChooseSectionsAndSubPages)
{
    const struct {
        const char* request;
        const char* identity;
    } cases[] = {
        {"network", "network:root:main:none:top"},      {"junk", "storage:junk:main:none:top"},
        {"clutter", "storage:cleaner:main:none:top"},   {"deep", "storage:deepStorage:main:none:top"},
        {"storage", "storage:hub:main:none:top"},       {"keepawake", "tinkrels:root:awake:none:top"},
        {"tinkrels", "tinkrels:root:main:none:top"},    {"drop", "tinkrels:root:main:drop:top"},
        {"windows", "tinkrels:root:main:windows:top"},  {"settings", "settings:root:main:none:top"},
        {"xdr", "tinkrels:root:main:xdr:top"},          {"system", "system:root:main:none:top"},
    };
    // All requests go to the same view, so each row starts from the page of the row before. The
    // last row leaves the system page up, which the invalid requests below must not change.
    for (const auto& c : cases) {
        go(QString::fromLatin1(c.request));
        EXPECT_EQ(settle(), QString::fromLatin1(c.identity)) << c.request;
        EXPECT_EQ(view->tabOpacity(), 1) << c.request;
    }
    go(42); // not a page string
    go(QVariant());
    EXPECT_EQ(settle(), QStringLiteral("system:root:main:none:top"));
}

TEST_F(QuavelinViewTest, theLatestOfQuickRequestsWinsWithOneFade)
{
    go(QStringLiteral("network"));
    EXPECT_EQ(view->tabOpacity(), 0);
    queue->advance(0.05);
    go(QStringLiteral("volume"));
    // The clock is now at 0.05 + 0.07 = 0.12 seconds, when the network switch would have been due.
    // The second request started its own wait at 0.05, so its switch comes by 0.17.
    queue->advance(0.07);
    EXPECT_EQ(view->tab(), TrellanTab::system) << "the network switch was superseded";
    EXPECT_EQ(view->tabOpacity(), 0);
    queue->advance(0.05);
    EXPECT_EQ(view->tab(), TrellanTab::volume);
    EXPECT_EQ(view->tabOpacity(), 1);
    // The mixer is told that its page is showing.
    EXPECT_TRUE(audio->onVolumePage);
}

TEST_F(QuavelinViewTest, theGuardKeepsTheShownPageWithoutAFade)
{
    // The view starts on the system page, so this asks for what is already there.
    go(QStringLiteral("system"));
    EXPECT_EQ(view->tabOpacity(), 1) << "the section already shown: nothing";

    go(QStringLiteral("uninstaller"));
    settle();
    view->storageTools().selectedApp = QStringLiteral("Old App");
    view->storageTools().reviewGroup = QStringLiteral("caches");
    // Asking again for the open page must not disturb the chosen app, yet it does drop the review
    // group.
    go(QStringLiteral("uninstaller"));
    EXPECT_EQ(view->tabOpacity(), 1) << "already open: no switch, no fade";
    EXPECT_FALSE(view->storageTools().reviewGroup) << "but the review group is cleared";
    EXPECT_EQ(view->storageTools().selectedApp, QStringLiteral("Old App"));

    go(QStringLiteral("storage"));
    EXPECT_EQ(settle(), QStringLiteral("storage:hub:main:none:top"));
    // Set while the storage hub is showing, so that the next visit to the uninstaller has
    // something to reset.
    view->storageTools().selectedApp = QStringLiteral("Old App");
    go(QStringLiteral("uninstaller"));
    settle();
    EXPECT_FALSE(view->storageTools().selectedApp) << "entering the uninstaller from elsewhere resets its choice";

    go(QStringLiteral("tinkrels"));
    settle();
    go(QStringLiteral("tinkrels"));
    EXPECT_EQ(view->tabOpacity(), 1) << "the bare list: nothing";
}

TEST_F(QuavelinViewTest, toolWordsOpenAtOnceFromOtherSectionsAndFadeOnTinkrels)
{
    // The view is still on the system page. The tool page is checked before the queue advances,
    // which proves that no fade came first.
    go(QStringLiteral("drop"));
    EXPECT_EQ(view->pageIdentity(), QStringLiteral("tinkrels:root:main:drop:top")) << "at once, no fade";
    EXPECT_EQ(view->tabOpacity(), 1);
    go(QStringLiteral("archive"));
    EXPECT_EQ(view->tabOpacity(), 0);
    EXPECT_EQ(settle(), QStringLiteral("tinkrels:root:main:archive:top"));
    go(QStringLiteral("tinkrels"));
    EXPECT_EQ(settle(), QStringLiteral("tinkrels:root:main:none:top")) << "back to the list";
    go(QStringLiteral("system"));
    settle();
    // This notification carries no page and must lead to the same place as "drop", again at once.
    NotificationCenter::defaultCenter().post(QStringLiteral("Quavelin.KivDropOpenSettings"));
    EXPECT_EQ(view->pageIdentity(), QStringLiteral("tinkrels:root:main:drop:top"));
}

TEST_F(QuavelinViewTest, selectImportOpensTheSelectionSettingsThenItsExtensions)
{
    go(QStringLiteral("storage"));
    settle();
    go(QStringLiteral("select-import"));
    EXPECT_EQ(settle(), QStringLiteral("tinkrels:root:main:none:top"));
    // The steps are timed from the request, and settle() has already used 0.12 seconds. This
    // brings the clock to 0.31, when the selection page is requested, and the next settle() lets
    // that fade finish.
    queue->advance(0.31 - 0.12);
    EXPECT_EQ(settle(), QStringLiteral("tinkrels:root:main:select:top"));
    EXPECT_EQ(extensionsShown, 0);
    // The extensions follow 0.38 seconds after the second step, of which settle() has again used
    // 0.12. In total that is 0.31 + 0.38 = 0.69 seconds after the request.
    queue->advance(0.38 - 0.12);
    EXPECT_EQ(extensionsShown, 1);
}

TEST_F(QuavelinViewTest, aSectionChangeClearsTheMessageAndTheTooltip)
{
    view->setMessage(QStringLiteral("Force quit Finder."));
    view->setActiveTooltip(QStringLiteral("tip"));
    go(QStringLiteral("settings"));
    settle();
    EXPECT_FALSE(view->message());
    EXPECT_FALSE(view->activeTooltip());
}

TEST_F(QuavelinViewTest, modalsStandOneAtATimeAndCloseTogether)
{
    EXPECT_FALSE(view->showingModal());
    // Several dialogs can be pending at once, but currentDialog() names the one on top. The
    // removal progress ranks above the reset question, so it covers it.
    view->setResetAllPresented(true);
    view->storageTools().previewRemovalDemo();
    EXPECT_EQ(view->currentDialog(), QuavelinView::Dialog::removalProgress);
    view->tapDimmer();
    EXPECT_FALSE(view->storageTools().progress());
    EXPECT_EQ(view->currentDialog(), QuavelinView::Dialog::resetAll) << "only the removal progress was dismissed";

    view->setPrivacyPresented(true);
    // Privacy and the reset question are both still pending, and the permissions card goes above
    // them.
    KivPermissionsCard::shared().open(std::nullopt);
    EXPECT_EQ(view->currentDialog(), QuavelinView::Dialog::permissionsCard);
    view->storageTools().previewRemovalDemo();
    // Clears the privacy, permissions and reset dialogs in one go, unlike a tap on the dimmer,
    // which takes away just the top one.
    view->closeModal();
    EXPECT_FALSE(view->privacyPresented());
    EXPECT_FALSE(KivPermissionsCard::shared().isOpen());
    EXPECT_FALSE(view->resetAllPresented());
    EXPECT_TRUE(view->storageTools().progress()) << "closeModal leaves the removal progress";

    view->storageTools().dismissProgress();
    QuavelinUpdateGate::shared().setPhase(QuavelinUpdateGate::Phase::offered, QStringLiteral("0.38.0"));
    view->setChangelogPresented(true);
    EXPECT_EQ(view->currentDialog(), QuavelinView::Dialog::updateCard);
    // The changelog was pending underneath and appears as soon as the update card is gone.
    QuavelinUpdateGate::shared().setPhase(QuavelinUpdateGate::Phase::none);
    EXPECT_EQ(view->currentDialog(), QuavelinView::Dialog::changelog);
}

TEST_F(QuavelinViewTest, theToolsAreSwitchedOnOnceAfterSetup)
{
    UserDefaults& d = UserDefaults::standard();
    // Switched off first, so that the change made by the call can be seen.
    d.set(QStringLiteral("quavelinKivDropEnabled"), false);
    view->turnTinkrelsOnOnceAfterSetup();
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinTinkrelsTurnedOnAfterSetup")), true);
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinKivDropEnabled")), true);
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinKivArchiveEnabled")), true);
    // Stands for a user who turns the tool off later. The recorded flag must keep the finished
    // permissions from switching it on again.
    d.set(QStringLiteral("quavelinKivDropEnabled"), false);
    NotificationCenter::defaultCenter().post(QStringLiteral("Quavelin.PermissionsFinished"), true);
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinKivDropEnabled")), false) << "never again";
}

TEST_F(QuavelinViewTest, theRailAndTheHeaderAnswerClicks)
{
    click(view->railSegmentRect(TrellanTab::network).center());
    EXPECT_EQ(settle(), QStringLiteral("network:root:main:none:top"));
    // A click on the section already showing starts no fade.
    click(view->railSegmentRect(TrellanTab::network).center());
    EXPECT_EQ(view->tabOpacity(), 1);

    click(view->quitButtonRect().center());
    EXPECT_TRUE(view->showingQuit());
    click(QPointF(20, 20)); // the dimmer
    EXPECT_FALSE(view->showingQuit());
    click(view->quitButtonRect().center());
    // The card's buttons go by index: 0 closes the window, 1 quits, and 2 keeps the app open, as a
    // later test shows.
    click(view->quitCardButtonRect(0).center());
    EXPECT_EQ(closed, 1) << "close the app instead";
    EXPECT_FALSE(view->showingQuit());
    click(view->closeButtonRect().center());
    EXPECT_EQ(closed, 2);
    click(view->quitButtonRect().center());
    click(view->quitCardButtonRect(1).center());
    EXPECT_EQ(quit, 1);
}

TEST_F(QuavelinViewTest, theCanvasScalesDownButNeverUp)
{
    // The scale is the width over 680, at most 1. The design height is the window height divided
    // by the scale, but at least 1060: 500 x 800 gives 800 * 680 / 500 = 1088, while 680 x 800
    // stays at 1060.
    const struct {
        int w, h;
        double scale, height;
    } cases[] = {{500, 800, 500.0 / 680, 1088}, {900, 1000, 1, 1060}, {680, 1200, 1, 1200}, {680, 800, 1, 1060}};
    for (const auto& c : cases) {
        view->resize(c.w, c.h);
        EXPECT_NEAR(view->canvasScale(), c.scale, 1e-9) << c.w;
        EXPECT_NEAR(view->designHeight(), std::max(c.height, c.h / c.scale), 1e-6) << c.w;
    }
    view->resize(500, 800);
    // Rectangles come back in widget coordinates, already scaled, so the tests can click on them
    // directly. The rail ends 22 design units from the right edge: 658 * 500 / 680 is about 483.8.
    EXPECT_NEAR(view->railSegmentRect(TrellanTab::tinkrels).right(), (680 - 22) * 500.0 / 680, 1e-6);
}

TEST_F(QuavelinViewTest, rendersHeaderRailAndAnEmptyPageCanvas)
{
    view->show();
    const QImage shot = view->grab().toImage();
    // The image has the widget's size only at a device pixel ratio of 1, and the pixel positions
    // below depend on that.
    ASSERT_EQ(shot.size(), QSize(680, 1060));
    // The selected rail segment is filled with the theme blue.
    const QRectF system = view->railSegmentRect(TrellanTab::system);
    // The selected and the unselected segment are sampled at the same offset from their centres,
    // so like is compared with like.
    const QColor selected = shot.pixelColor(system.center().toPoint() + QPoint(-40, 0));
    EXPECT_GT(selected.blue(), 180);
    const QColor other = shot.pixelColor(view->railSegmentRect(TrellanTab::volume).center().toPoint() + QPoint(-40, 0));
    EXPECT_LT(other.blue(), 100);
    // The page canvas holds nothing but its faint backdrop.
    const QRectF page = view->pageCanvasRect();
    const QColor inside = shot.pixelColor(page.center().toPoint());
    EXPECT_LT(inside.lightness(), 40);
    if (const char* dir = std::getenv("QUAVELIN_SCREENSHOT_DIR"))
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/main-view.png"));
}

TEST_F(QuavelinViewTest, theBreadcrumbLeadsBackLevelByLevel)
{
    view->resize(550, 857); // a 1440 x 875 screen's panel: the canvas drawn at 550/680
    view->show();
    // Coming from the system page this opens at once, so the levels can be read without settling.
    go(QStringLiteral("archive-settings"));
    EXPECT_EQ(view->breadcrumbLevels(), (QStringList{"KivArchive", "More Settings"}));
    shoot("main-view-breadcrumb.png");
    // The view is drawn at 550 / 680, about 0.81, so these clicks also show that the hit areas
    // follow the scale.
    click(view->controlRect(QStringLiteral("crumb/0")).center());
    EXPECT_EQ(settle(), QStringLiteral("tinkrels:root:main:archive:top"));
    EXPECT_TRUE(view->controlRect(QStringLiteral("crumb/0")).isEmpty()) << "the current level is only a label";
    // From the top level of a tool, back leads to the bare list, which has no breadcrumb of its
    // own.
    click(view->breadcrumbBackRect().center());
    EXPECT_EQ(settle(), QStringLiteral("tinkrels:root:main:none:top"));
    EXPECT_FALSE(view->hasBreadcrumb());

    // A storage page goes back to the hub of its own section.
    go(QStringLiteral("junk"));
    settle();
    click(view->breadcrumbBackRect().center());
    EXPECT_EQ(settle(), QStringLiteral("storage:hub:main:none:top"));
}

TEST_F(QuavelinViewTest, headerRailAndLipExplainThemselvesUntilADialogComesUp)
{
    view->show();
    const struct {
        QRectF at;
        const char* help;
    } cases[] = {
        {view->closeButtonRect(), "Hide the window. Prevent Sleep, KivDrop and monitoring keep running in the menu bar."},
        {view->railSegmentRect(TrellanTab::volume), "Set each app's volume and output, plus your Mac's output and microphone."},
        {view->logoButtonRect(), "Visit Glimmerfold, the maker of Quavelin."},
        {view->privacyButtonRect(), "Read Quavelin' privacy and support information."},
    };
    for (const auto& c : cases) {
        move(c.at.center());
        // The bubble appears after a delay that 0.31 seconds covers. Moving away clears it at
        // once, without advancing the clock.
        queue->advance(0.31);
        EXPECT_EQ(view->activeTooltip(), QString::fromUtf8(c.help));
        move(QPointF(300, 600));
        EXPECT_FALSE(view->activeTooltip());
    }
    // Brings the bubble up again, so that the click has one to hide.
    move(view->privacyButtonRect().center());
    queue->advance(0.31);
    click(view->privacyButtonRect().center());
    EXPECT_TRUE(view->privacyPresented());
    EXPECT_FALSE(view->activeTooltip()) << "the Privacy pill hides the bubble";
    EXPECT_FALSE(view->tooltips().host->isVisible()) << "no tooltip while a dialog is up";
    click(view->dialogCardRect().center());
    EXPECT_TRUE(view->privacyPresented()) << "a click on the dialog itself leaves it open";
    // The button lies under the dimmer, so the click reaches the dimmer and dismisses the dialog
    // instead of closing the window.
    click(view->closeButtonRect().center());
    EXPECT_EQ(closed, 0) << "the header lies behind the dimmer";
    EXPECT_FALSE(view->privacyPresented()) << "which a click dismisses";
    EXPECT_TRUE(view->tooltips().host->isVisible());
}

TEST_F(QuavelinViewTest, theQuitConfirmationHoldsStillUnderAClickOnItsCard)
{
    view->show();
    click(view->quitButtonRect().center());
    ASSERT_TRUE(view->showingQuit());
    shoot("main-view-quit.png");
    const QRectF card = view->quitCardRect();
    // Lands on text inside the card, away from its buttons, and so must neither dismiss the card
    // nor count as a click on the dimmer.
    click(QPointF(card.center().x(), card.top() + 120)); // on the explanation
    EXPECT_TRUE(view->showingQuit());
    click(view->quitCardButtonRect(2).center());
    EXPECT_FALSE(view->showingQuit()) << "the round button keeps the app open";
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(quit, 0);
}

TEST_F(QuavelinViewTest, theMakersPagesOpenFromTheHeaderAndTheLip)
{
    click(view->logoButtonRect().center());
    click(view->faqButtonRect().center());
    click(view->contactButtonRect().center());
    // Stops here if a page is missing, since the checks below index the list. The order is that of
    // the clicks.
    ASSERT_EQ(workspace->opened.size(), 3);
    EXPECT_EQ(workspace->opened[0], QUrl(QString::fromLatin1(QuavelinView::makerSiteURL)));
    EXPECT_EQ(workspace->opened[1], QUrl(QString::fromLatin1(QuavelinView::faqURL)));
    EXPECT_EQ(workspace->opened[2].scheme(), QStringLiteral("mailto"));
    // The fully encoded form keeps the spaces as %20, which is what a mail program is handed.
    EXPECT_EQ(workspace->opened[2].query(QUrl::FullyEncoded), QStringLiteral("subject=Support%20for%20Quavelin%20by%20Glimmerfold"));
}

TEST_F(QuavelinViewTest, theRailsSelectionFollowsPageRequestsToo)
{
    view->show();
    // The page is requested by notification and not by a click on the rail, so the rail has to
    // follow the view's state.
    go(QStringLiteral("volume"));
    settle();
    queue->advance(0.6); // the selection plate's slide
    const QImage shot = view->grab().toImage();
    // Reads from the one picture taken above, so both segments are judged at the same moment.
    const auto blueAt = [&](TrellanTab t) {
        return shot.pixelColor(view->railSegmentRect(t).center().toPoint() + QPoint(-40, 0)).blue();
    };
    EXPECT_GT(blueAt(TrellanTab::volume), 180);
    EXPECT_LT(blueAt(TrellanTab::system), 100);
}
