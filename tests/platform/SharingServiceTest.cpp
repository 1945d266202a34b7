/*
 * Checks sharing on Linux, where mail is the one target tested that can work and the others report
 * themselves unavailable. The fixture swaps the main queue, default applications and process
 * runner for fakes, so no mail program is started and the exact command line can be inspected. A
 * share call hands its outcome to a callback, which the helper waits for by running the manual
 * queue.
 */
#include "platform/SharingService.h"
#include "platform/fakes/FakeDefaultApplications.h"
#include "platform/fakes/FakeProcessRunner.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace quavelin;

namespace {

class LinuxSharing : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The base SetUp has to come first, since the fakes are installed into the platform
        // current at this point. The pointers are kept so tests can steer the fakes and look at
        // what they recorded.
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        apps = &Platform::current().installNew<DefaultApplications, FakeDefaultApplications>();
        runner = &Platform::current().installNew<ProcessRunner, FakeProcessRunner>();
    }
    // The answer the service hands back on the main queue.
    std::optional<std::optional<QString>> share(SharingService::Target target, const QList<QUrl>& files, const QStringList& texts)
    {
        // The outer optional tells whether the callback came at all, the inner one holds the
        // problem text. An outer value with an empty inner one therefore means success.
        std::optional<std::optional<QString>> answer;
        sharing.share(target, files, texts, [&](std::optional<QString> problem) { answer = problem; });
        QElapsedTimer t;
        t.start();
        while (!answer && t.elapsed() < 5000) {
            // The manual queue runs nothing by itself, so without this call the loop would spin
            // until its five seconds are up.
            queue->runPending();
            std::this_thread::yield();
        }
        return answer;
    }

    LinuxSharingService sharing;
    ManualMainQueue* queue = nullptr;
    FakeDefaultApplications* apps = nullptr;
    FakeProcessRunner* runner = nullptr;
};

} // namespace

TEST_F(LinuxSharing, onlyMailHasACounterpartAndItOpensTheUsersMailProgram)
{
    using T = SharingService::Target;
    EXPECT_EQ(sharing.unavailable(T::airDrop), QStringLiteral("This sharing service is unavailable."));
    EXPECT_EQ(sharing.unavailable(T::messages), QStringLiteral("This sharing service is unavailable."));
    // The runner is a fake, yet the rest of the test still depends on the real tool being
    // installed.
    if (!QFileInfo(QString::fromLatin1(LinuxSharingService::xdgEmail)).isExecutable())
        GTEST_SKIP() << "xdg-email is not installed";
    EXPECT_FALSE(sharing.unavailable(T::mail));

    // One local file with a space in its name, which must stay a single argument, and one web
    // address, which must not be attached.
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/home/u/a b.jpg")), QUrl(QStringLiteral("https://example.org"))};
    // No mail program is set up: nothing is started, and the user is told.
    EXPECT_EQ(share(T::mail, files, {}), std::optional<QString>(QStringLiteral("No email app is set up on this computer, so Mail can't open.")));
    EXPECT_TRUE(runner->requests().isEmpty());

    apps->defaults[QString::fromLatin1(LinuxSharingService::mailtoType)] = QStringLiteral("thunderbird.desktop");
    runner->answer(QString::fromLatin1(LinuxSharingService::xdgEmail), [](const ProcessRequest&) {
        ProcessResult r;
        r.exitCode = 0;
        return r;
    });
    // The first text looks like an option on purpose. The two texts are joined by a blank line.
    const auto opened = share(T::mail, files, {QStringLiteral("--subject pwned"), QStringLiteral("second")});
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, std::nullopt);
    ASSERT_EQ(runner->requests().size(), 1);
    const ProcessRequest& sent = runner->requests().first();
    EXPECT_EQ(sent.program, QStringLiteral("/usr/bin/xdg-email"));
    // Text goes in as the body's value, whatever it looks like; only local files are attached.
    EXPECT_EQ(sent.arguments, (QStringList{"--utf8", "--body", "--subject pwned\n\nsecond", "--attach", "/home/u/a b.jpg"}));

    // Still refused now that a mail program is set up.
    EXPECT_EQ(share(T::airDrop, files, {}), std::optional<QString>(QStringLiteral("This sharing service is unavailable.")));
}
