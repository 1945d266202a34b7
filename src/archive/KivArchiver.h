#pragma once

#include "archive/KivArchiveError.h"
#include "archive/KivArchiveOptions.h"
#include "platform/CancelToken.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

struct archive;

namespace quavelin {

// A running archive job started through the engine's entry points.
class KivArchiveTask {
public:
    KivArchiveTask() = default;
    explicit KivArchiveTask(CancelToken token) : m_token(std::move(token)) {}
    // Asks the worker to stop; it ends with the cancellation error.
    void cancel() const { m_token.cancel(); }
    const CancelToken& token() const { return m_token; }

private:
    CancelToken m_token;
};

// The origin marks a downloaded file carries (the user.xdg.origin.url and
// user.xdg.referrer.url extended attributes), as opaque bytes.
struct KivArchiveQuarantineMark {
    QList<QPair<QByteArray, QByteArray>> attributes;
    bool operator==(const KivArchiveQuarantineMark&) const = default;
};

// The archive engine: synchronous workers that keep no state between calls,
// and the two asynchronous entry points that run them. Paths are local file
// paths. Workers run on background threads only.
struct KivArchiver {
    using Progress = std::function<void(double)>;
    template <class T>
    using Done = std::function<void(KivArchiveResult<T>)>;

    // One item to write into an archive.
    struct Entry {
        QString source;
        QString path; // inside the archive, "/"-joined, never beginning with "/"
        bool isDirectory = false;
        bool isLink = false;
        qint64 size = 0;
        bool operator==(const Entry&) const = default;
    };

    // One row of an archive listing.
    struct Listing {
        QUuid id;
        QString path;
        qint64 size = 0;
        bool isDirectory = false;
        bool encrypted = false;
    };

    static constexpr int listingLimit = 5000;
    static constexpr qint64 copyBlock = 1048576;

    // ---- Entry points: run a worker on its own thread and hand the result
    // to the main queue. The task's cancel stops the worker.
    static KivArchiveTask make(const QStringList& items, const KivArchiveOptions& options, Progress progress,
                               Done<QString> done);
    static KivArchiveTask extract(const QString& archive, const std::optional<QString>& password,
                                  const KivArchiveExtractOptions& options, Done<QString> done);

    // ---- Items, names and staging
    static const QSet<QString>& openableExtensions();
    static bool isOpenable(const QString& path);
    // Names are converted as UTF-8 by libarchive once this has been read.
    static bool localeReady();
    // Keeps the compressors' working memory, allocated and freed for every
    // entry, inside the allocator's heap instead of handing it back to the
    // system each time: on a worker thread each return costs every core a
    // flush of its address translations. Done once per process.
    static void allocatorReady();
    static QList<Entry> entries(const QStringList& items, bool leaveOutMacFiles);
    static QString outputURL(const QString& name, const QString& ext, const QString& near, bool folder,
                             const std::optional<QString>& in);
    static QString freeURL(const QString& name, const QString& folder);
    static QString baseName(const QString& archive);

    // ---- Tool processes and name rules
    static KivArchiveResult<QString> runProcessOutput(const QString& tool, const QStringList& arguments,
                                                      const std::optional<QString>& directory,
                                                      const std::optional<QByteArray>& input, bool capture,
                                                      const CancelToken& cancel, bool withoutTerminal = false);
    static bool isMacClutter(const QString& name);
    static QString uniqueName(const QString& name, QSet<QString>& among);

    // ---- Writers
    // Writes the items' entries as they are walked; `total` is their size, for the progress.
    static KivArchiveResult<void> write(const QStringList& items, bool leaveOutMacFiles, const QString& output,
                                        const KivArchiveOptions& options, qint64 total, const Progress& progress,
                                        const CancelToken& cancel, const QString& volumeName = {});
    static KivArchiveResult<void> run7zz(const QString& tool, const QStringList& items, const QString& output,
                                         const KivArchiveOptions& options, const CancelToken& cancel);
    static KivArchiveResult<void> runRar(const QString& tool, const QStringList& items, const QString& output,
                                         const KivArchiveOptions& options, const std::optional<QString>& volume,
                                         const CancelToken& cancel);
    static QStringList sevenZipArguments(const QStringList& items, const QString& output, const KivArchiveOptions& options);
    static QStringList rarArguments(const QStringList& items, const QString& output, const KivArchiveOptions& options,
                                    const std::optional<QString>& volume);
    // The option strings of a format and level, in the order they are set.
    static QStringList writerOptions(const KivArchiveOptions& options, const QString& volumeName = {});

    // ---- Making
    static KivArchiveResult<QString> makeOnWorker(const QStringList& items, const KivArchiveOptions& options,
                                                  const Progress& progress, const CancelToken& cancel);

    // ---- Split pieces and verification
    static KivArchiveResult<void> cutIntoPieces(const QString& archive, qint64 size, const QString& into,
                                                const QString& name, const CancelToken& cancel);
    static QString pieceName(const QString& name, int k);
    static KivArchiveResult<void> verify(const QString& archive, KivArchiveFormat format,
                                         const std::optional<QString>& password, const CancelToken& cancel);

    // ---- Listing, password detection and testing
    static KivArchiveResult<QList<Listing>> list(const QString& archive);
    static bool needsPassword(const QString& archive);
    static KivArchiveResult<int> test(const QString& archive, const std::optional<QString>& password,
                                      const CancelToken& cancel);
    static KivArchiveError readError(archive* reader, bool encrypted, const std::optional<QString>& password);

    // ---- Extracting
    static KivArchiveResult<QString> extractOnWorker(const QString& archive, const std::optional<QString>& password,
                                                     const KivArchiveExtractOptions& options, const CancelToken& cancel);
    static KivArchiveResult<void> extractWithLibarchive(const QString& archive, const QString& into,
                                                        const std::optional<QString>& password, bool leaveOutMacFiles,
                                                        const CancelToken& cancel);
    static KivArchiveResult<void> extractSingleFile(const QString& archive, const QString& into, const CancelToken& cancel);
    // Locked 7z and RAR archives, which libarchive cannot decrypt, through the user's tools.
    static KivArchiveResult<void> extractWithTool(const QString& archive, const QString& into, const QString& password,
                                                  const CancelToken& cancel);
    static void trashArchive(const QString& archive);
    // Refuses what an unpacking tool left that could reach outside `root`.
    static KivArchiveResult<void> checkUnpacked(const QString& root);

    // ---- Disk images and origin marks
    static KivArchiveResult<void> openDiskImage(const QString& image, const QString& into,
                                                const std::optional<QString>& password, const CancelToken& cancel);
    static bool diskImageIsEncrypted(const QString& image);
    static std::optional<KivArchiveQuarantineMark> quarantine(const QString& path);
    static void applyQuarantine(const std::optional<KivArchiveQuarantineMark>& mark, const QString& path);
};

// Whether archive work should yield to the rest of the system: the
// low-priority setting is on and the computer runs on its battery.
struct KivArchivePower {
    static bool onBattery();
    static bool low();
    // The power-supply class folder; tests point it at a folder of their own.
    static void setPowerSupplyRootForTesting(const std::optional<QString>& root);
};

} // namespace quavelin
