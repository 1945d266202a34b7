/*
 * Checks how documents, command URLs and launch arguments reach a running app. The OpenURLs tests
 * pass batches to a real delegate and look at the shared archive center, the archive dialog, the
 * toast and the log file. The later tests cover the route before that: QuavelinLaunchRequest turns
 * arguments into a request and back, and SingleInstance carries a list of strings over a local
 * socket and returns the answer. The shared objects outlive a test, so counters are compared with
 * a value read beforehand.
 */
#include "app/QuavelinAppDelegate.h"
#include "app/QuavelinLaunchRequest.h"
#include "archive/KivArchiveCenter.h"
#include "archive/views/KivDropArchiveDialog.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeAppPresence.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeStatusItemHost.h"
#include "platform/fakes/FakeWindowServer.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/ManualMainQueue.h"
#include "shelf/KivDropShakeLog.h"
#include "support/TestHome.h"
#include "ui/KivDropActionToast.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace quavelin;

namespace {

// Services that do nothing: these tests look at what opening documents does.
class QuietServices final : public QuavelinAppServices {
public:
    bool layerAuditEnabled() override { return false; }
    void runLayerAudit(const QStringList&) override {}
    void applyLegacyIcon() override {}
    void registerNotificationDefaults() override {}
    void recordLaunch() override {}
    void createSoundPlayer() override {}
    void anchorUpdater(std::function<QWidget*()>) override {}
    void installArchiveServices(bool) override {}
    void installMainMenu() override {}
    void removeOldShareCopies() override {}
    void startNotificationWatch() override {}
    void syncUpdatePresentation() override {}
    void playPanelOpenSound() override {}
    void refreshMixer() override {}
    // A closed gate means that nothing about setup holds back the requests under test.
    bool setupShowing() override { return false; }
    void observeSetupGate(QObject*, std::function<void()>) override {}
    void observePermissions(QObject*, std::function<void()>) override {}
    QStringList missingRecommendedNames() override { return {}; }
    void reopenSetupIfPermissionMissing() override {}
    void setPermissionBackgroundChecks(bool) override {}
    void startMixer() override {}
    void shelfRefreshMonitoring() override {}
    void shelfRefreshShortcut() override {}
    void shelfRestorePinned() override {}
    bool nearbyReceiving() override { return false; }
    void startNearbyAdvertising() override {}
    void setWatchedFoldersPaused(bool) override {}
    void startBrightness() override {}
    void startWindows() override {}
    void startSelection() override {}
    void startStorageWatcher() override {}
    void startHangWatcher() override {}
    bool brightnessPreviewOnly() override { return true; }
    void stopBrightnessLoop() override {}
    void restoreBrightness(bool) override {}
    void shutdownWindows() override {}
    void stopSelection() override {}
    void stopStorageWatcher() override {}
    void pauseHangWatcher() override {}
    void stopNearbyAdvertising() override {}
    void stopNearbyBrowsing() override {}
    void stopMixer() override {}
    void stopPreventSleep() override {}
    bool anyShelfOpen() override { return false; }
    bool toastOnScreen() override { return false; }
    void openAdvancedView() override {}
};

// Leaves the main queue alone: tests that need to control delays install a manual one, while the
// first test waits on the real event loop.
class OpenURLs : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Platform& p = Platform::current();
        p.installNew<Screens, FakeScreens>(
            QList<ScreenInfo>{FakeScreens::make(QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875))});
        p.installNew<StatusItemHost, FakeStatusItemHost>();
        p.installNew<AppPresence, FakeAppPresence>();
        p.installNew<Workspace, FakeWorkspace>();
        p.installNew<WindowServer, FakeWindowServer>();
        delegate = std::make_unique<QuavelinAppDelegate>(std::make_unique<QuietServices>());
    }
    void TearDown() override
    {
        // The dialog is shared by the whole process, and later tests start by expecting that no
        // dialog panel exists.
        KivDropArchiveDialog::shared().close();
        delegate.reset();
        TestHome::TearDown();
    }
    QString shakeLog() const
    {
        QFile f(KivDropShakeLog::path());
        // A log that does not exist yet reads as an empty string, so counting entries in it gives
        // 0 and not an error.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs the event loop until the condition holds, looking every 5 milliseconds and giving up
    // after 10 seconds. Returns whether it holds at the end, so a timeout shows up as false.
    static bool spinUntil(const std::function<bool()>& done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A condition that already holds skips the loop.
        if (!done())
            loop.exec();
        return done();
    }
    bool panelVisible() const { return delegate->panel() && delegate->panel()->isVisible(); }
    std::unique_ptr<QuavelinAppDelegate> delegate;
};

} // namespace

TEST_F(OpenURLs, actionFilesTakeTheWholeBatchAndAnUnreadableOneSaysSo)
{
    // The upper case ending must still be recognised as an action file. Its content is an empty
    // object, which cannot be read as an action.
    const QString action = writeFile(QStringLiteral("Shout.KIVSELECT"), "{}");
    const QString archive = writeFile(QStringLiteral("a.zip"), "zip");
    const int pages = KivArchiveCenter::shared().pageRequest();
    // The archive comes first and is still ignored: one action file anywhere decides how the whole
    // batch is treated. The unchanged page count and the empty job list below confirm it.
    delegate->openURLs({QUrl::fromLocalFile(archive), QUrl::fromLocalFile(action)});
    ASSERT_TRUE(spinUntil([] {
        const auto shown = KivDropActionToast::shared().lastShown();
        return shown && shown->title == QStringLiteral("Action wasn't added");
    }));
    EXPECT_TRUE(KivDropActionToast::shared().lastShown()->detail.contains(QStringLiteral("Shout.KIVSELECT")));
    EXPECT_EQ(KivArchiveCenter::shared().pageRequest(), pages);
    EXPECT_TRUE(KivArchiveCenter::shared().jobs().isEmpty());
    EXPECT_FALSE(panelVisible());
}

TEST_F(OpenURLs, archiveCommandURLsGoToTheCenterATenthOfASecondLater)
{
    // The manual queue makes the tenth of a second exact: nothing at 0.09, both requests handled
    // at 0.11.
    auto& queue = Platform::current().installNew<MainQueue, ManualMainQueue>();
    const QUrl wrong(QStringLiteral("quavelin-archive://quick?t=forged&p=/etc/passwd"));
    const QUrl missing(QStringLiteral("quavelin-archive://extract?p=/etc/passwd"));
    const QString folder = home() + QStringLiteral("/Folder");
    QDir().mkpath(folder);
    // The folder stands between two command URLs, so it is dropped because of the batch it came in
    // and not because of its position.
    delegate->openURLs({wrong, QUrl::fromLocalFile(folder), missing});
    queue.advance(0.09);
    EXPECT_EQ(shakeLog().count(QStringLiteral("ignored a Finder request")), 0);
    queue.advance(0.02);
    EXPECT_EQ(shakeLog().count(QStringLiteral("ignored a Finder request")), 2);
    // The ordinary item of the batch was dropped.
    EXPECT_EQ(KivDropArchiveDialog::shared().panel(), nullptr);
}

TEST_F(OpenURLs, documentsOpenInTheCenterUnlessTheToolIsOff)
{
    Platform::current().installNew<MainQueue, ManualMainQueue>();
    const QString folder = home() + QStringLiteral("/Folder");
    QDir().mkpath(folder);
    // With the tool off, the folder leads to the center's page in the panel, which raises the page
    // counter by one. With it on, the same folder opens the dialog and leaves its path in the
    // preview model.
    UserDefaults::standard().set(QStringLiteral("quavelinKivArchiveEnabled"), false);
    const int pages = KivArchiveCenter::shared().pageRequest();
    delegate->openURLs({QUrl::fromLocalFile(folder)});
    EXPECT_EQ(KivArchiveCenter::shared().pageRequest(), pages + 1);
    EXPECT_TRUE(panelVisible());
    EXPECT_EQ(KivDropArchiveDialog::shared().panel(), nullptr);

    UserDefaults::standard().set(QStringLiteral("quavelinKivArchiveEnabled"), true);
    delegate->openURLs({QUrl::fromLocalFile(folder)});
    ASSERT_NE(KivDropArchiveDialog::shared().panel(), nullptr);
    ASSERT_NE(KivDropArchiveDialog::shared().previewModel(), nullptr);
    EXPECT_EQ(KivDropArchiveDialog::shared().previewModel()->files(), QStringList{folder});
}

TEST_F(OpenURLs, refusedServicesRequestsAnswerWithTheirText)
{
    Platform::current().installNew<MainQueue, ManualMainQueue>();
    // A text file is no archive, so the request is refused. The refusal is both the returned
    // answer and the toast's detail, so the caller and the user get the same words.
    const QString text = writeFile(QStringLiteral("notes.txt"), "x");
    const QString reply = delegate->handleLaunchRequest(QuavelinLaunchRequest::parse({QStringLiteral("--extract"), text}, home()));
    EXPECT_EQ(reply, QStringLiteral("Choose an archive to extract."));
    EXPECT_EQ(KivDropActionToast::shared().lastShown()->detail, QStringLiteral("Choose an archive to extract."));
}

TEST(QuavelinLaunchRequest, readsDocumentsURLsAndServicesFlags)
{
    using Kind = QuavelinLaunchRequest::Kind;
    // Relative names are resolved against this folder: a.zip lands inside it and ../up.iso one
    // level above. The option and the web address leave no URL behind, and %20 is decoded to a
    // space.
    const QString cwd = QStringLiteral("/home/u/Downloads");
    auto r = QuavelinLaunchRequest::parse({QStringLiteral("a.zip"), QStringLiteral("/abs/b.7z"), QStringLiteral("-platform"),
                                           QStringLiteral("file:///x/c%20d.tar"), QStringLiteral("quavelin-archive://quick?t=1&p=/x"),
                                           QStringLiteral("https://example.org/evil.zip"), QStringLiteral("../up.iso")},
                                          cwd);
    EXPECT_EQ(r.kind, Kind::open);
    EXPECT_EQ(r.urls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/a.zip")),
                                   QUrl::fromLocalFile(QStringLiteral("/abs/b.7z")), QUrl::fromLocalFile(QStringLiteral("/x/c d.tar")),
                                   QUrl(QStringLiteral("quavelin-archive://quick?t=1&p=/x")),
                                   QUrl::fromLocalFile(QStringLiteral("/home/u/up.iso"))}));
    // The second parse uses another folder, so the round trip works just because toArguments
    // writes absolute paths. A relative a.zip would come back as /a.zip.
    EXPECT_EQ(QuavelinLaunchRequest::parse(r.toArguments(), QStringLiteral("/")), r);

    // After a services flag the arguments are files to work on, so the command URL is left out
    // here although a plain open accepts it.
    r = QuavelinLaunchRequest::parse({QStringLiteral("--compress-with-options"), QStringLiteral("x"),
                                      QStringLiteral("quavelin-archive://quick?t=1&p=/x")},
                                     cwd);
    EXPECT_EQ(r.kind, Kind::compressWithOptions);
    EXPECT_EQ(r.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/x"))});
    EXPECT_EQ(QuavelinLaunchRequest::parse(r.toArguments(), QStringLiteral("/")), r);
    EXPECT_TRUE(QuavelinLaunchRequest::parse({}, cwd).isEmpty());
}

TEST(SingleInstance, aLaterLaunchHandsItsRequestToTheRunningOne)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/quavelin.socket");
    // Without a listener there is no value at all, which a caller can tell apart from an instance
    // that answered with empty text.
    EXPECT_FALSE(SingleInstance::handOff(path, {QStringLiteral("x")}, 500).has_value());

    SingleInstance running(path);
    QStringList received;
    // The returned text travels back to the launching side. The request and the answer both hold
    // characters outside ASCII, to check the encoding in each direction.
    running.onRequest = [&](const QStringList& request) {
        received = request;
        return QStringLiteral("answer ✓");
    };
    ASSERT_TRUE(running.listen());
    SingleInstance second(path);
    // The path has a live owner, so a second instance must not take it over.
    EXPECT_FALSE(second.listen());

    std::optional<QString> reply;
    std::atomic_bool answered = false;
    // handOff waits for its answer, and the answer comes from this thread's event loop. Called
    // here directly, it would block the loop it waits for.
    std::thread launch([&] {
        reply = SingleInstance::handOff(path, {QStringLiteral("--extract"), QStringLiteral("/a b/ü.zip")});
        // Set after the reply is stored. The reply itself is read after the join, so the two
        // threads never touch it at once.
        answered = true;
    });
    // The running instance answers on this thread's event loop.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answered)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    launch.join();
    EXPECT_EQ(received, (QStringList{QStringLiteral("--extract"), QStringLiteral("/a b/ü.zip")}));
    EXPECT_EQ(reply, QStringLiteral("answer ✓"));
}

TEST(SingleInstance, aSocketLeftByAnEndedInstanceIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/quavelin.socket");
    // A socket file that nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path is always
    // terminated.
    std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. That leaves
    // the state of an instance that ended without tidying up.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
    SingleInstance instance(path);
    // The file exists in both socket tests; what differs is whether someone still listens on it,
    // and that must decide between refusing and taking over.
    EXPECT_TRUE(instance.listen());
}
