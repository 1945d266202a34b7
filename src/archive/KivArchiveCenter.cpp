/*
 * Turns requests to pack or unpack files into queued jobs, runs a limited number at once and
 * reports how each one ended. A request becomes a display row, a work closure and a summary
 * closure; enqueue stores them under one id, and startNext starts waiting work while slots are
 * free. The engine's answer passes through finish or fail, which settle the row, and then
 * jobEnded, which frees the slot and starts the next job. No lock guards the lists these steps
 * share, so progress reports and background results come back through MainQueue. File-manager URLs
 * and service calls end in the same entry points, after a token check or a settings check.
 */
#include "archive/KivArchiveCenter.h"

#include "archive/KivArchivePasswords.h"
#include "archive/KivArchiveShelfBridge.h"
#include "archive/views/KivArchiveProgressCard.h"
#include "archive/views/KivDropArchiveDialog.h"
#include "platform/DefaultApplications.h"
#include "platform/Environment.h"
#include "platform/FileManager.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "shelf/KivDropShakeLog.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivHaptics.h"
#include "ui/KivToastKind.h"
#include "updates/QuavelinTelemetry.h"
#include "workflows/KivDropReceiptStore.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrlQuery>

#include <thread>

namespace quavelin {

namespace {

QString key(const char* k) { return QString::fromLatin1(k); }

// Drops URLs that are not local files and makes the rest absolute without resolving symlinks.
// Order and duplicates are kept, so the result can be shorter than the input, or empty; callers
// must check for that.
QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& u : urls)
        if (u.isLocalFile())
            out << QFileInfo(u.toLocalFile()).absoluteFilePath();
    return out;
}

QList<QUrl> fileUrls(const QStringList& paths)
{
    QList<QUrl> out;
    for (const QString& p : paths)
        out << QUrl::fromLocalFile(p);
    return out;
}

// Only the last extension goes: "photos.tar.gz" gives "photos.tar". A dot at index 0 does not
// count, so ".profile" stays whole instead of becoming an empty name.
QString withoutLastExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Toasts of the archive kind, behind the global and their own switch.
bool archiveToastsAllowed() { return KivToastKind::allows(KivToastKind::archive); }

// Runs blocking work off the main thread and hands its value back there.
template <class T>
void inBackground(std::function<T()> work, std::function<void(T)> then)
{
    // The thread is detached and nobody joins it, so both closures must own what they use; a
    // reference to a caller's local would dangle. An exception that escapes the work would end the
    // process.
    std::thread([work = std::move(work), then = std::move(then)]() mutable {
        T value = work();
        MainQueue::shared().post([then = std::move(then), value = std::move(value)] { then(value); });
    }).detach();
}

// Gathers the differences of all bytes instead of stopping at the first one, so the time taken
// does not tell how many leading bytes matched. The size check comes first and keeps b[i] within
// range.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

const QString notAllowedLog = QStringLiteral("KivArchive: ignored a Finder request without the right secret");

} // namespace

// ---- Engine and surroundings

KivArchiveCenter::Engine KivArchiveCenter::Engine::live()
{
    // Packing and unpacking go straight to KivArchiver, which takes the callbacks itself. The
    // other three members wrap calls that return their value directly, so they run through
    // inBackground to keep the main thread free.
    Engine e;
    e.make = [](const QStringList& items, const KivArchiveOptions& o, KivArchiver::Progress p, KivArchiver::Done<QString> d) {
        return KivArchiver::make(items, o, std::move(p), std::move(d));
    };
    e.extract = [](const QString& a, const std::optional<QString>& pw, const KivArchiveExtractOptions& o, KivArchiver::Done<QString> d) {
        return KivArchiver::extract(a, pw, o, std::move(d));
    };
    e.lockedAmong = [](const QStringList& archives, std::function<void(QStringList)> then) {
        inBackground<QStringList>(
            [archives] {
                // Keeps the order of the input, so the first locked archive is also the first one
                // the user chose; extract() names that one when it asks for a password.
                QStringList locked;
                for (const QString& a : archives)
                    if (KivArchiver::needsPassword(a))
                        locked << a;
                return locked;
            },
            std::move(then));
    };
    // Any error of the test counts as "does not open", not just a wrong password, so a damaged
    // archive also leads to the password question.
    e.passwordOpens = [](const QString& archive, const QString& password, std::function<void(bool)> then) {
        inBackground<bool>([archive, password] { return KivArchiver::test(archive, password, {}).has_value(); }, std::move(then));
    };
    e.list = [](const QString& archive, std::function<void(KivArchiveResult<QList<KivArchiver::Listing>>)> then) {
        inBackground<KivArchiveResult<QList<KivArchiver::Listing>>>([archive] { return KivArchiver::list(archive); }, std::move(then));
    };
    return e;
}

KivArchiveCenter::Surroundings KivArchiveCenter::Surroundings::live()
{
    Surroundings s;
    // exec() runs its own event loop until the dialog closes, so other events, finished jobs among
    // them, can be handled before this returns. Cancelling gives no value, which extract() takes
    // as a wish to stop.
    s.chooseFolder = []() -> std::optional<QString> {
        QFileDialog dialog;
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Extract Here"));
        dialog.setWindowTitle(QStringLiteral("Choose where to put what's inside."));
        dialog.setDirectory(Paths::home());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    };
    s.askPassword = [](const QString& archive, int count, std::function<void(const QString&)> onOpen) {
        KivDropArchiveDialog::shared().askPassword(archive, count, std::move(onOpen));
    };
    s.showArchiveDialog = [](const QStringList& files, bool startLocked) {
        KivDropArchiveDialog::shared().presentArchiveDialog(files, startLocked);
    };
    s.showMainPanel = [] {};
    s.showToast = [](const KivToastResult& t) { KivDropActionToast::shared().show(t); };
    s.endProgressToast = [] { KivDropActionToast::shared().endProgress(); };
    s.recordReceipt = [](const KivDropReceipt& r) { KivDropReceiptStore::shared().record(r); };
    return s;
}

KivArchiveCenter& KivArchiveCenter::shared()
{
    // Held by pointer, so no destructor runs during static destruction at exit. The progress card
    // receives the pointer directly because a call to shared() from inside this initialiser would
    // re-enter it.
    static KivArchiveCenter* instance = [] {
        auto* c = new KivArchiveCenter();
        KivArchiveProgressCard::shared().attach(c);
        return c;
    }();
    return *instance;
}

KivArchiveCenter::KivArchiveCenter(Engine engine, Surroundings surroundings, QObject* parent)
    : QObject(parent), m_engine(std::move(engine)), m_surroundings(std::move(surroundings))
{
    // The locale step changes the process's locale: better here than beside other threads.
    KivArchiver::localeReady();
}

// ---- The job list

std::optional<KivArchiveCenter::Job> KivArchiveCenter::job(const QUuid& id) const
{
    // Hands out a copy, so finish() and fail() can go on reading the title and kind of a row after
    // updateJob has changed the list's own.
    for (const Job& j : m_jobs)
        if (j.id == id)
            return j;
    return std::nullopt;
}

// Counts rows by state rather than entries of m_tasks, because a task is stored there only after
// its work call has returned.
int KivArchiveCenter::running() const
{
    return int(std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.state.kind == State::Kind::running; }));
}

// Read again at each use, so a changed setting counts the next time startNext runs. Without a
// setting the limit is 2; a stored 0 becomes 1 and a stored 9 becomes 4.
int KivArchiveCenter::maxJobs()
{
    const qint64 stored = UserDefaults::standard().integerValue(key(KivArchivePreference::maxJobsKey)).value_or(2);
    return int(std::clamp<qint64>(stored, 1, 4));
}

// Applies the change to the row in place and signals once; an unknown id changes nothing and sends
// no signal. The return straight after the signal matters, since a listener may alter the list and
// the loop must not go on over it. The change itself must not add or remove rows.
void KivArchiveCenter::updateJob(const QUuid& id, const std::function<void(Job&)>& change)
{
    for (Job& j : m_jobs) {
        if (j.id == id) {
            change(j);
            emit jobsChanged();
            return;
        }
    }
}

// With eachSeparately, three files make three jobs that succeed, fail or get cancelled on their
// own; otherwise all the files go into one job. A single file takes the second path either way and
// keeps the name given in the options.
void KivArchiveCenter::compress(const QList<QUrl>& items, const KivArchiveOptions& options)
{
    const QStringList paths = localPaths(items);
    QList<QStringList> groups;
    if (options.eachSeparately && paths.size() > 1)
        for (const QString& p : paths)
            groups << QStringList{p};
    else
        groups << paths;

    for (const QStringList& group : std::as_const(groups)) {
        // Every group works on its own copy of the options. With several groups the shared name
        // would be the same for each archive, so each takes that of its file: "a.txt" and "b.txt"
        // become "a" and "b".
        KivArchiveOptions copy = options;
        if (groups.size() > 1)
            copy.name = withoutLastExtension(QFileInfo(group.first()).fileName());
        Job row;
        row.id = QUuid::createUuid();
        row.making = true;
        row.title = QStringLiteral("Making ") + KivArchiveFormats::title(copy.format);
        row.detail = KivArchiveShelfBridge::files(group, QStringLiteral("files"));
        row.started = QDateTime::currentDateTime();

        // Holds a copy of the engine function and of the inputs, so it does not depend on this
        // object while it waits. Originals move to the Trash only after the maker reports success
        // and before done is called; a failed or cancelled job leaves them where they were.
        Work work = [make = m_engine.make, group, copy](KivArchiver::Progress progress, KivArchiver::Done<QString> done) {
            return make(group, copy, std::move(progress), [group, copy, done = std::move(done)](KivArchiveResult<QString> r) {
                if (r && copy.trashOriginals)
                    for (const QString& p : group)
                        FileManager::shared().moveToTrash(p);
                done(r);
            });
        };
        Summary summary = [group, copy](const QString& result) {
            QString s = QStringLiteral("Packed ") + KivArchiveShelfBridge::files(group, QStringLiteral("files")) + QStringLiteral(" into ")
                + QFileInfo(result).fileName() + QStringLiteral(" (") + copy.summary() + QLatin1Char(')');
            if (copy.trashOriginals)
                s += QStringLiteral(". The originals went to the Trash");
            return s + QLatin1Char('.');
        };
        enqueue(row, std::move(work), std::move(summary));
    }
}

void KivArchiveCenter::extractJob(const QString& archive, const std::optional<QString>& password,
                                  const KivArchiveExtractOptions& options)
{
    Job row;
    row.id = QUuid::createUuid();
    row.making = false;
    row.title = QStringLiteral("Extracting");
    row.detail = QFileInfo(archive).fileName();
    row.started = QDateTime::currentDateTime();
    // The progress callback is left unused, so an extraction's row stays at 0.0 from its start
    // until finish() sets it to 1.0.
    Work work = [extract = m_engine.extract, archive, password, options](KivArchiver::Progress, KivArchiver::Done<QString> done) {
        return extract(archive, password, options, std::move(done));
    };
    Summary summary = [archive, options](const QString& result) {
        QString s = QStringLiteral("Unpacked ") + QFileInfo(archive).fileName() + QStringLiteral(" into ") + QFileInfo(result).fileName();
        if (options.trashArchive)
            s += QStringLiteral(". The archive went to the Trash");
        return s + QLatin1Char('.');
    };
    enqueue(row, std::move(work), std::move(summary));
}

void KivArchiveCenter::enqueue(const Job& row, Work work, Summary summary)
{
    // The newest row is at the front, which is why trimming walks from the back. Counting the
    // index down means a removal does not shift rows still to be visited. If too few rows are
    // finished, the list stays longer than listCap.
    m_jobs.prepend(row);
    // Finished rows go first, oldest first; unfinished rows always stay.
    for (qsizetype i = m_jobs.size() - 1; m_jobs.size() > listCap && i >= 0; --i)
        if (m_jobs[i].isFinished())
            m_jobs.removeAt(i);
    // Must be stored before startNext below: a job that ends at once calls finish(), which looks
    // its summary up.
    m_summaries.insert(row.id, std::move(summary));

    const QUuid id = row.id;
    QPointer<KivArchiveCenter> self(this);
    // startNext passes an empty progress callback, and the real one is made here, where the id is
    // known. It posts to MainQueue, so the row is changed there whichever thread reports, and it
    // checks self on arrival because the object may be gone by then.
    Work wrapped = [self, id, work = std::move(work)](KivArchiver::Progress, KivArchiver::Done<QString> done) {
        KivArchiver::Progress progress = [self, id](double fraction) {
            MainQueue::shared().post([self, id, fraction] {
                if (self)
                    self->updateJob(id, [fraction](Job& j) { j.progress = fraction; });
            });
        };
        return work(std::move(progress), std::move(done));
    };
    m_pending.append({id, std::move(wrapped)});
    emit jobsChanged();
    startNext();
}

void KivArchiveCenter::startNext()
{
    // With a limit of 2, one job running and three waiting, one starts and two stay. If the limit
    // is lowered below the number running, those jobs carry on and new ones wait. An entry leaves
    // m_pending before its work is called, so a nested call from jobEnded cannot take it twice.
    while (running() < maxJobs() && !m_pending.isEmpty()) {
        auto [id, work] = m_pending.takeFirst();
        // The row must count as running before its work starts; otherwise running() would miss it
        // and the loop or a nested call could go over the limit.
        updateJob(id, [](Job& j) {
            j.state.kind = State::Kind::running;
            j.progress = 0.0;
        });
        QPointer<KivArchiveCenter> self(this);
        // The work may report its end before it returns its task. Storing the task after that
        // would leave an entry nobody removes, and waitForIdle would see the centre as busy until
        // its rounds run out. The flag is shared because the callback can outlive this loop pass.
        auto ended = std::make_shared<bool>(false);
        KivArchiveTask task = work({}, [self, id, ended](KivArchiveResult<QString> result) {
            *ended = true;
            if (!self)
                return;
            if (result)
                self->finish(id, *result);
            else
                self->fail(id, result.error());
            self->jobEnded(id);
        });
        if (!*ended)
            m_tasks.insert(id, task);
    }
}

// Runs after finish() or fail(), since finish() still needs the summary removed here. This is also
// the step that fills the freed slot; without it the waiting jobs would stay until the next
// enqueue.
void KivArchiveCenter::jobEnded(const QUuid& id)
{
    m_tasks.remove(id);
    m_summaries.remove(id);
    startNext();
    emit jobsChanged();
}

void KivArchiveCenter::toast(bool success, const QString& title, const QString& detail, const std::optional<QString>& reveal)
{
    // Even with archive toasts switched off, a progress toast that is showing has to be ended, or
    // it would stay up after its job. The haptic is skipped along with the toast.
    if (!archiveToastsAllowed()) {
        if (m_surroundings.endProgressToast)
            m_surroundings.endProgressToast();
        return;
    }
    KivHaptics::play(success ? KivHaptics::Level::click : KivHaptics::Level::bump);
    KivToastResult t;
    t.success = success;
    t.title = title;
    t.detail = detail;
    if (reveal)
        t.reveal = QUrl::fromLocalFile(*reveal);
    t.kind = KivToastKind::archive;
    t.duration = 3;
    if (m_surroundings.showToast)
        m_surroundings.showToast(t);
}

void KivArchiveCenter::finish(const QUuid& id, const QString& result)
{
    const auto row = job(id);
    if (!row)
        return;
    updateJob(id, [&](Job& j) {
        j.state.kind = State::Kind::done;
        j.result = result;
        j.progress = 1.0;
        j.finished = QDateTime::currentDateTime();
    });
    QuavelinTelemetry::shared().record(QStringLiteral("archive_completed"), QStringLiteral("kivarchive"), QStringLiteral("success"));
    // A missing entry yields an empty function, in which case the plain file name serves as the
    // text. The toast and the receipt share this wording.
    const auto summary = m_summaries.value(id);
    const QString detail = summary ? summary(result) : QFileInfo(result).fileName();
    const QString title = row->making ? QStringLiteral("Archive made") : QStringLiteral("Extracted");
    toast(true, title, detail, result);

    // Only completed jobs leave a receipt; fail() records none, for errors and cancellations
    // alike.
    KivDropReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.at = QDateTime::currentDateTimeUtc();
    receipt.title = title;
    receipt.detail = detail;
    receipt.outcome = KivDropReceipt::Outcome::completed;
    receipt.outputs = {QUrl::fromLocalFile(result)};
    if (m_surroundings.recordReceipt)
        m_surroundings.recordReceipt(receipt);

    // Only extractions open the file manager, and they do so unless the setting is off; a new
    // archive is offered through its toast instead.
    if (!row->making && KivArchivePreference::boolValue(KivArchivePreference::revealAfterKey, true) && !KivArchiveShelfBridge::testMode())
        Workspace::shared().reveal({QUrl::fromLocalFile(result)});
}

void KivArchiveCenter::fail(const QUuid& id, const KivArchiveError& error)
{
    const auto row = job(id);
    if (!row)
        return;
    // A cancellation is the user's own choice, so it gets its own state and wording and is not
    // recorded as a failure in telemetry.
    if (error.isCancelled()) {
        updateJob(id, [](Job& j) {
            j.state.kind = State::Kind::cancelled;
            j.finished = QDateTime::currentDateTime();
        });
        toast(false, QStringLiteral("Stopped"), row->title + QStringLiteral(" was cancelled. Nothing half made was kept."), std::nullopt);
        return;
    }
    updateJob(id, [&](Job& j) {
        j.state = State::failed(error.description());
        j.finished = QDateTime::currentDateTime();
    });
    QuavelinTelemetry::shared().record(QStringLiteral("archive_failed"), QStringLiteral("kivarchive"), QStringLiteral("failed"));
    toast(false, row->title + QStringLiteral(" didn't work"), error.description(), std::nullopt);
}

// A waiting job is taken out of the queue and marked cancelled at once, with no toast; it held no
// slot, so nothing new has to start. A running job is only asked to stop: its row changes when the
// engine reports the cancellation and fail() handles it. An id that is in neither list has no
// effect.
void KivArchiveCenter::cancel(const QUuid& id)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].first == id) {
            m_pending.removeAt(i);
            m_summaries.remove(id);
            updateJob(id, [](Job& j) {
                j.state.kind = State::Kind::cancelled;
                j.finished = QDateTime::currentDateTime();
            });
            return;
        }
    }
    if (auto it = m_tasks.find(id); it != m_tasks.end())
        it->cancel();
}

void KivArchiveCenter::clearFinished()
{
    // Unfinished rows have to stay, because running jobs find theirs by id to report progress and
    // their end.
    m_jobs.removeIf([](const Job& j) { return j.isFinished(); });
    emit jobsChanged();
}

void KivArchiveCenter::waitForIdle(std::function<void()> done) { waitRound(std::move(done), 0); }

void KivArchiveCenter::waitRound(std::function<void()> done, int round)
{
    // Looks again every 0.1 seconds for up to 600 rounds, about 60 seconds, then calls done even
    // if work remains, so done alone does not prove that the queue is empty. If the centre is
    // destroyed in the meantime, done is not called.
    if ((m_pending.isEmpty() && m_tasks.isEmpty()) || round >= 600) {
        done();
        return;
    }
    QPointer<KivArchiveCenter> self(this);
    MainQueue::shared().after(0.1, [self, done = std::move(done), round]() mutable {
        if (self)
            self->waitRound(std::move(done), round + 1);
    });
}

// ---- Requests

void KivArchiveCenter::compressQuickly(const QList<QUrl>& items, std::optional<KivArchiveFormat> format)
{
    const QStringList paths = localPaths(items);
    if (paths.isEmpty())
        return;
    // One item lends its name, so "notes.txt" gives "notes"; three items give "Archive of 3
    // items".
    const QString name = paths.size() == 1 ? withoutLastExtension(QFileInfo(paths.first()).fileName())
                                           : QStringLiteral("Archive of %1 items").arg(paths.size());
    KivArchiveOptions options = KivArchiveOptions::remembered(name);
    // A requested format that is unavailable is passed over without a message, and the remembered
    // one stays. The password step below must come after this, since it asks whether the final
    // format can take one.
    if (format && !KivArchiveFormats::unavailableReason(*format))
        options.format = *format;
    if (auto password = KivArchivePasswords::forNewArchives(); password && KivArchiveFormats::supportsPassword(options.format))
        options.password = *password;
    compress(fileUrls(paths), options);
}

// Queues nothing itself: it hands the paths to the dialog, and does nothing when there are no
// local files or no dialog is set.
void KivArchiveCenter::compressWithOptions(const QList<QUrl>& items, bool startLocked)
{
    const QStringList paths = localPaths(items);
    if (paths.isEmpty() || !m_surroundings.showArchiveDialog)
        return;
    m_surroundings.showArchiveDialog(paths, startLocked);
}

// Settles the folder first, then which archives are locked, then the password, and only then
// queues anything. If the password question goes unanswered, the unlocked archives of the same
// request are not extracted either.
void KivArchiveCenter::extract(const QList<QUrl>& archives)
{
    const QStringList paths = localPaths(archives);
    if (paths.isEmpty())
        return;
    std::optional<QString> asked;
    if (UserDefaults::standard().stringValue(key(KivArchiveExtractOptions::destinationKey)) == QStringLiteral("ask")) {
        asked = m_surroundings.chooseFolder ? m_surroundings.chooseFolder() : std::nullopt;
        if (!asked)
            return;
    }
    // Taken once, before the asynchronous steps, so all archives of this request share one
    // destination even if settings change while the password is being asked for.
    const KivArchiveExtractOptions options = KivArchiveExtractOptions::current(asked);
    QPointer<KivArchiveCenter> self(this);
    m_engine.lockedAmong(paths, [self, paths, options](QStringList locked) {
        if (!self)
            return;
        if (locked.isEmpty()) {
            self->queueExtractions(paths, {}, std::nullopt, options);
            return;
        }
        // Asks once for the whole request, naming the first locked archive and giving the number
        // of locked ones. What is typed goes to each of them without being tested here.
        auto ask = [self, paths, locked, options] {
            if (!self || !self->m_surroundings.askPassword)
                return;
            self->m_surroundings.askPassword(locked.first(), int(locked.size()), [self, paths, locked, options](const QString& typed) {
                if (self)
                    self->queueExtractions(paths, locked, typed, options);
            });
        };
        const auto stored = KivArchivePasswords::forOpening();
        if (!stored) {
            ask();
            return;
        }
        // The stored password is tried on the first locked archive only, and the answer decides
        // for all of them. If it does not open that one, the user is asked.
        self->m_engine.passwordOpens(locked.first(), *stored, [self, paths, locked, options, stored, ask](bool opens) {
            if (!self)
                return;
            if (opens)
                self->queueExtractions(paths, locked, stored, options);
            else
                ask();
        });
    });
}

void KivArchiveCenter::queueExtractions(const QStringList& archives, const QStringList& locked,
                                        const std::optional<QString>& password, const KivArchiveExtractOptions& options)
{
    // Each archive becomes its own job, so one failure does not stop the others. Unlocked archives
    // are queued without the password.
    for (const QString& a : archives)
        extractJob(a, locked.contains(a) ? password : std::nullopt, options);
}

void KivArchiveCenter::open(const QList<QUrl>& urls, bool fromFinder)
{
    QList<QUrl> archives;
    QList<QUrl> others;
    // A mixed selection is split and both parts are handled: files that cannot be opened as
    // archives go to the compress dialog, while the archives carry on below.
    for (const QUrl& u : urls)
        (KivArchiver::isOpenable(u.toLocalFile()) ? archives : others) << u;
    if (!others.isEmpty())
        compressWithOptions(others);
    if (archives.isEmpty())
        return;
    // Showing the contents applies only to files opened from the file manager, and only the first
    // archive is shown. Every other case extracts.
    const bool inside = UserDefaults::standard().stringValue(key(KivArchivePreference::openActionKey)) == QStringLiteral("inside");
    if (fromFinder && inside) {
        inspect(archives.first());
        requestPage();
        if (m_surroundings.showMainPanel)
            m_surroundings.showMainPanel();
        return;
    }
    extract(archives);
}

void KivArchiveCenter::inspect(const QUrl& archive)
{
    const QString path = QFileInfo(archive.toLocalFile()).absoluteFilePath();
    m_inspecting = path;
    m_inside.clear();
    m_insideMessage = QStringLiteral("Reading…");
    emit insideChanged();
    QPointer<KivArchiveCenter> self(this);
    m_engine.list(path, [self, path](KivArchiveResult<QList<KivArchiver::Listing>> listing) {
        // Listings arrive later and can overlap. If archive A is opened and then B, a late answer
        // for A no longer matches m_inspecting and is dropped instead of replacing B's contents.
        if (!self || self->m_inspecting != path)
            return;
        if (!listing) {
            self->m_insideMessage = listing.error().description();
        } else {
            self->m_inside = *listing;
            if (!listing->isEmpty()) {
                self->m_insideMessage.reset();
            } else {
                // For these extensions an empty listing does not prove that the archive is empty,
                // so the message says something else.
                static const QSet<QString> unlisted{QStringLiteral("dmg"), QStringLiteral("aar"), QStringLiteral("zst"),
                                                    QStringLiteral("lz4"), QStringLiteral("001")};
                self->m_insideMessage = unlisted.contains(QFileInfo(path).suffix().toLower())
                    ? QStringLiteral("This kind of archive shows its contents once it's opened.")
                    : QStringLiteral("This archive is empty.");
            }
        }
        emit self->insideChanged();
    });
}

void KivArchiveCenter::requestPage()
{
    // A growing number makes each request differ from the last, so asking for the page twice is
    // still seen as two requests.
    ++m_pageRequest;
    emit pageRequestChanged(m_pageRequest);
}

// The command is the URL's host, the secret is the first "t" item and each "p" item is one path.
// The secret is checked before anything else, so a request without it cannot even bring up the
// panel. True means a known command was passed on, even if "extract" then found no archive among
// the paths.
bool KivArchiveCenter::handleFinderRequest(const QUrl& url)
{
    auto refuse = [] {
        KivDropShakeLog::write(notAllowedLog);
        return false;
    };
    if (!url.isValid())
        return refuse();
    const auto token = finderToken();
    if (!token || token->isEmpty())
        return refuse();
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const auto t = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.first == QLatin1String("t"); });
    if (t == items.end() || t->second.isEmpty() || !sameSecret(t->second.toUtf8(), token->toUtf8()))
        return refuse();

    // With the feature off, the user is taken to its page rather than getting no response, but the
    // request still counts as not handled.
    if (!KivArchivePreference::boolValue(KivArchivePreference::enabledKey, true)) {
        requestPage();
        if (m_surroundings.showMainPanel)
            m_surroundings.showMainPanel();
        return false;
    }
    QList<QUrl> kept;
    for (const auto& [name, value] : items) {
        if (name != QLatin1String("p") || value.isEmpty() || !QDir::isAbsolutePath(value))
            continue;
        // Cleaning works on the text alone: "/a/b/../c" becomes "/a/c". exists() follows links, so
        // the separate symlink test is what keeps a link whose target is gone.
        const QString path = QDir::cleanPath(value);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            kept << QUrl::fromLocalFile(path);
    }
    if (kept.isEmpty())
        return false;

    const QString command = url.host();
    if (command == QLatin1String("compress")) {
        compressWithOptions(kept);
    } else if (command == QLatin1String("quick")) {
        compressQuickly(kept);
    } else if (command == QLatin1String("lock")) {
        compressWithOptions(kept, true);
    } else if (command == QLatin1String("extract")) {
        QList<QUrl> archives;
        for (const QUrl& u : kept)
            if (KivArchiver::isOpenable(u.toLocalFile()))
                archives << u;
        extract(archives);
    } else if (command == QLatin1String("inside")) {
        inspect(kept.first());
        requestPage();
        if (m_surroundings.showMainPanel)
            m_surroundings.showMainPanel();
    } else {
        return false;
    }
    return true;
}

// ---- The file-manager token

QString KivArchiveCenter::provisionFinderToken()
{
    const QString path = Paths::ensure(Paths::applicationSupport()) + QLatin1Char('/') + QLatin1String(finderTokenFile);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // An existing token is reused so that whoever has already read it can go on using it. Its file
    // is narrowed to the owner again if group or others had gained any right.
    if (auto existing = finderToken(); existing && !existing->isEmpty()) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (QFile::permissions(path) & others)
            QFile::setPermissions(path, ownerOnly);
        return *existing;
    }
    // The 32 bytes are filled as eight 32-bit numbers and become 64 hex characters, which need no
    // escaping in a URL.
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()), reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    const QByteArray token = bytes.toHex();
    // The file is the user's alone before the secret is in it.
    QSaveFile out(path);
    // commit() runs only if opening, setting the permissions and writing every byte all worked.
    // Without it QSaveFile leaves no half-written token under the final name.
    if (out.open(QIODevice::WriteOnly) && out.setPermissions(ownerOnly) && out.write(token) == token.size())
        out.commit();
    return QString::fromLatin1(token);
}

// Reads the file anew on each call and never creates it. Trimming allows for a trailing newline,
// and a missing, unreadable or blank file all give no value, so the caller refuses the request.
std::optional<QString> KivArchiveCenter::finderToken()
{
    QFile f(Paths::applicationSupport() + QLatin1Char('/') + QLatin1String(finderTokenFile));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString token = QString::fromUtf8(f.read(4096)).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

// ---- The default opener

QStringList KivArchiveCenter::defaultTypes()
{
    return {QStringLiteral("application/zip"),    QStringLiteral("application/x-7z-compressed"),
            QStringLiteral("application/vnd.rar"), QStringLiteral("application/x-tar"),
            QStringLiteral("application/gzip"),   QStringLiteral("application/x-compressed-tar"),
            QStringLiteral("application/x-bzip"), QStringLiteral("application/x-xz")};
}

namespace {
const QString ownDesktopId = QStringLiteral("quavelin.desktop");
// The desktop's own archive managers, standing in for Archive Utility.
const QStringList archiveManagers{QStringLiteral("org.gnome.FileRoller.desktop"), QStringLiteral("org.kde.ark.desktop"),
                                  QStringLiteral("engrampa.desktop"), QStringLiteral("xarchiver.desktop"),
                                  QStringLiteral("org.gnome.ArchiveManager.desktop")};
} // namespace

bool KivArchiveCenter::isDefaultOpener()
{
    return DefaultApplications::shared().defaultFor(QStringLiteral("application/zip")) == ownDesktopId;
}

void KivArchiveCenter::setDefaultOpener(bool on, std::function<void(bool)> done)
{
    // The former opener is not remembered. Switching off hands the types to the first installed
    // manager in list order; with none installed nothing changes and done gets false. That answer
    // is posted rather than called directly, so done runs later on this path too.
    std::optional<QString> app;
    if (on) {
        app = ownDesktopId;
    } else {
        for (const QString& m : archiveManagers)
            if (DefaultApplications::shared().isInstalled(m)) {
                app = m;
                break;
            }
    }
    if (!app) {
        MainQueue::shared().post([done = std::move(done)] { done(false); });
        return;
    }
    // One after another: the changes all write the same list of defaults.
    inBackground<bool>(
        [app = *app] {
            bool ok = true;
            // setDefault stands before "&& ok" on purpose: the other way round, the first failure
            // would skip the call for all remaining types. One failure still makes the whole
            // result false.
            for (const QString& type : defaultTypes())
                ok = DefaultApplications::shared().setDefault(app, type) && ok;
            return ok;
        },
        std::move(done));
}

// ---- Services

std::optional<QString> KivArchiveServices::allowed(const QString& id) const
{
    // Returns the reason for a refusal, or no value when the action may run. The setting lists the
    // actions that are switched off, so an id missing from it is allowed; entries that are not
    // strings are ignored.
    if (!KivArchivePreference::boolValue(KivArchivePreference::enabledKey, true))
        return QStringLiteral("KivArchive is off in Quavelin.");
    const QVariantList off = UserDefaults::standard().arrayValue(key(KivArchivePreference::servicesKey)).value_or(QVariantList{});
    for (const QVariant& v : off)
        if (v.typeId() == QMetaType::QString && v.toString() == id)
            return QStringLiteral("This action is turned off in KivArchive Settings.");
    return std::nullopt;
}

// No value means the request was handed on, not that the archive is finished; later errors show up
// through the job's row and toast.
std::optional<QString> KivArchiveServices::compressFiles(const QList<QUrl>& files)
{
    if (auto no = allowed(QStringLiteral("compress")))
        return no;
    KivArchiveCenter::shared().compressQuickly(files);
    return std::nullopt;
}

std::optional<QString> KivArchiveServices::compressWithOptions(const QList<QUrl>& files)
{
    if (auto no = allowed(QStringLiteral("options")))
        return no;
    KivArchiveCenter::shared().compressWithOptions(files);
    return std::nullopt;
}

std::optional<QString> KivArchiveServices::extractFiles(const QList<QUrl>& files)
{
    if (auto no = allowed(QStringLiteral("extract")))
        return no;
    // Filtered here because the centre's extract() returns silently on an empty list, whereas a
    // service caller should be told why nothing happened.
    QList<QUrl> archives;
    for (const QUrl& u : files)
        if (u.isLocalFile() && KivArchiver::isOpenable(u.toLocalFile()))
            archives << u;
    if (archives.isEmpty())
        return QStringLiteral("Choose an archive to extract.");
    KivArchiveCenter::shared().extract(archives);
    return std::nullopt;
}

bool KivArchiveFinderMenu::isOn()
{
    // The environment variable forces the answer for previews. Otherwise only the presence of the
    // library file is tested, not whether a file manager has loaded it.
    if (Environment::equals("QUAVELIN_PREVIEW_ARCHIVE_DEFAULT", QStringLiteral("1")))
        return true;
    return QFileInfo::exists(QString::fromLatin1(extensionLibrary));
}

} // namespace quavelin
