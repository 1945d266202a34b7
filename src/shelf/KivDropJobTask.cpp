/*
 * Runs a job over its inputs one at a time, with the blocking work on a worker thread and the
 * shelf, toasts and tallies handled on the main queue. next() starts a worker, whose last act is
 * to post its result to finishedInput(), which books it, moves the index on and calls next() again
 * until end() reports. Combined work passes through finishedCombined() first. Because one input is
 * in flight at a time, the index and the tallies need no lock. The work gets a copy of the cancel
 * token, and a stop shows up either in next() or when a result comes back.
 */
#include "shelf/KivDropJobTask.h"

#include "platform/FileManager.h"
#include "platform/MainQueue.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShakeLog.h"
#include "shelf/KivDropShelf.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivToastKind.h"
#include "workflows/KivDropReceiptStore.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace quavelin {

namespace {

const QString ellipsis = QStringLiteral("…");

QString plural(int n, const QString& one, const QString& many) { return n == 1 ? one : many; }

// Notes what identifies a file right now, so removeMade() can later tell whether it is still the
// same and unchanged. lstat looks at a link itself, not at its target; a path that can't be looked
// up gives no record.
std::optional<KivDropJobTask::Made> madeRecord(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    KivDropJobTask::Made m;
    m.path = path;
    m.folder = S_ISDIR(st.st_mode);
    m.device = st.st_dev;
    m.inode = st.st_ino;
    m.size = st.st_size;
    m.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return m;
}

void removeResult(const QString& path)
{
    // isDir() follows links, so a link to a folder needs the second test; without it the folder it
    // points at would be emptied.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The latest fraction of one input, handed to the main queue at most once
// at a time, however often the work reports.
struct ProgressRelay {
    std::atomic<double> latest{0};
    std::atomic_bool pending{false};
};

} // namespace

KivDropJobTask::KivDropJobTask(KivDropShelf* shelf, KivDropJobRequest request) : m_shelf(shelf), m_request(std::move(request))
{
    // A job still running at quit stops first: its work must not outlive the
    // services it uses, which go when the application ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Cancelling first keeps the join short; the other way round, quitting would wait for
            // the whole work. A thread that was never started isn't joinable, and joining it would
            // throw.
            m_cancel.cancel();
            if (m_worker.joinable())
                m_worker.join();
        });
}

KivDropJobTask::~KivDropJobTask() = default;

void KivDropJobTask::start()
{
    MainQueue::shared().post(this, [this] { next(); });
}

// This only sets the token: the work stops when it next looks at it, and next() or finishedInput()
// then ends the job.
void KivDropJobTask::cancel() { m_cancel.cancel(); }

// Maps one input's fraction onto the whole job. With 4 inputs, index 1 starts at 0.25 and spans
// 0.25, so a fraction of 0.5 shows as 0.375. next() rules out an empty list before it calls this,
// so n isn't zero. The returned function is called on the worker and holds copies, not the task.
KivDropProgress KivDropJobTask::progressFor(qsizetype index) const
{
    const double n = double(m_request.inputs.size());
    const double base = double(index) / n;
    const double span = 1.0 / n;
    auto relay = std::make_shared<ProgressRelay>();
    const QPointer<KivDropShelf> shelf = m_shelf;
    return [relay, shelf, base, span](double fraction) {
        relay->latest = fraction;
        // An update already waiting will read the value stored just above, so another post would
        // only crowd the queue.
        if (relay->pending.exchange(true))
            return;
        MainQueue::shared().post([relay, shelf, base, span] {
            // Cleared before the fraction is read: a report that lands in between posts once more,
            // while clearing afterwards could lose the last one.
            relay->pending = false;
            const double p = base + relay->latest.load() * span;
            if (shelf && shelf->job()) {
                KivDropJob job = *shelf->job();
                job.progress = p;
                shelf->setJob(job);
            }
            KivDropActionToast& toast = KivDropActionToast::shared();
            if (toast.isShowingProgress())
                toast.progressModel().setFraction(p);
        });
    };
}

void KivDropJobTask::next()
{
    const qsizetype n = m_request.inputs.size();
    // Tested ahead of the cancel check, so a cancel that comes after the last result was booked
    // leaves a finished job finished instead of calling it stopped.
    if (m_index >= n) {
        end();
        return;
    }
    if (m_cancel.isCancelled()) {
        m_stopped = true;
        end();
        return;
    }
    // A lone input needs no counter. The title is rebuilt from the request each time, so the
    // second of five reads "Reducing size… · 2/5" and counters don't pile up.
    if (m_shelf && m_shelf->job() && n != 1) {
        KivDropJob job = *m_shelf->job();
        job.title = m_request.title + QStringLiteral(" · ") + QString::number(m_index + 1) + QLatin1Char('/') + QString::number(n);
        m_shelf->setJob(job);
    }
    // The worker gets copies of what it needs, since the task's members belong to the main thread.
    // The QPointer is tested only back on the main queue, where the task is also deleted.
    const QUrl input = m_request.inputs[m_index];
    const KivDropProgress progress = progressFor(m_index);
    const KivDropJobWork work = m_request.work;
    const CancelToken cancel = m_cancel;
    const QPointer<KivDropJobTask> self(this);
    // This run counts as one input, so the list must hold one entry: with two, the combined work
    // would run twice.
    if (const KivDropCombinedWork combined = m_request.combinedWork) {
        m_worker = std::jthread([self, combined, progress, cancel] {
            KivDropCombinedResult result = combined(progress, cancel);
            MainQueue::shared().post([self, result = std::move(result)] {
                if (self)
                    self->finishedCombined(result);
            });
        });
        return;
    }
    // Assigning over the old jthread joins it. That thread has already posted its result, the last
    // thing it does, so the wait is short. A request without work gives an ordinary failure, as
    // calling an empty std::function would throw on the worker and end the program.
    m_worker = std::jthread([self, work, input, progress, cancel] {
        KivDropResult result = work ? work(input, progress, cancel)
                                    : KivDropResult(std::unexpected(KivDropActionError::failed(QStringLiteral("Unsupported action."))));
        MainQueue::shared().post([self, result = std::move(result)] {
            if (self)
                self->finishedInput(result);
        });
    });
}

void KivDropJobTask::finishedCombined(const KivDropCombinedResult& result)
{
    if (!result) {
        finishedInput(std::unexpected(result.error()));
        return;
    }
    // What was left out makes the job partial, and each one is named.
    if (!m_cancel.isCancelled())
        for (const QUrl& left : result->leftOut)
            m_failures << QFileInfo(left.toLocalFile()).fileName() + QStringLiteral(": ") + m_request.leftOutReason;
    // Called last, since it may run on into end(), which reads the failures gathered above.
    finishedInput(result->content);
}

void KivDropJobTask::finishedInput(const KivDropResult& result)
{
    const QUrl input = m_request.inputs[m_index];
    if (result) {
        const auto* file = std::get_if<KivDropItem::File>(&*result);
        if (m_cancel.isCancelled()) {
            // Made after the stop: it goes again, and is not counted.
            if (file)
                removeResult(file->url.toLocalFile());
            m_stopped = true;
            end();
            return;
        }
        if (const auto* text = std::get_if<KivDropItem::Text>(&*result))
            QGuiApplication::clipboard()->setText(text->text);
        if (m_shelf) {
            // Only growth of the list proves that an item was added, and the last one is then
            // taken as the new one. If add() leaves the list as it was, no id is noted, so undo
            // doesn't take away an item that was there before.
            const qsizetype before = m_shelf->items().size();
            m_shelf->add(*result);
            if (m_shelf->items().size() > before)
                m_addedItems << m_shelf->items().last().id;
        }
        // m_outputs feeds the report and the receipt, m_made the undo; a file that can't be looked
        // up is reported, but undo won't delete it.
        if (file) {
            m_lastOutput = file->url;
            m_outputs << file->url;
            if (auto made = madeRecord(file->url.toLocalFile()))
                m_made << *made;
        } else {
            m_textMark = true;
        }
        ++m_done;
    } else if (result.error().isCancelled()) {
        m_stopped = true;
        end();
        return;
    } else {
        const QString description = result.error().localizedDescription();
        const QFileInfo info(input.toLocalFile());
        m_failures << info.fileName() + QStringLiteral(": ") + description;
        KivDropShakeLog::write(QStringLiteral("action failed: ") + m_request.title + QStringLiteral(" on .") + info.suffix()
                               + QStringLiteral(" in ") + QFileInfo(info.absolutePath()).fileName() + QStringLiteral(": ") + description
                               + QStringLiteral(" [KivDropActionError ") + QString::number(int(result.error().kind()))
                               + QStringLiteral("] readable=") + (info.isReadable() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    ++m_index;
    next();
}

QString KivDropJobTask::successDetail(const QString& doneSentence, const QString& sizes, const QList<QUrl>& outputs, bool text)
{
    QString where;
    if (text)
        where = QStringLiteral("The text is copied, and it's on your shelf too.");
    else if (outputs.size() == 1)
        where = QFileInfo(outputs.first().toLocalFile()).fileName() + QStringLiteral(" is now on your shelf.");
    else
        where = QStringLiteral("The ") + QString::number(outputs.size()) + QStringLiteral(" new files are now on your shelf.");
    // The size part is empty or brings its own leading comma, so it fits between the sentence and
    // its full stop either way.
    return doneSentence + sizes + QStringLiteral(". ") + where;
}

void KivDropJobTask::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_shelf)
        m_shelf->jobDidEnd(this);

    const int n = int(m_request.inputs.size());
    const int done = m_done;
    const int f = int(m_failures.size());
    const QString first = m_failures.value(0);
    QString t = m_request.title;
    // The running title loses its ellipsis for use inside a sentence: "Reducing size…" gives
    // "Reducing size was cancelled."
    t.remove(ellipsis);
    const KivDropJobStory& story = m_request.story;
    const QString subject = m_request.subject();
    const QString doneSentence = story.did(subject);
    // Made ahead of the receipt so that the toast's undo can mark the same one as undone.
    const QUuid receiptID = QUuid::createUuid();

    KivToastResult toast;
    toast.near = m_shelf ? static_cast<QWidget*>(m_shelf->window()) : nullptr;
    toast.kind = KivToastKind::shelves;
    toast.duration = resultToastSeconds;
    std::optional<QString> flash;
    double flashSeconds = 4.5;
    bool showToast = true;
    const std::function<void()> receipt = m_shelf ? m_shelf->receiptOpener() : std::function<void()>{};
    // What a job kept can be taken away again from its toast.
    const bool undoable = done > 0 && (!m_made.isEmpty() || !m_addedItems.isEmpty());

    // A stop outranks failures, and failures outrank success. Stopped with two of five done, the
    // toast reads "Stopped after 2 of 5." even if another input had failed before.
    if (m_stopped) {
        flashSeconds = 4.0;
        toast.success = false;
        toast.title = QStringLiteral("Stopped");
        if (done == 0) {
            flash = QStringLiteral("Action cancelled.");
            toast.detail = t + QStringLiteral(" was cancelled.");
        } else {
            flash = QStringLiteral("Stopped after ") + QString::number(done) + plural(done, QStringLiteral(" result."), QStringLiteral(" results."));
            toast.detail = QStringLiteral("Stopped after ") + QString::number(done) + QStringLiteral(" of ") + QString::number(n) + QLatin1Char('.');
        }
    } else if (f >= 1) {
        flashSeconds = 7.0;
        flash = QString::number(done) + QStringLiteral(" completed · ") + QString::number(f) + QStringLiteral(" failed. ") + first;
        toast.success = false;
        toast.title = done == 0 ? t + QStringLiteral(" didn't work")
                                : QString::number(done) + QStringLiteral(" of ") + QString::number(n) + QStringLiteral(" finished");
        toast.detail = first;
        toast.receipt = receipt;
    } else if (done == 0) {
        // Nothing done, failed or stopped means there were no inputs: no toast, flash or receipt,
        // but a progress toast still has to be ended below.
        showToast = false;
    } else {
        if (m_textMark)
            flash = QStringLiteral("Text copied and added to the shelf.");
        else if (done == 1)
            flash = QStringLiteral("Done. The new file is on this shelf.");
        else
            flash = QStringLiteral("Done. ") + QString::number(done) + QStringLiteral(" new files are on this shelf.");
        QString sizes;
        if (story.sizes) {
            // Every input gave a result here, so the sums cover the whole job. A sum of zero may
            // mean a file that couldn't be looked up, so the size part is then left out.
            qint64 before = 0, after = 0;
            for (const QUrl& u : m_request.inputs)
                before += KivDropJobStory::byteSize(u);
            for (const QUrl& u : m_outputs)
                after += KivDropJobStory::byteSize(u);
            if (before > 0 && after > 0)
                sizes = QStringLiteral(", from ") + KivDropJobStory::formatBytes(before) + QStringLiteral(" to ")
                    + KivDropJobStory::formatBytes(after);
        }
        toast.success = true;
        toast.title = story.heading();
        toast.detail = successDetail(doneSentence, sizes, m_outputs, m_textMark);
        toast.receipt = receipt;
        if (!m_textMark && m_lastOutput)
            toast.reveal = *m_lastOutput;
    }
    if (undoable && showToast) {
        toast.undo = undoAction(receiptID);
        toast.undoTitle = QStringLiteral("Undo");
        toast.undoIcon = QStringLiteral("arrow.uturn.backward");
        toast.undoHelp = QStringLiteral("Remove what this made: the new files and their shelf items. Your originals stay.");
    }

    if (flash && m_shelf)
        m_shelf->flash(*flash, flashSeconds);
    KivDropActionToast& presenter = KivDropActionToast::shared();
    if (showToast && KivToastKind::allows(KivToastKind::shelves))
        presenter.show(toast);
    else
        presenter.endProgress();

    // A receipt needs at least one result or failure, so a job stopped before its first gets none.
    // Three results and two failures read "Size reduced: 3 of 5" and count as partial; failures
    // alone count as failed.
    if (done > 0 || f > 0) {
        KivDropReceipt r;
        r.id = receiptID;
        r.at = QDateTime::currentDateTimeUtc();
        r.title = f >= 1 ? story.heading() + QStringLiteral(": ") + QString::number(done) + QStringLiteral(" of ") + QString::number(n)
                         : story.heading();
        r.detail = f >= 1 ? QString::number(done) + QStringLiteral(" finished, ") + QString::number(f) + QStringLiteral(" didn't: ") + first
                          : doneSentence + QStringLiteral(". ")
                + (done == 1 ? QStringLiteral("The result") : QStringLiteral("The ") + QString::number(done) + QStringLiteral(" results"))
                + QStringLiteral(" went to the shelf.");
        // A stopped job that kept results did only part of what was asked.
        if (f == 0)
            r.outcome = m_stopped ? KivDropReceipt::Outcome::partial : KivDropReceipt::Outcome::completed;
        else
            r.outcome = done >= 1 ? KivDropReceipt::Outcome::partial : KivDropReceipt::Outcome::failed;
        r.inputs = m_request.inputs;
        r.outputs = m_outputs;
        KivDropReceiptStore::shared().record(r);
    }
    // Listeners can still use the task during ended(); deleteLater() frees it only once control is
    // back in the event loop.
    emit ended();
    deleteLater();
}

QStringList KivDropJobTask::removeMade(const QList<Made>& made)
{
    QStringList stayed;
    for (const Made& m : made) {
        const auto now = madeRecord(m.path);
        if (!now)
            continue; // already gone
        // A folder goes to the Trash regardless, as its own size and time don't show changes
        // deeper inside. For a file, device and inode catch a replacement under the same name,
        // while size and time catch an edit in place.
        const bool untouched = !m.folder && !now->folder && now->device == m.device && now->inode == m.inode && now->size == m.size
            && now->modified == m.modified;
        bool removed = false;
        if (untouched)
            removed = ::unlink(QFile::encodeName(m.path).constData()) == 0;
        else
            removed = FileManager::shared().moveToTrash(m.path);
        if (!removed)
            stayed << m.path;
    }
    return stayed;
}

// Holds copies and no task pointer, because the toast can call it after the task has deleted
// itself. The files go and the receipt is marked even when the shelf has closed.
std::function<void()> KivDropJobTask::undoAction(const QUuid& receiptID) const
{
    const QPointer<KivDropShelf> shelf = m_shelf;
    const QList<Made> made = m_made;
    const QList<QUuid> items = m_addedItems;
    return [shelf, made, items, receiptID] {
        const QStringList stayed = removeMade(made);
        KivDropReceiptStore::shared().markUndone(receiptID);
        if (!shelf)
            return;
        QSet<QUuid> ids(items.begin(), items.end());
        // An item whose file could not be removed stays with it.
        for (const KivDropItem& i : shelf->items())
            if (auto u = i.fileURL(); u && stayed.contains(kivDropFilePath(*u)))
                ids.remove(i.id);
        shelf->remove(ids, false);
        const int total = int(made.size());
        // With three files and one that stayed, this reads "Removed 2 of 3 new files." and names
        // that one. Files already gone count as removed. The name is filled in last, since a "%1"
        // inside it would be taken for a placeholder by a later arg().
        QString line;
        if (total == 0)
            line = QStringLiteral("Taken off the shelf again.");
        else if (stayed.isEmpty())
            line = total == 1 ? QStringLiteral("Removed the new file.") : QStringLiteral("Removed the %1 new files.").arg(total);
        else
            line = QStringLiteral("Removed %1 of %2 new files. %3 couldn't be removed.")
                       .arg(total - stayed.size())
                       .arg(total)
                       .arg(QFileInfo(stayed.first()).fileName());
        shelf->flash(line);
    };
}

} // namespace quavelin
