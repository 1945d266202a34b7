/*
 * Runs jobs on a shelf from start to report and checks where the outcome shows: the items, the
 * flash line, the toast, the receipt and the files on disk. A request joins input files with a
 * work function. run() notes the newest receipt and starts the job, finished() waits for its end,
 * and receiptSince() then tells a new receipt from an old one. The work runs beside the test on
 * another thread, so gates hold it at a chosen point while the test looks at the shelf or stops
 * the job, and its calls are counted in atomics.
 */
#include "ShelfActionFixture.h"

#include "shelf/KivDropShakeLog.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

namespace {

// The copy a job's work makes: "<input>-out.<ext>" beside the input.
QString outputFor(const QUrl& input)
{
    // The name is split at its last dot: "a.jpg" becomes "a-out.jpg" and "x.tar.gz" would become
    // "x.tar-out.gz".
    const QFileInfo info(input.toLocalFile());
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-out.") + info.suffix();
}

KivDropResult writeOutput(const QUrl& input, const QByteArray& bytes = "made")
{
    QFile f(outputFor(input));
    // NewOnly refuses to overwrite, so a second run over the same input fails unless the first
    // result is gone. Tests that run several successful jobs therefore take a fresh input for
    // each.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::unexpected(KivDropActionError::failed(QStringLiteral("couldn't write")));
    f.write(bytes);
    return KivDropItem::File{QUrl::fromLocalFile(outputFor(input))};
}

class KivDropJobTest : public ShelfActionFixture {
protected:
    void SetUp() override
    {
        ShelfActionFixture::SetUp();
        // The content "input" is 5 bytes long, the size that the toast with sizes reports.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
            inputs << url(file(QString::fromLatin1(name), "input"));
        QList<KivDropItem> items;
        for (const QUrl& u : inputs)
            items << KivDropItem::make(KivDropItem::File{u});
        shelf = open(items);
        // Collects the job's titles in order. The signal can come several times under one title,
        // as when the progress moves, so a repeat of the last title is skipped.
        QObject::connect(shelf, &KivDropShelf::changed, shelf, [this] {
            if (shelf->job() && (titles.isEmpty() || titles.last() != shelf->job()->title))
                titles << shelf->job()->title;
        });
    }

    KivDropJobRequest request(QList<QUrl> in, KivDropJobWork work, bool sizes = false)
    {
        // The story gives the heading of the report and a sentence around its subject: "3 files"
        // turns into "Made 3 files smaller". With `sizes` set, the toast adds the sizes before and
        // after.
        KivDropJobStory story(QStringLiteral("Size reduced"), [](const QString& s) { return QStringLiteral("Made ") + s + QStringLiteral(" smaller"); });
        story.sizes = sizes;
        return KivDropJobRequest{QStringLiteral("Reducing size…"), story, std::move(in), std::move(work), {}, {}};
    }
    void run(KivDropJobRequest r)
    {
        // Has to be read before the job starts. Read later, it could already be the new job's
        // receipt, and receiptSince(before) would find nothing.
        before = newestReceipt();
        shelf->runJob(std::move(r));
    }

    QList<QUrl> inputs;
    KivDropShelf* shelf = nullptr;
    QStringList titles;
    std::optional<QUuid> before;
};

} // namespace

TEST_F(KivDropJobTest, inputsAreWorkedInTurnWithTheirPositionAndTheSuccessIsReported)
{
    Gate second;
    std::atomic_int started{0};
    run(request(inputs.mid(0, 3), [&](const QUrl& u, const KivDropProgress& progress, const CancelToken&) {
        // An old value of 1 means the second call. It reports half and then waits, so the test can
        // see (1 + 0.5) / 3 = 0.5 before the job moves on.
        if (started++ == 1) {
            progress(0.5);
            second.wait();
        }
        return writeOutput(u);
    }));
    ASSERT_TRUE(shelf->job());
    // With several inputs the progress starts at zero. The title has no counter yet; "1/3" is
    // added when the first input is taken up.
    EXPECT_EQ(shelf->job()->progress, 0.0);
    EXPECT_TRUE(toast().isShowingProgress());
    EXPECT_EQ(toast().progressModel().title(), QStringLiteral("Reducing size…"));
    EXPECT_EQ(toast().progressModel().detail(), QStringLiteral("3 files"));

    // Half of the second of three inputs is half of the whole job.
    ASSERT_TRUE(pump([&] { return shelf->job() && shelf->job()->progress == 0.5; }));
    EXPECT_EQ(toast().progressModel().fraction(), 0.5);
    EXPECT_EQ(toast().progressModel().title(), QStringLiteral("Reducing size…"));
    second.open();
    ASSERT_TRUE(finished(shelf));

    EXPECT_EQ(titles, (QStringList{"Reducing size…", "Reducing size… · 1/3", "Reducing size… · 2/3", "Reducing size… · 3/3"}));
    ASSERT_EQ(shelf->items().size(), 8);
    // Results go behind the five inputs in the order they were worked, so places 5 and 7 hold the
    // first and the third.
    EXPECT_EQ(shelf->items()[5].fileURL(), url(outputFor(inputs[0])));
    EXPECT_EQ(shelf->items()[7].fileURL(), url(outputFor(inputs[2])));
    EXPECT_EQ(shelf->message(), QStringLiteral("Done. 3 new files are on this shelf."));
    ASSERT_TRUE(toast().lastShown());
    EXPECT_EQ(*toast().lastShown(),
              (KivDropActionToast::Shown{"success", "Size reduced", "Made 3 files smaller. The 3 new files are now on your shelf."}));
    EXPECT_TRUE(toastHas(QStringLiteral("Receipt")));
    EXPECT_TRUE(toastHas(QStringLiteral("Undo")));
    ASSERT_TRUE(toastHas(QStringLiteral("Show in Finder")));

    const auto r = receiptSince(before);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, QStringLiteral("Size reduced"));
    // The receipt shares the story's sentence with the toast but has its own ending, as it is read
    // later.
    EXPECT_EQ(r->detail, QStringLiteral("Made 3 files smaller. The 3 results went to the shelf."));
    EXPECT_EQ(r->outcome, KivDropReceipt::Outcome::completed);
    EXPECT_EQ(r->inputs, inputs.mid(0, 3));
    EXPECT_EQ(r->outputs, (QList<QUrl>{url(outputFor(inputs[0])), url(outputFor(inputs[1])), url(outputFor(inputs[2]))}));
    // The job made copies, so there is no moved file to put back.
    EXPECT_TRUE(r->moves.isEmpty());

    // The flash line goes after 4.5 seconds.
    advance(4.4);
    // 4.4 s is just short of the limit, and the next step ends at 4.6 s, just past it.
    EXPECT_TRUE(shelf->message());
    advance(0.2);
    EXPECT_FALSE(shelf->message());
}

TEST_F(KivDropJobTest, aSingleInputIsIndeterminateUntilItReportsAndCarriesNoCounter)
{
    Gate go;
    run(request({inputs[0]}, [&](const QUrl& u, const KivDropProgress& progress, const CancelToken&) {
        go.wait();
        // Until this first report a lone input has no fraction to show, unlike a job with several,
        // which starts at zero.
        progress(0.25);
        return writeOutput(u, QByteArray(1000, 'x'));
    }, true));
    ASSERT_TRUE(shelf->job());
    EXPECT_FALSE(shelf->job()->progress);
    EXPECT_FALSE(toast().progressModel().fraction());
    EXPECT_EQ(toast().progressModel().detail(), QStringLiteral("a.jpg"));
    go.open();
    ASSERT_TRUE(finished(shelf));
    // One title for the whole run: a single input gets no "1/1".
    EXPECT_EQ(titles, QStringList{"Reducing size…"});
    EXPECT_EQ(shelf->message(), QStringLiteral("Done. The new file is on this shelf."));
    // 5 bytes in, 1000 out; the receipt has no size part.
    EXPECT_EQ(toast().lastShown()->detail, QStringLiteral("Made a.jpg smaller, from 5 bytes to 1 KB. a-out.jpg is now on your shelf."));
    EXPECT_EQ(receiptSince(before)->detail, QStringLiteral("Made a.jpg smaller. The result went to the shelf."));

    // The button reveals the new file, not the input it was made from.
    clickToast(QStringLiteral("Show in Finder"));
    EXPECT_EQ(revealed, QList<QUrl>{url(outputFor(inputs[0]))});
}

TEST_F(KivDropJobTest, aSecondJobOnABusyShelfIsRefusedAndNeverStarts)
{
    Gate go;
    std::atomic_int runs{0};
    run(request({inputs[0]}, [&](const QUrl& u, const KivDropProgress&, const CancelToken&) {
        go.wait();
        return writeOutput(u);
    }));
    queue->runPending();
    shelf->runJob(request({inputs[1]}, [&](const QUrl& u, const KivDropProgress&, const CancelToken&) {
        ++runs;
        return writeOutput(u);
    }));
    // The refusal comes at once and leaves the running job and its title as they were.
    EXPECT_EQ(shelf->message(), QStringLiteral("One action at a time. This shelf is still working."));
    EXPECT_EQ(shelf->job()->title, QStringLiteral("Reducing size…"));
    go.open();
    ASSERT_TRUE(finished(shelf));
    // Looked at after the first job has ended, which shows that the second was turned away and not
    // put in a queue.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(QFileInfo::exists(outputFor(inputs[1])));
}

TEST_F(KivDropJobTest, aJobWithoutInputsEndsWithoutAReport)
{
    run(request({}, [](const QUrl& u, const KivDropProgress&, const CancelToken&) { return writeOutput(u); }));
    EXPECT_EQ(toast().progressModel().detail(), QStringLiteral("0 files"));
    EXPECT_FALSE(toast().progressModel().fraction());
    ASSERT_TRUE(finished(shelf));
    // With nothing worked there is nothing to say: the progress toast goes away without a result
    // in its place, and no receipt is kept.
    EXPECT_FALSE(shelf->message());
    EXPECT_FALSE(toast().isShowingProgress());
    EXPECT_EQ(toast().lastShown()->kind, QStringLiteral("progress"));
    EXPECT_FALSE(receiptSince(before));
}

TEST_F(KivDropJobTest, failuresAreCountedReportedLoggedAndRecorded)
{
    // The return type is spelled out because the two returns have different types, an error and a
    // result.
    const auto failB = [](const QUrl& u, const KivDropProgress&, const CancelToken&) -> KivDropResult {
        if (u.fileName() == QLatin1String("b.jpg"))
            return std::unexpected(KivDropActionError::failed(QStringLiteral("This image couldn't be read.")));
        return writeOutput(u);
    };
    run(request(inputs.mid(0, 3), failB));
    ASSERT_TRUE(finished(shelf));
    // The failure of b.jpg doesn't end the job: a.jpg and c.jpg are still worked, and the message
    // names the file with its reason.
    EXPECT_EQ(shelf->message(), QStringLiteral("2 completed · 1 failed. b.jpg: This image couldn't be read."));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"failure", "2 of 3 finished", "b.jpg: This image couldn't be read."}));
    EXPECT_TRUE(toastHas(QStringLiteral("Receipt")));
    auto r = receiptSince(before);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, KivDropReceipt::Outcome::partial);
    EXPECT_EQ(r->title, QStringLiteral("Size reduced: 2 of 3"));
    EXPECT_EQ(r->detail, QStringLiteral("2 finished, 1 didn't: b.jpg: This image couldn't be read."));
    QFile log(KivDropShakeLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log gives the extension of the failed file and not its name.
    EXPECT_TRUE(log.readAll().contains("action failed: Reducing size… on .jpg in files: This image couldn't be read. [KivDropActionError 1] readable=true"));

    // The flash line of failures stays seven seconds.
    advance(6.9);
    EXPECT_TRUE(shelf->message());
    advance(0.2);
    EXPECT_FALSE(shelf->message());

    run(request({inputs[1]}, failB));
    ASSERT_TRUE(finished(shelf));
    // The heading is the job's title without its ellipsis. Nothing was made, so there is nothing
    // to undo, and the outcome is failed instead of partial.
    EXPECT_EQ(toast().lastShown()->title, QStringLiteral("Reducing size didn't work"));
    EXPECT_FALSE(toastHas(QStringLiteral("Undo")));
    r = receiptSince(before);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, KivDropReceipt::Outcome::failed);
}

TEST_F(KivDropJobTest, aResultThatArrivesAfterAStopIsDeletedAndNothingIsRecorded)
{
    Gate go;
    run(request(inputs.mid(0, 2), [&](const QUrl& u, const KivDropProgress&, const CancelToken&) {
        go.wait();
        return writeOutput(u);
    }));
    queue->runPending();
    // This just asks the job to stop. The job stays on the shelf as "Stopping…" until the work
    // returns, and this work doesn't look at its token, so it still writes a file that has to be
    // deleted.
    shelf->cancelJob();
    EXPECT_EQ(shelf->job()->title, QStringLiteral("Stopping…"));
    go.open();
    ASSERT_TRUE(finished(shelf));
    EXPECT_FALSE(QFileInfo::exists(outputFor(inputs[0])));
    EXPECT_FALSE(QFileInfo::exists(outputFor(inputs[1])));
    EXPECT_EQ(shelf->items().size(), 5);
    EXPECT_EQ(shelf->message(), QStringLiteral("Action cancelled."));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"failure", "Stopped", "Reducing size was cancelled."}));
    EXPECT_FALSE(toastHas(QStringLiteral("Receipt")));
    EXPECT_FALSE(receiptSince(before));
    // The line about a cancelled job stays four seconds: it is there at 3.9 and gone at 4.1.
    advance(3.9);
    EXPECT_TRUE(shelf->message());
    advance(0.2);
    EXPECT_FALSE(shelf->message());
}

TEST_F(KivDropJobTest, aJobStoppedAfterSomeResultsKeepsThemAndIsRecordedAsPartial)
{
    Gate third;
    std::atomic_int started{0};
    run(request(inputs, [&](const QUrl& u, const KivDropProgress&, const CancelToken& cancel) -> KivDropResult {
        // The first two calls return at once. The third waits and then looks at its token, as work
        // that can be stopped would.
        if (started++ == 2) {
            third.wait();
            if (cancel.isCancelled())
                return std::unexpected(KivDropActionError::cancelled());
        }
        return writeOutput(u);
    }));
    // The title is set on the test's side and the count in the work, and neither tells of the
    // other, so both are waited for.
    ASSERT_TRUE(pump([&] { return titles.contains(QStringLiteral("Reducing size… · 3/5")) && started == 3; }));
    // The stop must come before the gate opens, or the third input could finish as a normal
    // result.
    shelf->cancelJob();
    third.open();
    ASSERT_TRUE(finished(shelf));
    // The last two inputs are not started after the stop.
    EXPECT_EQ(started, 3);
    EXPECT_EQ(shelf->message(), QStringLiteral("Stopped after 2 results."));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"failure", "Stopped", "Stopped after 2 of 5."}));
    EXPECT_TRUE(toastHas(QStringLiteral("Undo")));
    const auto r = receiptSince(before);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, KivDropReceipt::Outcome::partial);
    // The receipt lists the five inputs that were asked for, though it has just two results.
    EXPECT_EQ(r->inputs, inputs);
    EXPECT_EQ(r->outputs, (QList<QUrl>{url(outputFor(inputs[0])), url(outputFor(inputs[1]))}));
}

TEST_F(KivDropJobTest, aTextResultIsCopiedAndPutOnTheShelf)
{
    run(request({inputs[0]}, [](const QUrl&, const KivDropProgress&, const CancelToken&) -> KivDropResult {
        return KivDropItem::Text{QStringLiteral("Recognised words")};
    }));
    ASSERT_TRUE(finished(shelf));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Recognised words"));
    EXPECT_EQ(shelf->items().last().content, (KivDropItem::Content{KivDropItem::Text{QStringLiteral("Recognised words")}}));
    EXPECT_EQ(shelf->message(), QStringLiteral("Text copied and added to the shelf."));
    EXPECT_EQ(toast().lastShown()->detail, QStringLiteral("Made a.jpg smaller. The text is copied, and it's on your shelf too."));
    // A text has no file behind it that could be shown.
    EXPECT_FALSE(toastHas(QStringLiteral("Show in Finder")));
}

TEST_F(KivDropJobTest, closingTheShelfStopsItsJob)
{
    Gate go;
    run(request({inputs[0]}, [&](const QUrl& u, const KivDropProgress&, const CancelToken&) {
        go.wait();
        return writeOutput(u);
    }));
    queue->runPending();
    bool ended = false;
    // Connected while the shelf is still open. The task outlives the close, so the test waits for
    // its own signal and not for the shelf.
    QObject::connect(shelf->jobTask(), &KivDropJobTask::ended, [&] { ended = true; });
    shelf->close(false, false);
    go.open();
    ASSERT_TRUE(pump([&] { return ended; }));
    // A result that arrives after the close is deleted, just as after a stop by hand.
    EXPECT_FALSE(QFileInfo::exists(outputFor(inputs[0])));
    EXPECT_EQ(*toast().lastShown(), (KivDropActionToast::Shown{"failure", "Stopped", "Reducing size was cancelled."}));
}

TEST_F(KivDropJobTest, undoTakesAwayWhatTheJobMadeAndLeavesTheOriginals)
{
    run(request(inputs.mid(0, 2), [](const QUrl& u, const KivDropProgress&, const CancelToken&) { return writeOutput(u); }));
    ASSERT_TRUE(finished(shelf));
    ASSERT_EQ(shelf->items().size(), 7);
    const QUuid receipt = *newestReceipt();
    // The second result was changed since: it goes to the Trash, not away for good.
    {
        // The longer file no longer matches what the job wrote, which is how undo can tell that it
        // was edited.
        QFile f(outputFor(inputs[1]));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(" and edited");
    }
    ASSERT_TRUE(toast().hasUndoAction());
    toast().performUndo();
    queue->runPending();

    EXPECT_FALSE(QFileInfo::exists(outputFor(inputs[0])));
    EXPECT_FALSE(QFileInfo::exists(outputFor(inputs[1])));
    // The untouched first result was deleted outright, so it doesn't appear in this list.
    EXPECT_EQ(files->trashed, QStringList{outputFor(inputs[1])});
    EXPECT_TRUE(QFileInfo::exists(inputs[0].toLocalFile()));
    EXPECT_EQ(shelf->items().size(), 5);
    EXPECT_EQ(shelf->message(), QStringLiteral("Removed the 2 new files."));
    // Undo changes the outcome of the job's own receipt and adds no second one.
    EXPECT_EQ(KivDropReceiptStore::shared().receipts().first().id, receipt);
    EXPECT_EQ(KivDropReceiptStore::shared().receipts().first().outcome, KivDropReceipt::Outcome::undone);
}

TEST_F(KivDropJobTest, receiptsAndToastsFollowTheirSwitches)
{
    // The Receipt button opens the More menu on its receipts page.
    run(request({inputs[0]}, [](const QUrl& u, const KivDropProgress&, const CancelToken&) { return writeOutput(u); }));
    ASSERT_TRUE(finished(shelf));
    // An empty function stands for "no receipt to open", which is what the shelf returns below
    // once receipts are off.
    auto opener = shelf->receiptOpener();
    ASSERT_TRUE(opener);
    opener();
    EXPECT_TRUE(shelf->isMoreMenuOpen());
    EXPECT_EQ(shelf->menuStartPage(), QStringLiteral("receipts"));

    // Receipts off: none is kept and no toast offers one.
    defaults().set(QString::fromLatin1(KivDropReceiptStore::enabledKey), false);
    EXPECT_FALSE(shelf->receiptOpener());
    run(request({inputs[1]}, [](const QUrl& u, const KivDropProgress&, const CancelToken&) { return writeOutput(u); }));
    ASSERT_TRUE(finished(shelf));
    EXPECT_FALSE(receiptSince(before));
    EXPECT_FALSE(toastHas(QStringLiteral("Receipt")));
    EXPECT_EQ(toast().lastShown()->kind, QStringLiteral("success"));

    // Shelf toasts off: the job runs without any toast, the flash line still shows.
    defaults().set(QString::fromLatin1(KivDropReceiptStore::enabledKey), true);
    defaults().set(QString::fromLatin1(KivToastKind::shelvesSwitchKey), false);
    int shown = 0;
    // Counts toasts by the signal that goes with them, because lastShown() still holds the toast
    // of the job before.
    QObject::connect(&toast(), &KivDropActionToast::hapticPlayed, [&] { ++shown; });
    run(request({inputs[2]}, [](const QUrl& u, const KivDropProgress&, const CancelToken&) { return writeOutput(u); }));
    EXPECT_FALSE(toast().isShowingProgress());
    ASSERT_TRUE(finished(shelf));
    EXPECT_EQ(shelf->message(), QStringLiteral("Done. The new file is on this shelf."));
    EXPECT_EQ(shown, 0);
    // The two switches are independent: without toasts the receipt is still written.
    EXPECT_TRUE(receiptSince(before));
}

TEST_F(KivDropJobTest, whatOneRunOverAllInputsLeftOutMakesItPartialAndIsNamed)
{
    // The per-file work stays empty, since combinedWork takes its place and runs once for the
    // whole job.
    KivDropJobRequest r = request({inputs[0]}, {});
    r.combinedWork = [this](const KivDropProgress&, const CancelToken&) -> KivDropCombinedResult {
        auto made = writeOutput(inputs[0]);
        // The error is wrapped anew because the combined result is a different type from the
        // result of a single file.
        if (!made)
            return std::unexpected(made.error());
        // Besides the file it made, the run names the inputs it couldn't use, here b.jpg and
        // d.jpg. That makes a successful run partial.
        return KivDropCombined{*made, {inputs[1], inputs[3]}};
    };
    r.leftOutReason = QStringLiteral("This PDF has no page that could be added.");
    // Stands in for the name of the one listed input, which would otherwise show as "a.jpg".
    r.story.subject = QStringLiteral("3 photos");
    run(std::move(r));
    // The run is reported under its first input, but named for all of them.
    EXPECT_EQ(toast().progressModel().detail(), QStringLiteral("3 photos"));
    ASSERT_TRUE(finished(shelf));
    EXPECT_EQ(shelf->items().size(), 6) << "the one result is on the shelf";
    const auto receipt = receiptSince(before);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->outcome, KivDropReceipt::Outcome::partial);
    ASSERT_TRUE(toast().lastShown());
    // Two files were left out, but the toast names the first of them with the reason.
    EXPECT_EQ(toast().lastShown()->detail, QStringLiteral("b.jpg: This PDF has no page that could be added."));
}
