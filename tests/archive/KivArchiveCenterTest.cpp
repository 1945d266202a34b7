/*
 * Drives the archive job center with an engine and platform services under the test's control, and
 * checks the job rows, engine calls, toasts, receipts and questions that come out. A test hands
 * items to the center, the center calls the engine, and the engine fake keeps the callbacks so the
 * test can finish, fail or leave each job. Lock probes and password tries answer inside the call,
 * so an extraction gets as far as its prompt or its jobs before extract() returns. Work put on the
 * main queue, such as progress, waits until the test moves that queue. Settings are shared through
 * UserDefaults, so a value set halfway through a test applies to the calls after it.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "archive/KivArchiveCenter.h"
#include "archive/KivArchivePasswords.h"
#include "platform/FileManager.h"
#include "platform/Keychain.h"
#include "shelf/KivDropShakeLog.h"
#include "ui/KivHaptics.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeFileManager.h"
#include "platform/fakes/FakeHapticPerformer.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/FakeKeychain.h"
#include "platform/fakes/ManualMainQueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

using Kind = KivArchiveCenter::State::Kind;

// An engine whose jobs end when the test says so.
struct FakeEngine {
    // One recorded call to make archives. Calling `done` with a path or an error ends the job, and
    // `progress` plays the part of the worker's reports.
    struct Make {
        QStringList items;
        KivArchiveOptions options;
        KivArchiver::Progress progress;
        KivArchiver::Done<QString> done;
        KivArchiveTask task;
    };
    struct Extract {
        QString archive;
        std::optional<QString> password;
        KivArchiveExtractOptions options;
        KivArchiver::Done<QString> done;
        KivArchiveTask task;
    };
    // Filled in the order jobs start, not the order of the rows. Entries stay after their job has
    // ended, so an index keeps pointing at the same job and the size counts starts.
    QList<Make> makes;
    QList<Extract> extracts;
    // Bare file names, while the center passes full paths.
    QStringList locked;
    QStringList lockProbes;
    QList<QPair<QString, QString>> passwordTries;
    // The verdict given to every password try until the test changes it.
    bool passwordWorks = false;
    QList<QPair<QString, std::function<void(KivArchiveResult<QList<KivArchiver::Listing>>)>>> listings;

    KivArchiveCenter::Engine engine()
    {
        KivArchiveCenter::Engine e;
        // Records the call and does no work. The returned task is a copy of the recorded one and
        // shares its cancellation, so a test can see center->cancel() arrive through
        // `makes[n].task`.
        e.make = [this](const QStringList& items, const KivArchiveOptions& o, KivArchiver::Progress p, KivArchiver::Done<QString> d) {
            makes << Make{items, o, std::move(p), std::move(d), KivArchiveTask()};
            return makes.last().task;
        };
        e.extract = [this](const QString& a, const std::optional<QString>& pw, const KivArchiveExtractOptions& o, KivArchiver::Done<QString> d) {
            extracts << Extract{a, pw, o, std::move(d), KivArchiveTask()};
            return extracts.last().task;
        };
        // Matches on the file name, keeps the order of the input and answers at once. The probe is
        // recorded even when nothing is locked, so a test can also prove that no probe took place.
        e.lockedAmong = [this](const QStringList& archives, std::function<void(QStringList)> then) {
            lockProbes << archives;
            QStringList out;
            for (const QString& a : archives)
                if (locked.contains(QFileInfo(a).fileName()))
                    out << a;
            then(out);
        };
        e.passwordOpens = [this](const QString& a, const QString& pw, std::function<void(bool)> then) {
            passwordTries << qMakePair(a, pw);
            then(passwordWorks);
        };
        // Holds the answer back, so a test can reply to two requests in the wrong order.
        e.list = [this](const QString& a, std::function<void(KivArchiveResult<QList<KivArchiver::Listing>>)> then) {
            listings << qMakePair(a, std::move(then));
        };
        return e;
    }
};

// Surrounds one center with fakes and records each thing it asks of its surroundings. The plain
// pointers lead to the fakes that installNew() put into Platform, and the fixture doesn't delete
// them.
class ArchiveCenter : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        files = &Platform::current().installNew<FileManager, FakeFileManager>();
        workspace = &Platform::current().installNew<Workspace, FakeWorkspace>();
        Platform::current().installNew<Keychain, FakeKeychain>();
        haptics = &Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
        // Haptics and passwords are reset through static calls. Without this, a tap or a default
        // password from an earlier test could change the counts and prompts of the next.
        KivHaptics::resetThrottle();
        KivArchivePasswords::resetForTesting();
        KivArchiveCenter::Surroundings s;
        // An empty `chosenFolder` stands for a folder question the user cancelled, and that is the
        // default.
        s.chooseFolder = [this] {
            ++folderQuestions;
            return chosenFolder;
        };
        // Only keeps the callback. A test answers by calling `promptAnswer`, and leaving it
        // uncalled stands for a cancelled prompt.
        s.askPassword = [this](const QString& archive, int count, std::function<void(const QString&)> onOpen) {
            prompts << qMakePair(archive, count);
            promptAnswer = std::move(onOpen);
        };
        s.showArchiveDialog = [this](const QStringList& f, bool locked) { dialogs << qMakePair(f, locked); };
        s.showMainPanel = [this] { ++panelShown; };
        s.showToast = [this](const KivToastResult& t) { toasts << t; };
        s.endProgressToast = [this] { ++progressEnded; };
        s.recordReceipt = [this](const KivDropReceipt& r) { receipts << r; };
        center = std::make_unique<KivArchiveCenter>(fake.engine(), s);
    }
    // Undoes SetUp() in reverse: the center first, then the password state, then the base fixture.
    void TearDown() override
    {
        center.reset();
        KivArchivePasswords::resetForTesting();
        TestHome::TearDown();
    }
    void set(const char* key, const QVariant& v) { UserDefaults::standard().set(QString::fromLatin1(key), v); }
    // Puts a small file on disk for each name, below `in/`, and returns the URLs in the given
    // order. Finder requests drop paths that don't exist, so made-up names would not do there.
    QList<QUrl> urls(const QStringList& names)
    {
        QList<QUrl> out;
        for (const QString& n : names)
            out << QUrl::fromLocalFile(writeFile(QStringLiteral("in/") + n, "x"));
        return out;
    }
    KivArchiveOptions zipOptions(const QString& name = QStringLiteral("Holiday"))
    {
        KivArchiveOptions o;
        o.name = name;
        return o;
    }
    // Follows jobs(), which has the newest row first, so the oldest job is at the end of the list.
    QList<Kind> states() const
    {
        QList<Kind> out;
        for (const auto& j : center->jobs())
            out << j.state.kind;
        return out;
    }
    // A null token leaves `t` out altogether, which is how a request without a secret is made.
    // Each path becomes a `p` item of its own, in order.
    QUrl finderURL(const QString& command, const QString& token, const QStringList& paths) const
    {
        QUrl url;
        url.setScheme(QStringLiteral("quavelin-archive"));
        url.setHost(command);
        QUrlQuery q;
        if (!token.isNull())
            q.addQueryItem(QStringLiteral("t"), token);
        for (const QString& p : paths)
            q.addQueryItem(QStringLiteral("p"), p);
        url.setQuery(q);
        return url;
    }
    // A log that can't be opened reads as empty, so counting lines in it gives 0.
    QString shakeLog() const
    {
        QFile f(KivDropShakeLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The trackpad taps so far: one for a click, two in quick succession for a bump.
    size_t taps()
    {
        // The second tap of a bump comes a moment after the first, so the clock moves 50 ms before
        // counting. The count is a running total for the whole test.
        queue->advance(0.05);
        return haptics->performed.size();
    }

    ManualMainQueue* queue = nullptr;
    FakeFileManager* files = nullptr;
    FakeWorkspace* workspace = nullptr;
    FakeEngine fake;
    std::unique_ptr<KivArchiveCenter> center;
    int folderQuestions = 0;
    std::optional<QString> chosenFolder;
    QList<QPair<QString, int>> prompts;
    std::function<void(const QString&)> promptAnswer;
    QList<QPair<QStringList, bool>> dialogs;
    int panelShown = 0;
    FakeHapticPerformer* haptics = nullptr;
    QList<KivToastResult> toasts;
    int progressEnded = 0;
    QList<KivDropReceipt> receipts;
};

} // namespace

TEST_F(ArchiveCenter, theJobLimitComesFromTheSettingWithinOneToFour)
{
    // Nothing is stored yet, so this is the default.
    EXPECT_EQ(KivArchiveCenter::maxJobs(), 2);
    // Whole numbers are pulled into the range: -3 becomes 1 and 9 becomes 4. A value of another
    // type is not converted but gives the default, so the text `3` yields 2, not 3.
    const std::pair<QVariant, int> rows[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {9, 4}, {QStringLiteral("3"), 2}, {true, 2}};
    for (const auto& [stored, expected] : rows) {
        set(KivArchivePreference::maxJobsKey, stored);
        EXPECT_EQ(KivArchiveCenter::maxJobs(), expected) << stored.toString().toStdString();
    }
}

TEST_F(ArchiveCenter, jobsStartInQueueOrderAsRunningOnesEnd)
{
    for (int i = 0; i < 5; ++i)
        center->compress(urls({QStringLiteral("f%1.txt").arg(i)}), zipOptions());
    ASSERT_EQ(center->jobs().size(), 5);
    // With two places, f0 and f1 run while f2, f3 and f4 wait. Rows are newest first, so the three
    // waiting ones come before the two running ones.
    EXPECT_EQ(states(), (QList<Kind>{Kind::queued, Kind::queued, Kind::queued, Kind::running, Kind::running}));
    // A waiting row has no progress at all, while a running one starts at 0.
    EXPECT_FALSE(center->jobs().first().progress.has_value());
    EXPECT_EQ(center->jobs().last().progress, 0.0);
    ASSERT_EQ(fake.makes.size(), 2);
    EXPECT_TRUE(fake.makes[0].items.first().endsWith(QStringLiteral("f0.txt")));

    // Ending f1 frees a place, and f2, the oldest one waiting, starts within this same call. From
    // the newest row down, that gives f4 and f3 queued, f2 running, f1 done and f0 running.
    fake.makes[1].done(QStringLiteral("/out/f1.zip"));
    ASSERT_EQ(fake.makes.size(), 3);
    EXPECT_TRUE(fake.makes[2].items.first().endsWith(QStringLiteral("f2.txt")));
    EXPECT_EQ(states(), (QList<Kind>{Kind::queued, Kind::queued, Kind::running, Kind::done, Kind::running}));
    EXPECT_EQ(center->running(), 2);

    // Progress reported from the worker reaches the row on the main queue.
    fake.makes[0].progress(0.4);
    // Still 0, because the report only sits in the main queue until runPending().
    EXPECT_EQ(center->jobs().last().progress, 0.0);
    queue->runPending();
    EXPECT_EQ(center->jobs().last().progress, 0.4);
}

TEST_F(ArchiveCenter, eachSeparatelyMakesOneJobPerItemNamedAfterIt)
{
    KivArchiveOptions o = zipOptions(QStringLiteral("Own name"));
    o.eachSeparately = true;
    center->compress(urls({QStringLiteral("Only.pdf")}), o);
    ASSERT_EQ(fake.makes.size(), 1);
    // With a single item there is nothing to split, so the name from the options stays.
    EXPECT_EQ(fake.makes[0].options.name, QStringLiteral("Own name"));

    set(KivArchivePreference::maxJobsKey, 4);
    // The first job is still running, so a limit of 4 leaves exactly the three places these items
    // need.
    center->compress(urls({QStringLiteral("a.pdf"), QStringLiteral("b.tar.gz"), QStringLiteral("c")}), o);
    ASSERT_EQ(fake.makes.size(), 4);
    EXPECT_EQ(fake.makes[1].options.name, QStringLiteral("a"));
    // Only the last extension is removed, so `b.tar.gz` becomes `b.tar`.
    EXPECT_EQ(fake.makes[2].options.name, QStringLiteral("b.tar"));
    EXPECT_EQ(fake.makes[3].options.name, QStringLiteral("c"));
    EXPECT_EQ(center->jobs()[0].title, QStringLiteral("Making ZIP"));
    EXPECT_EQ(center->jobs()[0].detail, QStringLiteral("c"));
    // The row shows the item's full name, although the archive is named `a`. It is third from the
    // top because b and c were added after it.
    EXPECT_EQ(center->jobs()[2].detail, QStringLiteral("a.pdf"));

    o.eachSeparately = false;
    o.format = KivArchiveFormat::tarGz;
    // Four jobs already run, so this one only waits. Its title and detail are there from the
    // moment it is queued.
    center->compress(urls({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}), o);
    EXPECT_EQ(center->jobs()[0].title, QStringLiteral("Making GZIP"));
    EXPECT_EQ(center->jobs()[0].detail, QStringLiteral("3 files"));
}

TEST_F(ArchiveCenter, theListKeepsUnfinishedRowsAndTrimsFinishedOnesToThirty)
{
    set(KivArchivePreference::maxJobsKey, 4);
    for (int i = 0; i < 40; ++i)
        center->compress(urls({QStringLiteral("f%1").arg(i)}), zipOptions());
    EXPECT_EQ(center->jobs().size(), 40);
    // Only four jobs run at a time, but finishing job i starts job i + 4, so `makes[i]` exists by
    // the time the loop gets to it.
    for (int i = 0; i < 40; ++i)
        fake.makes[i].done(QStringLiteral("/out/%1.zip").arg(i));
    // Finishing a job removes no rows. Trimming happens when a new job is added.
    EXPECT_EQ(center->jobs().size(), 40);
    center->compress(urls({QStringLiteral("new")}), zipOptions());
    ASSERT_EQ(center->jobs().size(), 30);
    EXPECT_EQ(center->jobs().first().detail, QStringLiteral("new"));
    // The new row takes one of the 30 places and leaves 29 for finished ones: f39 down to f11. The
    // eleven oldest, f10 to f0, are gone.
    EXPECT_EQ(center->jobs().last().detail, QStringLiteral("f11"));
}

TEST_F(ArchiveCenter, aSuccessToastsRecordsAReceiptAndRevealsOnlyUnpackedResults)
{
    KivArchiveOptions o = zipOptions();
    o.trashOriginals = true;
    const QList<QUrl> items = urls({QStringLiteral("a.txt")});
    center->compress(items, o);
    fake.makes[0].done(QStringLiteral("/out/Holiday.zip"));
    // The originals are moved once the archive has been reported as made, and the toast says so.
    EXPECT_EQ(files->trashed, QStringList{items.first().toLocalFile()});
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].success);
    EXPECT_EQ(toasts[0].title, QStringLiteral("Archive made"));
    EXPECT_EQ(toasts[0].detail, QStringLiteral("Packed a.txt into Holiday.zip (ZIP, normal). The originals went to the Trash."));
    EXPECT_EQ(toasts[0].reveal, QUrl::fromLocalFile(QStringLiteral("/out/Holiday.zip")));
    EXPECT_EQ(toasts[0].kind, KivToastKind::archive);
    EXPECT_EQ(toasts[0].duration, 3);
    EXPECT_EQ(taps(), 1u);
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts[0].title, QStringLiteral("Archive made"));
    EXPECT_EQ(receipts[0].outputs, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/out/Holiday.zip"))});
    // A new archive can be revealed from its toast, but the center doesn't open its folder
    // unasked.
    EXPECT_TRUE(workspace->revealed.isEmpty());
    EXPECT_EQ(center->jobs()[0].result, QStringLiteral("/out/Holiday.zip"));
    EXPECT_EQ(center->jobs()[0].progress, 1.0);
    EXPECT_TRUE(center->jobs()[0].finished.has_value());

    // With archive toasts off: no toast, no haptic, but the receipt and the reveal of an unpacked archive.
    set("quavelinToasts_archive", false);
    center->extract(urls({QStringLiteral("b.zip")}));
    ASSERT_EQ(fake.extracts.size(), 1);
    fake.extracts[0].done(QStringLiteral("/out/b"));
    EXPECT_EQ(toasts.size(), 1);
    // Still the one tap from the first job, so the muted toast brought none of its own.
    EXPECT_EQ(taps(), 1u);
    EXPECT_EQ(progressEnded, 1);
    ASSERT_EQ(receipts.size(), 2);
    EXPECT_EQ(receipts[1].title, QStringLiteral("Extracted"));
    EXPECT_EQ(receipts[1].detail, QStringLiteral("Unpacked b.zip into b."));
    // One call to reveal, holding one URL.
    EXPECT_EQ(workspace->revealed, (QList<QList<QUrl>>{{QUrl::fromLocalFile(QStringLiteral("/out/b"))}}));

    set(KivArchivePreference::revealAfterKey, false);
    center->extract(urls({QStringLiteral("c.zip")}));
    fake.extracts[1].done(QStringLiteral("/out/c"));
    // The one call left over from b.zip. With the setting off, c.zip adds none.
    EXPECT_EQ(workspace->revealed.size(), 1);
}

TEST_F(ArchiveCenter, cancellingAQueuedJobIsSilentAndARunningOneSaysStopped)
{
    set(KivArchivePreference::maxJobsKey, 1);
    center->compress(urls({QStringLiteral("a")}), zipOptions());
    center->compress(urls({QStringLiteral("b")}), zipOptions());
    // The limit is 1 and rows are newest first, so b waits in row 0 and a runs in row 1. Rows move
    // as jobs are added, so the test holds on to the IDs.
    const QUuid waiting = center->jobs()[0].id;
    const QUuid running = center->jobs()[1].id;
    // No engine work has begun for this job, so its row turns to cancelled at once.
    center->cancel(waiting);
    EXPECT_EQ(center->job(waiting)->state.kind, Kind::cancelled);
    EXPECT_TRUE(toasts.isEmpty());

    // Cancelling a running job only signals its task. The row stays at running until the engine
    // reports the cancellation through `done`, and the toast comes then too.
    center->cancel(running);
    EXPECT_TRUE(fake.makes[0].task.token().isCancelled());
    EXPECT_EQ(center->job(running)->state.kind, Kind::running);
    fake.makes[0].done(std::unexpected(KivArchiveError::cancelled()));
    EXPECT_EQ(center->job(running)->state.kind, Kind::cancelled);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0].success);
    EXPECT_EQ(toasts[0].title, QStringLiteral("Stopped"));
    EXPECT_EQ(toasts[0].detail, QStringLiteral("Making ZIP was cancelled. Nothing half made was kept."));
    // A bump is two taps, and this is the first haptic in the test, since cancelling the queued
    // job gave none.
    EXPECT_EQ(taps(), 2u);
    EXPECT_TRUE(receipts.isEmpty());
    // The cancelled queued job never started.
    EXPECT_EQ(fake.makes.size(), 1);
}

TEST_F(ArchiveCenter, aFailureKeepsItsMessage)
{
    center->compress(urls({QStringLiteral("a")}), zipOptions());
    fake.makes[0].done(std::unexpected(KivArchiveError::failed(QStringLiteral("There's nothing to archive."))));
    // The row keeps the engine's own words and the toast repeats them below a title built from the
    // job's title.
    EXPECT_EQ(center->jobs()[0].state, KivArchiveCenter::State::failed(QStringLiteral("There's nothing to archive.")));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].title, QStringLiteral("Making ZIP didn't work"));
    EXPECT_EQ(toasts[0].detail, QStringLiteral("There's nothing to archive."));
    EXPECT_EQ(taps(), 2u);
    EXPECT_TRUE(receipts.isEmpty());
    // A failed row counts as finished, so it is cleared like a successful one.
    center->clearFinished();
    EXPECT_TRUE(center->jobs().isEmpty());
}

TEST_F(ArchiveCenter, waitingForIdleGivesUpAfterAMinute)
{
    int returned = 0;
    // Nothing is running, so the callback comes before waitForIdle() returns.
    center->waitForIdle([&] { ++returned; });
    EXPECT_EQ(returned, 1);
    center->compress(urls({QStringLiteral("a")}), zipOptions());
    center->waitForIdle([&] { ++returned; });
    // The job is never finished, so only time can end this wait: not yet after 59 seconds, but
    // after 60.5 in total.
    queue->advance(59.0);
    EXPECT_EQ(returned, 1);
    queue->advance(1.5);
    EXPECT_EQ(returned, 2);
}

TEST_F(ArchiveCenter, quickArchivesAreNamedAfterTheirItemsAndTakeTheDefaultPassword)
{
    // Five items give a name with their count, while one item, as with `Report.pdf` below, gives
    // its own name without the extension.
    center->compressQuickly(urls({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    ASSERT_EQ(fake.makes.size(), 1);
    EXPECT_EQ(fake.makes[0].options.name, QStringLiteral("Archive of 5 items"));
    EXPECT_EQ(fake.makes[0].items.size(), 5);

    // The password is used only once it is stored and its setting is on. The job above was made
    // before either.
    KivArchivePasswords::setDefault(QStringLiteral("default pw"));
    set(KivArchivePasswords::useDefaultKey, true);
    center->compressQuickly(urls({QStringLiteral("Report.pdf")}));
    ASSERT_EQ(fake.makes.size(), 2);
    EXPECT_EQ(fake.makes[1].options.name, QStringLiteral("Report"));
    EXPECT_EQ(fake.makes[1].options.password, QStringLiteral("default pw"));

    // A format without passwords is made without it.
    set(KivArchiveOptions::formatKey, QStringLiteral("tar"));
    center->compressQuickly(urls({QStringLiteral("Notes.txt")}));
    // The limit is still 2 and both earlier jobs run, so this one waits.
    ASSERT_EQ(fake.makes.size(), 2);
    set(KivArchivePreference::maxJobsKey, 4);
    center->compressQuickly(urls({QStringLiteral("Notes.txt")}));
    // The raised limit takes effect with the next job added: the waiting job and the new one both
    // start, which takes the count from 2 to 4.
    ASSERT_EQ(fake.makes.size(), 4);
    EXPECT_TRUE(fake.makes[3].options.password.isEmpty());
}

TEST_F(ArchiveCenter, lockedArchivesAskOnceAndTheAnswerUnlocksThemAll)
{
    fake.locked = {QStringLiteral("b.zip"), QStringLiteral("c.zip")};
    set(KivArchivePreference::maxJobsKey, 4);
    const QList<QUrl> archives = urls({QStringLiteral("a.zip"), QStringLiteral("b.zip"), QStringLiteral("c.zip")});
    center->extract(archives);
    // All archives are probed before anything starts. The prompt names the first locked one and
    // gives the number of locked ones, 2, and even the unlocked a.zip waits for the answer.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].first, archives[1].toLocalFile());
    EXPECT_EQ(prompts[0].second, 2);
    EXPECT_TRUE(fake.extracts.isEmpty());
    promptAnswer(QStringLiteral("typed"));
    ASSERT_EQ(fake.extracts.size(), 3);
    // The typed password goes only to the archives that were found locked.
    EXPECT_FALSE(fake.extracts[0].password.has_value());
    EXPECT_EQ(fake.extracts[1].password, QStringLiteral("typed"));
    EXPECT_EQ(fake.extracts[2].password, QStringLiteral("typed"));

    // A prompt that is cancelled queues nothing at all.
    center->extract(archives);
    // The password typed earlier isn't kept for later calls, so the same archives lead to a second
    // question. Leaving `promptAnswer` uncalled is the cancellation.
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(fake.extracts.size(), 3);
}

TEST_F(ArchiveCenter, theDefaultPasswordIsTriedBeforeAsking)
{
    fake.locked = {QStringLiteral("b.zip")};
    KivArchivePasswords::setDefault(QStringLiteral("default pw"));
    set(KivArchivePasswords::tryDefaultKey, true);
    fake.passwordWorks = true;
    center->extract(urls({QStringLiteral("a.zip"), QStringLiteral("b.zip")}));
    EXPECT_TRUE(prompts.isEmpty());
    // One try for two archives: the default is tested on the locked one only.
    ASSERT_EQ(fake.passwordTries.size(), 1);
    EXPECT_EQ(fake.passwordTries[0].second, QStringLiteral("default pw"));
    ASSERT_EQ(fake.extracts.size(), 2);
    EXPECT_EQ(fake.extracts[1].password, QStringLiteral("default pw"));

    // When the default doesn't open the archive, the center falls back to asking.
    fake.passwordWorks = false;
    center->extract(urls({QStringLiteral("b.zip")}));
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(ArchiveCenter, anAskedDestinationThatIsCancelledQueuesNothing)
{
    set(KivArchiveExtractOptions::destinationKey, QStringLiteral("ask"));
    center->extract(urls({QStringLiteral("a.zip")}));
    EXPECT_EQ(folderQuestions, 1);
    // The folder question comes before the lock probe, so cancelling it leaves the archives
    // untouched.
    EXPECT_TRUE(fake.lockProbes.isEmpty());
    EXPECT_TRUE(fake.extracts.isEmpty());

    chosenFolder = home() + QStringLiteral("/picked");
    center->extract(urls({QStringLiteral("a.zip")}));
    ASSERT_EQ(fake.extracts.size(), 1);
    EXPECT_EQ(fake.extracts[0].options.destination, chosenFolder);
}

TEST_F(ArchiveCenter, openedFilesAreSortedIntoArchivesAndOthers)
{
    QDir().mkpath(home() + QStringLiteral("/in/Folder"));
    const QList<QUrl> opened{urls({QStringLiteral("a.zip")}).first(), QUrl::fromLocalFile(home() + QStringLiteral("/in/Folder"))};
    // One call splits the list: the folder goes to the dialog for making an archive, without the
    // lock option, and the zip is extracted.
    center->open(opened, true);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].first, QStringList{home() + QStringLiteral("/in/Folder")});
    EXPECT_FALSE(dialogs[0].second);
    ASSERT_EQ(fake.extracts.size(), 1);

    set(KivArchivePreference::openActionKey, QStringLiteral("inside"));
    // The page request is a counter that only ever matters by its change, so its value is taken
    // beforehand.
    const int pages = center->pageRequest();
    center->open({opened.first()}, true);
    // With this setting the archive is listed instead of unpacked, so the count stays at the one
    // extraction from before.
    EXPECT_EQ(fake.extracts.size(), 1);
    EXPECT_EQ(center->inspecting(), opened.first().toLocalFile());
    EXPECT_EQ(center->pageRequest(), pages + 1);
    EXPECT_EQ(panelShown, 1);
    // From the archive page itself it always extracts.
    center->open({opened.first()}, false);
    EXPECT_EQ(fake.extracts.size(), 2);
}

TEST_F(ArchiveCenter, lookingInsideKeepsOnlyTheLatestRequest)
{
    const QString first = urls({QStringLiteral("one.zip")}).first().toLocalFile();
    const QString second = urls({QStringLiteral("two.zip")}).first().toLocalFile();
    center->inspect(QUrl::fromLocalFile(first));
    EXPECT_EQ(center->insideMessage(), QStringLiteral("Reading…"));
    center->inspect(QUrl::fromLocalFile(second));
    ASSERT_EQ(fake.listings.size(), 2);
    // The second request is answered first. The late, empty answer for one.zip must then change
    // nothing, or the list of two.zip would be lost.
    fake.listings[1].second(QList<KivArchiver::Listing>{{QUuid::createUuid(), QStringLiteral("x.txt"), 1, false, false}});
    fake.listings[0].second(QList<KivArchiver::Listing>{});
    EXPECT_EQ(center->inspecting(), second);
    ASSERT_EQ(center->inside().size(), 1);
    // The message fills in for a missing list, so it goes once there are entries to show.
    EXPECT_FALSE(center->insideMessage().has_value());

    center->inspect(QUrl::fromLocalFile(first));
    fake.listings[2].second(QList<KivArchiver::Listing>{});
    EXPECT_EQ(center->insideMessage(), QStringLiteral("This archive is empty."));
    const QString image = urls({QStringLiteral("disk.dmg")}).first().toLocalFile();
    center->inspect(QUrl::fromLocalFile(image));
    // The same empty answer gets another text for a disk image, where no entries doesn't mean that
    // it is empty.
    fake.listings[3].second(QList<KivArchiver::Listing>{});
    EXPECT_EQ(center->insideMessage(), QStringLiteral("This kind of archive shows its contents once it's opened."));
    center->inspect(QUrl::fromLocalFile(first));
    fake.listings[4].second(std::unexpected(KivArchiveError::failed(QStringLiteral("This archive can't be opened: x."))));
    EXPECT_EQ(center->insideMessage(), QStringLiteral("This archive can't be opened: x."));
}

TEST_F(ArchiveCenter, finderRequestsNeedTheSharedSecret)
{
    const QString token = KivArchiveCenter::provisionFinderToken();
    EXPECT_EQ(token.size(), 64);
    // The first call makes the secret and later calls return the stored one, so the other side's
    // copy stays valid.
    EXPECT_EQ(KivArchiveCenter::provisionFinderToken(), token);
    const QString tokenFile = Paths::applicationSupport() + QLatin1Char('/') + QLatin1String(KivArchiveCenter::finderTokenFile);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt also reports separate bits for the current user, so the mask keeps just the nine for
    // owner, group and others before comparing.
    const auto all = owner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(tokenFile) & all, owner);
    // Another installation makes a secret of its own.
    {
        QTemporaryDir other;
        Paths::setHomeForTesting(other.path());
        // The secret belongs to the home folder, so an empty one leads to a new secret. The old
        // home is put back before the temporary folder is removed, and its secret is unchanged.
        EXPECT_NE(KivArchiveCenter::provisionFinderToken(), token);
        Paths::setHomeForTesting(home());
    }
    EXPECT_EQ(KivArchiveCenter::finderToken(), token);
    const QStringList paths{urls({QStringLiteral("a.txt")}).first().toLocalFile()};

    // A wrong secret and a missing one are both refused, and each leaves a line in the log.
    EXPECT_FALSE(center->handleFinderRequest(finderURL(QStringLiteral("quick"), QStringLiteral("wrong"), paths)));
    EXPECT_FALSE(center->handleFinderRequest(finderURL(QStringLiteral("quick"), QString(), paths)));
    EXPECT_EQ(shakeLog().count(QStringLiteral("KivArchive: ignored a Finder request without the right secret")), 2);
    EXPECT_TRUE(fake.makes.isEmpty());

    EXPECT_TRUE(center->handleFinderRequest(finderURL(QStringLiteral("quick"), token, paths)));
    EXPECT_EQ(fake.makes.size(), 1);

    // Paths that are gone, relative paths and unknown words are dropped without a log line.
    EXPECT_FALSE(center->handleFinderRequest(finderURL(QStringLiteral("quick"), token, {home() + QStringLiteral("/gone")})));
    EXPECT_FALSE(center->handleFinderRequest(finderURL(QStringLiteral("quick"), token, {QStringLiteral("in/a.txt")})));
    EXPECT_FALSE(center->handleFinderRequest(finderURL(QStringLiteral("shred"), token, paths)));
    // Looks for a shorter piece of the line than above, so it would also catch a differently
    // worded refusal. The total of 2 shows that these three requests added none.
    EXPECT_EQ(shakeLog().count(QStringLiteral("KivArchive: ignored")), 2);

    set(KivArchivePreference::enabledKey, false);
    const int pages = center->pageRequest();
    // The secret is right, but KivArchive is switched off. The request is refused and makes
    // nothing, yet the panel still opens on the archive page.
    EXPECT_FALSE(center->handleFinderRequest(finderURL(QStringLiteral("quick"), token, paths)));
    EXPECT_EQ(center->pageRequest(), pages + 1);
    EXPECT_EQ(panelShown, 1);
    EXPECT_EQ(fake.makes.size(), 1);
}

TEST_F(ArchiveCenter, finderCommandsReachTheirDoors)
{
    const QString token = KivArchiveCenter::provisionFinderToken();
    set(KivArchivePreference::maxJobsKey, 4);
    const QList<QUrl> items = urls({QStringLiteral("notes.txt"), QStringLiteral("a.zip"), QStringLiteral("b.7z")});
    QStringList paths;
    for (const QUrl& u : items)
        paths << u.toLocalFile();

    EXPECT_TRUE(center->handleFinderRequest(finderURL(QStringLiteral("extract"), token, paths)));
    ASSERT_EQ(fake.extracts.size(), 2);
    // The text file at the front is left out, so the first extraction belongs to the second path.
    EXPECT_EQ(fake.extracts[0].archive, paths[1]);
    EXPECT_TRUE(center->handleFinderRequest(finderURL(QStringLiteral("compress"), token, paths)));
    EXPECT_TRUE(center->handleFinderRequest(finderURL(QStringLiteral("lock"), token, paths)));
    ASSERT_EQ(dialogs.size(), 2);
    // Both commands open the same dialog with all the paths, and only the flag tells `lock` from
    // `compress`.
    EXPECT_FALSE(dialogs[0].second);
    EXPECT_TRUE(dialogs[1].second);
    EXPECT_EQ(dialogs[1].first, paths);
    EXPECT_TRUE(center->handleFinderRequest(finderURL(QStringLiteral("inside"), token, paths)));
    // Only one item can be looked into, so the first path is taken. This is also the only one of
    // the four commands that brought up the main panel.
    EXPECT_EQ(center->inspecting(), paths[0]);
    EXPECT_EQ(panelShown, 1);
}

TEST_F(ArchiveCenter, servicesRefuseWithTheirTexts)
{
    KivArchiveServices services;
    QDir().mkpath(home() + QStringLiteral("/in/Folder"));
    const QList<QUrl> noArchives{QUrl::fromLocalFile(home() + QStringLiteral("/in/Folder")), urls({QStringLiteral("t.txt")}).first()};
    // A folder and a text file leave nothing to extract. Refusals come back as the returned text.
    EXPECT_EQ(services.extractFiles(noArchives), QStringLiteral("Choose an archive to extract."));
    set(KivArchivePreference::servicesKey, QVariantList{QStringLiteral("extract")});
    // The stored list names the actions that are switched off, so having `extract` in it blocks
    // this call even with a proper archive.
    EXPECT_EQ(services.extractFiles(urls({QStringLiteral("a.zip")})), QStringLiteral("This action is turned off in KivArchive Settings."));
    set(KivArchivePreference::enabledKey, false);
    // The main switch stops both ways of compressing, although the list above names only
    // `extract`.
    EXPECT_EQ(services.compressFiles(noArchives), QStringLiteral("KivArchive is off in Quavelin."));
    EXPECT_EQ(services.compressWithOptions(noArchives), QStringLiteral("KivArchive is off in Quavelin."));
}
