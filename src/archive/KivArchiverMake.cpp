/*
 * Makes an archive from a list of items, checks it and, if asked, cuts it into numbered pieces.
 * makeOnWorker runs the steps in order: refuse impossible requests, measure the items, set up a
 * work folder, choose a name, write, verify, cut. RAR leaves early, because its tool does the
 * later steps itself. An unsplit archive is written straight to its final path, while one to be
 * split is written whole in the work folder and only its pieces reach the user. The result is the
 * path of the archive, or of the parts folder.
 */
#include "archive/KivArchiver.h"
#include "archive/KivArchiverRead.h"
#include "archive/KivArchiverWalk.h"

#include "shelf/KivDropCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace quavelin {

namespace {

KivArchiveError platformError(const QString& what, const QString& path)
{
    return KivArchiveError::fileSystem(what + QStringLiteral(" “") + QFileInfo(path).fileName() + QStringLiteral("”."));
}

// A link to a folder also reports isDir, so links are sorted out first: the link is removed and
// the folder it points to stays untouched. A missing path does no harm, as the result of the
// removal is ignored.
void removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Removes the job's private folder on every way out.
struct WorkFolder {
    // The destructor deletes this folder with its contents, so a copy of the struct would delete
    // it too early. An empty path means there is nothing to remove.
    QString uuidFolder;
    ~WorkFolder()
    {
        if (!uuidFolder.isEmpty())
            QDir(uuidFolder).removeRecursively();
    }
};

// The folder is named after the archive, "Trip parts", or "Trip parts 2" when that name is taken.
// As outputURL picks an unused name, callers can remove the whole folder after a failure without
// touching older files.
KivArchiveResult<QString> makePartsFolder(const QString& base, const QString& firstItem, const KivArchiveOptions& options)
{
    const QString parts = KivArchiver::outputURL(base + QStringLiteral(" parts"), QString(), firstItem, true, options.saveTo);
    if (!QDir().mkpath(parts))
        return std::unexpected(platformError(QStringLiteral("Couldn't create the folder"), parts));
    return parts;
}

} // namespace

// Pads the number to three digits: 7 gives ".007" and 1000 gives ".1000". The name is joined on
// outside arg(), so a "%1" within it stays as it is. splitPieces uses this same method to find the
// pieces again.
QString KivArchiver::pieceName(const QString& name, int k)
{
    return name + QLatin1Char('.') + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
}

// Copies the archive into files of size bytes, the last one holding the rest: 250 bytes cut at 100
// give pieces of 100, 100 and 50. The size must be above zero. After an error or a cancel the
// pieces already written stay in the folder, and the caller removes them.
KivArchiveResult<void> KivArchiver::cutIntoPieces(const QString& archivePath, qint64 size, const QString& into,
                                                  const QString& name, const CancelToken& cancel)
{
    QFile source(archivePath);
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(platformError(QStringLiteral("Couldn't read the archive"), archivePath));
    if (cancel.isCancelled())
        return std::unexpected(KivArchiveError::cancelled());
    // The buffer is never larger than a piece, so the first read of a piece cannot run past its
    // end.
    const qint64 block = std::min<qint64>(size, copyBlock);
    std::vector<char> buffer(static_cast<size_t>(block));
    for (int k = 1;; ++k) {
        const QString piecePath = QDir(into).filePath(pieceName(name, k));
        QFile piece(piecePath);
        if (!piece.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return std::unexpected(platformError(QStringLiteral("Couldn't write the piece"), piecePath));
        qint64 n = source.read(buffer.data(), block);
        if (n < 0)
            return std::unexpected(platformError(QStringLiteral("Couldn't read the archive"), archivePath));
        // The end is noticed only after the next piece has been opened. With 200 bytes cut at 100,
        // the third piece is created, gets nothing and is removed again.
        if (n == 0) {
            piece.close();
            QFile::remove(piecePath);
            return {};
        }
        qint64 inPiece = 0;
        for (;;) {
            if (piece.write(buffer.data(), n) != n)
                return std::unexpected(platformError(QStringLiteral("Couldn't write the piece"), piecePath));
            inPiece += n;
            if (inPiece >= size)
                break;
            // Asks for no more than the piece still has room for, so the next piece starts at
            // exactly the following byte.
            n = source.read(buffer.data(), std::min(size - inPiece, block));
            if (n < 0)
                return std::unexpected(platformError(QStringLiteral("Couldn't read the archive"), archivePath));
            if (n == 0)
                return {};
        }
        piece.close();
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
    }
}

// Reads the finished archive back to its end and drops the entry count, since only success or
// failure matters here.
KivArchiveResult<void> KivArchiver::verify(const QString& archivePath, KivArchiveFormat format,
                                           const std::optional<QString>& password, const CancelToken& cancel)
{
    switch (format) {
    case KivArchiveFormat::zip: {
        // Read in order, so that checking a ZIP of any number of entries takes the same small memory.
        auto counted = testArchive(archivePath, password, cancel, true);
        if (!counted)
            return std::unexpected(counted.error());
        return {};
    }
    case KivArchiveFormat::sevenZip:
    case KivArchiveFormat::tar:
    case KivArchiveFormat::tarGz:
    case KivArchiveFormat::tarBz2:
    case KivArchiveFormat::tarXz:
    case KivArchiveFormat::tarZst:
    case KivArchiveFormat::tarLz4:
    case KivArchiveFormat::iso: {
        auto counted = test(archivePath, password, cancel);
        if (!counted)
            return std::unexpected(counted.error());
        return {};
    }
    // Never made here (Apple's tools are missing), and RAR tests itself.
    case KivArchiveFormat::aar:
    case KivArchiveFormat::dmg:
    case KivArchiveFormat::rar:
        return {};
    }
    return {};
}

KivArchiveResult<QString> KivArchiver::makeOnWorker(const QStringList& items, const KivArchiveOptions& options,
                                                    const Progress& progress, const CancelToken& cancel)
{
    // Runs ahead of the checks, so it is done before any archive work in this job.
    allocatorReady();
    auto report = [&](double v) {
        if (progress)
            progress(v);
    };
    // 1-3: the request
    if (items.isEmpty())
        return std::unexpected(KivArchiveError::failed(QStringLiteral("There's nothing to archive.")));
    if (auto reason = KivArchiveFormats::unavailableReason(options.format))
        return std::unexpected(KivArchiveError::failed(*reason));
    if (!options.password.isEmpty() && !KivArchiveFormats::supportsPassword(options.format)) {
        if (options.format == KivArchiveFormat::sevenZip)
            return std::unexpected(KivArchiveError::failed(
                QStringLiteral("A 7z password needs the 7-Zip tool, which isn't on this Mac. Choose ZIP to lock it with a password.")));
        return std::unexpected(KivArchiveError::failed(KivArchiveFormats::title(options.format)
                                                       + QStringLiteral(" archives can't have a password. Choose ZIP or DMG to lock it.")));
    }

    // 4-5: what goes in
    const QString ext = rawValue(options.format);
    const qint64 pieceSize = options.splitBytes();
    const bool imageFormat = options.format == KivArchiveFormat::dmg || options.format == KivArchiveFormat::iso;
    const bool clutter = options.leaveOutMacFiles && !imageFormat;
    // The first item decides where the result goes when no folder was chosen, so it is made
    // absolute before outputURL looks at its parent.
    const QString firstItem = QFileInfo(items.first()).absoluteFilePath();
    // Counted by a walk of its own, so that no list of the whole tree is ever held.
    const qint64 total = std::max<qint64>(KivArchiveWalk::totalSize(items, clutter), 1);

    // 6: the work folder
    const QString workItem = KivDropCache::newURL(QStringLiteral("archive")).toLocalFile();
    // Set up before the folder is created, so that a failed mkpath is cleaned up as well. It holds
    // the parent of workItem, which therefore goes together with everything inside.
    WorkFolder work{QFileInfo(workItem).absolutePath()};
    if (!QDir().mkpath(workItem))
        return std::unexpected(platformError(QStringLiteral("Couldn't create the folder"), workItem));

    // 7: the name
    const QString outputPath = outputURL(options.name, ext, firstItem, false, options.saveTo);
    const QString fileName = QFileInfo(outputPath).fileName();
    // Cuts by the length of the suffix and its dot, not at the last dot, so a suffix with a dot
    // inside comes off whole. "Trip 2.zip" has 10 characters and keeps 10 - 3 - 1 = 6.
    const QString base = fileName.left(fileName.size() - ext.size() - 1);

    // 8: RAR writes, tests and splits itself
    if (options.format == KivArchiveFormat::rar) {
        const auto tool = KivArchiveTools::rar();
        if (!tool)
            return std::unexpected(KivArchiveError::failed(KivArchiveFormats::unavailableReason(options.format).value_or(QString())));
        if (pieceSize > 0) {
            auto parts = makePartsFolder(base, firstItem, options);
            if (!parts)
                return std::unexpected(parts.error());
            // The size is handed over in units of 1024 bytes, rounded down: 10485760 becomes
            // "10240k".
            const QString volume = QString::number(pieceSize / 1024) + QLatin1Char('k');
            if (auto ok = runRar(*tool, items, QDir(*parts).filePath(base + QStringLiteral(".rar")), options, volume, cancel); !ok) {
                QDir(*parts).removeRecursively();
                return std::unexpected(ok.error());
            }
            report(1.0);
            return *parts;
        }
        if (auto ok = runRar(*tool, items, outputPath, options, std::nullopt, cancel); !ok) {
            removeItem(outputPath);
            return std::unexpected(ok.error());
        }
        report(1.0);
        return outputPath;
    }

    // 9: every other format
    const QString output = pieceSize > 0 ? QDir(workItem).filePath(base + QLatin1Char('.') + ext) : outputPath;
    // Called on the spot, so that each early return lands in one result and the clean-up below has
    // a single place.
    auto written = [&]() -> KivArchiveResult<void> {
        if (options.format == KivArchiveFormat::sevenZip && !options.password.isEmpty()) {
            const auto tool = KivArchiveTools::sevenZip();
            if (!tool)
                return std::unexpected(KivArchiveError::failed(
                    QStringLiteral("A 7z password needs the 7-Zip tool. Choose ZIP for a password, or install 7-Zip.")));
            return run7zz(*tool, items, output, options, cancel);
        }
        // The volume name of a disc image: its first 30 characters, without the
        // commas that would split libarchive's option text.
        const QString volume = options.format == KivArchiveFormat::iso ? base.left(30).replace(QLatin1Char(','), QLatin1Char(' '))
                                                                        : QString();
        return write(items, clutter, output, options, total, progress, cancel, volume);
    }();
    auto finished = [&]() -> KivArchiveResult<void> {
        if (!written)
            return written;
        // 10, 11
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
        if (options.verify) {
            report(0.97);
            // An empty password is passed on as none, because readError takes any password that is
            // present as one that was tried.
            const bool locked = !options.password.isEmpty() && KivArchiveFormats::supportsPassword(options.format);
            return verify(output, options.format, locked ? std::optional(options.password) : std::nullopt, cancel);
        }
        return {};
    }();
    // Covers a failed write, a cancel and a failed check alike. For an unsplit archive this
    // removes the file at its final path.
    if (!finished) {
        // 14: nothing half made is kept
        removeItem(output);
        return std::unexpected(finished.error());
    }

    // 12: pieces
    if (pieceSize > 0) {
        auto parts = makePartsFolder(base, firstItem, options);
        if (!parts)
            return std::unexpected(parts.error());
        // The pieces lie outside the work folder, so its destructor would not reach them; they are
        // removed here.
        if (auto ok = cutIntoPieces(output, pieceSize, *parts, base + QLatin1Char('.') + ext, cancel); !ok) {
            QDir(*parts).removeRecursively();
            return std::unexpected(ok.error());
        }
        report(1.0);
        return *parts;
    }
    // 13
    report(1.0);
    return output;
}

} // namespace quavelin
