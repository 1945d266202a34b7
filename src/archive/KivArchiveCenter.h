#pragma once

#include "archive/KivArchiveOptions.h"
#include "archive/KivArchiver.h"
#include "ui/KivDropActionToast.h"
#include "workflows/KivDropReceiptStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace quavelin {

// The one application-wide queue of archive jobs, and the doors through
// which archive work arrives: quick archives, the archive dialog,
// extraction, opened files, looking inside, and file-manager requests.
// Main thread only.
class KivArchiveCenter : public QObject {
    Q_OBJECT
public:
    static constexpr int listCap = 30;
    static constexpr const char* finderTokenFile = "KivArchiveToken";

    struct State {
        enum class Kind { queued, running, done, failed, cancelled };
        Kind kind = Kind::queued;
        QString message; // for failed

        static State failed(QString m) { return {Kind::failed, std::move(m)}; }
        bool operator==(const State&) const = default;
    };

    struct Job {
        QUuid id;
        bool making = true;
        QString title;
        QString detail;
        State state;
        std::optional<double> progress;
        std::optional<QString> result;
        QDateTime started;
        std::optional<QDateTime> finished;

        bool isFinished() const
        {
            return state.kind == State::Kind::done || state.kind == State::Kind::failed || state.kind == State::Kind::cancelled;
        }
        bool isActive() const { return !isFinished(); }
    };

    using Work = std::function<KivArchiveTask(KivArchiver::Progress progress, KivArchiver::Done<QString> done)>;
    using Summary = std::function<QString(const QString& result)>;

    // What the center asks of the engine, run off the main thread, each
    // answering on the main thread. Tests replace them.
    struct Engine {
        std::function<KivArchiveTask(const QStringList&, const KivArchiveOptions&, KivArchiver::Progress, KivArchiver::Done<QString>)> make;
        std::function<KivArchiveTask(const QString&, const std::optional<QString>&, const KivArchiveExtractOptions&,
                                     KivArchiver::Done<QString>)>
            extract;
        // The archives among these that are locked, in order.
        std::function<void(const QStringList&, std::function<void(QStringList)>)> lockedAmong;
        // Whether the password opens the archive.
        std::function<void(const QString&, const QString&, std::function<void(bool)>)> passwordOpens;
        std::function<void(const QString&, std::function<void(KivArchiveResult<QList<KivArchiver::Listing>>)>)> list;

        static Engine live();
    };

    // What the center asks of the user and the rest of the application.
    struct Surroundings {
        // The folder to unpack into, or none when the user cancels.
        std::function<std::optional<QString>()> chooseFolder;
        // The password prompt for the first locked archive; `onOpen` gets the typed password.
        std::function<void(const QString& archive, int count, std::function<void(const QString&)> onOpen)> askPassword;
        // The archive dialog for these items; its Make hands options back to `compress`.
        std::function<void(const QStringList& files, bool startLocked)> showArchiveDialog;
        // Brings the main panel forward, anchored at the status item.
        std::function<void()> showMainPanel;
        std::function<void(const KivToastResult&)> showToast;
        std::function<void()> endProgressToast;
        std::function<void(const KivDropReceipt&)> recordReceipt;

        static Surroundings live();
    };

    static KivArchiveCenter& shared();
    explicit KivArchiveCenter(Engine engine = Engine::live(), Surroundings surroundings = Surroundings::live(),
                              QObject* parent = nullptr);

    Surroundings& surroundings() { return m_surroundings; }

    // ---- The job list
    const QList<Job>& jobs() const { return m_jobs; }
    std::optional<Job> job(const QUuid& id) const;
    int running() const;
    static int maxJobs();
    void compress(const QList<QUrl>& items, const KivArchiveOptions& options);
    void cancel(const QUuid& id);
    void clearFinished();
    // Calls back when nothing is queued or running, or after about a minute.
    void waitForIdle(std::function<void()> done);
    void enqueue(const Job& job, Work work, Summary summary);

    // ---- Requests
    // `format`, when given and available here, instead of the remembered one.
    void compressQuickly(const QList<QUrl>& items, std::optional<KivArchiveFormat> format = std::nullopt);
    void compressWithOptions(const QList<QUrl>& items, bool startLocked = false);
    void extract(const QList<QUrl>& archives);
    void open(const QList<QUrl>& urls, bool fromFinder);
    void inspect(const QUrl& archive);
    // A quavelin-archive URL from the file manager; true when it was carried out.
    bool handleFinderRequest(const QUrl& url);

    std::optional<QString> inspecting() const { return m_inspecting; }
    const QList<KivArchiver::Listing>& inside() const { return m_inside; }
    std::optional<QString> insideMessage() const { return m_insideMessage; }
    int pageRequest() const { return m_pageRequest; }
    void requestPage();

    // ---- The file-manager token and the default opener
    // The shared secret of file-manager requests, made once per user in the application's data folder.
    static QString provisionFinderToken();
    static std::optional<QString> finderToken();
    static QStringList defaultTypes();
    static bool isDefaultOpener();
    // Makes this application (true) or the desktop's archive manager (false) the opener of the archive types.
    static void setDefaultOpener(bool on, std::function<void(bool)> done);

signals:
    void jobsChanged();
    void insideChanged();
    void pageRequestChanged(int value);

private:
    void startNext();
    void finish(const QUuid& id, const QString& result);
    void fail(const QUuid& id, const KivArchiveError& error);
    void jobEnded(const QUuid& id);
    void updateJob(const QUuid& id, const std::function<void(Job&)>& change);
    void queueExtractions(const QStringList& archives, const QStringList& locked, const std::optional<QString>& password,
                          const KivArchiveExtractOptions& options);
    void extractJob(const QString& archive, const std::optional<QString>& password, const KivArchiveExtractOptions& options);
    void toast(bool success, const QString& title, const QString& detail, const std::optional<QString>& reveal);
    void waitRound(std::function<void()> done, int round);

    Engine m_engine;
    Surroundings m_surroundings;
    QList<Job> m_jobs;
    QList<QPair<QUuid, Work>> m_pending;
    QHash<QUuid, KivArchiveTask> m_tasks;
    QHash<QUuid, Summary> m_summaries;
    std::optional<QString> m_inspecting;
    QList<KivArchiver::Listing> m_inside;
    std::optional<QString> m_insideMessage;
    int m_pageRequest = 0;
};

// The archive entries offered to other applications. Linux has no Services
// menu: the same three requests arrive as command-line requests handed to
// the running application. Each answers an error text, or none.
class KivArchiveServices : public QObject {
    Q_OBJECT
public:
    KivArchiveServices() = default;
    bool isInstalled() const { return m_installed; }
    void install() { m_installed = true; }

    std::optional<QString> compressFiles(const QList<QUrl>& files);
    std::optional<QString> compressWithOptions(const QList<QUrl>& files);
    std::optional<QString> extractFiles(const QList<QUrl>& files);

private:
    std::optional<QString> allowed(const QString& id) const;
    bool m_installed = false;
};

// Whether the file-manager extension is switched on.
struct KivArchiveFinderMenu {
    // The extension's library in Nautilus's extension folder.
    static constexpr const char* extensionLibrary = "/usr/lib/x86_64-linux-gnu/nautilus/extensions-4/libpindrift.so";
    static bool isOn();
};

} // namespace quavelin
