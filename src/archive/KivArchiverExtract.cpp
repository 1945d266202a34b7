/*
 * Unpacks an archive into a hidden folder next to the final place and renames the result into
 * position once everything has succeeded. The worker method drives the run: it joins split pieces,
 * picks the destination, hands over to 7-Zip for disk images, to an outside tool for locked 7z and
 * RAR, or to libarchive, then applies the folder rule, the origin marks and the trashing. The
 * libarchive path judges entries before writing them; trees written by tools are walked
 * afterwards. Compressed streams are decompressed on a second thread that feeds the unpacking
 * thread through a short, mutex-guarded queue.
 */
#include "archive/KivArchiver.h"
#include "archive/KivArchiverRead.h"
#include "archive/KivArchiverWalk.h"

#include "platform/FileManager.h"
#include "platform/Paths.h"
#include "shelf/KivDropCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>
#include <thread>
#include <vector>
#include <zlib.h>

namespace quavelin {

namespace {

constexpr size_t readBlock = 65536;
// The secure flags make libarchive itself refuse ".." and writing through links, behind the checks
// in unpackEntries. The flag against absolute paths is missing here because the fallback prefix is
// absolute; unpackEntries adds it when paths are relative.
constexpr int extractFlags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS
    | ARCHIVE_EXTRACT_SECURE_NODOTDOT;

QString quoted(const QString& s) { return QStringLiteral("“") + s + QStringLiteral("”"); }

// "Nothing was unpacked" holds for the user because entries already written lie in the scratch
// folder, which extractOnWorker drops on failure.
KivArchiveError outside(const QString& path)
{
    return KivArchiveError::failed(QStringLiteral("This archive would put ") + quoted(path)
                                   + QStringLiteral(" outside the folder it unpacks into, so nothing was unpacked."));
}

KivArchiveError linkOutside(const QString& path)
{
    return KivArchiveError::failed(QStringLiteral("This archive holds a link, ") + quoted(path)
                                   + QStringLiteral(", that points outside the folder it unpacks into, so nothing was unpacked."));
}

KivArchiveError deviceFile(const QString& path)
{
    return KivArchiveError::failed(QStringLiteral("This archive holds a device file, ") + quoted(path)
                                   + QStringLiteral(", which is never unpacked, so nothing was unpacked."));
}

KivArchiveError platformError(const QString& what, const QString& path)
{
    return KivArchiveError::fileSystem(what + QLatin1Char(' ') + quoted(QFileInfo(path).fileName()) + QLatin1Char('.'));
}

// An entry's path inside the destination, as bytes: its parts without empty
// and "." ones, joined by "/"; none when it is absolute or climbs with "..".
// Bytes, not text: this runs for every entry.
std::optional<QByteArray> safePath(const char* raw)
{
    // A null name becomes an empty path, which unpackEntries skips as having nothing to write.
    const std::string_view path(raw ? raw : "");
    if (!path.empty() && path.front() == '/')
        return std::nullopt;
    QByteArray out;
    out.reserve(qsizetype(path.size()));
    // The bound is `<=` so that an empty last part is visited too, and min() turns "no slash
    // found" into the end. "./a//b/" splits into ".", "a", "", "b", "" and comes out as "a/b".
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // Refused even where it would stay inside, as in "a/../b": were "a" a link, the name alone
        // would not tell where ".." leads.
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!out.isEmpty())
                out += '/';
            out.append(part.data(), qsizetype(part.size()));
        }
        start = end + 1;
    }
    return out;
}

// Whether a leading part of the path (or all of it, with `whole`) is a link the archive has made.
bool throughLink(const QByteArray& path, const QSet<QByteArray>& links, bool whole)
{
    if (links.isEmpty())
        return false;
    // For "a/b/c" this looks up "a" and "a/b"; `whole` adds "a/b/c" itself. The set must hold
    // paths in safePath's form, or the lookup misses.
    for (qsizetype i = path.indexOf('/'); i >= 0; i = path.indexOf('/', i + 1))
        if (links.contains(path.left(i)))
            return true;
    return whole && links.contains(path);
}

// Whether a link at `linkComponents` with that target stays inside the root.
// A target that goes on through another link of the archive is judged
// outside: where that link leads is not what its name says.
bool linkStaysInside(const QStringList& linkComponents, const QString& target, const QSet<QByteArray>& links = {})
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // The target counts from the link's own folder, so the link's name is dropped first. For a
    // link at a/b/l, "../../c" goes [a, b], [a], [], [c] and stays inside; "../../../c" meets an
    // empty list at the third ".." and is refused.
    QStringList at = linkComponents.mid(0, linkComponents.size() - 1);
    const QStringList steps = target.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString& c = steps[i];
        if (c.isEmpty() || c == QLatin1String("."))
            continue;
        if (c == QLatin1String("..")) {
            if (at.isEmpty())
                return false;
            at.removeLast();
        } else {
            at << c;
            // The last step may be a link, since that one was judged when it was made. Only going
            // on through it is refused.
            if (i + 1 < steps.size() && links.contains(at.join(QLatin1Char('/')).toUtf8()))
                return false;
        }
    }
    return true;
}

QString readLink(const QString& path)
{
    std::vector<char> buf(4096);
    // readlink() adds no terminating zero, so the returned count sets the length. A failure gives
    // an empty string, which linkStaysInside refuses.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf.data(), buf.size());
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf.data(), int(n)));
}

// A rename that never replaces what is already there.
bool moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    // Test and rename are one step in the kernel, so a name taken at the last moment is not
    // overwritten.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the file system or the kernel doesn't know the flag, and the
    // lstat() route below takes over. Other errors, such as an existing target, are final. lstat()
    // also sees dangling links.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0)
        return false;
    return std::rename(f.constData(), t.constData()) == 0;
}

bool isInside(const QString& path, const QString& folder)
{
    // Compares text and resolves no links, so checkUnpacked passes canonical paths. The added
    // slash keeps /a/bc from counting as inside /a/b; the folder itself does count.
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(folder);
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

QString shortId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper(); }

// The places of one extraction, removed on every way out.
struct Scratch {
    QString work;
    QString temporary;
    ~Scratch()
    {
        // An empty path means there is nothing to remove. The test matters, because QDir takes an
        // empty path for the working folder. extractOnWorker clears `temporary` once that folder
        // has become the result.
        if (!temporary.isEmpty())
            QDir(temporary).removeRecursively();
        if (!work.isEmpty())
            QDir(work).removeRecursively();
    }
};

void removeClutter(const QString& folder)
{
    const QFileInfoList children = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& c : children) {
        // A clutter folder goes as a whole, without a look inside. A link to a folder is removed
        // as a link and not followed, so its target keeps its files.
        if (KivArchiver::isMacClutter(c.fileName())) {
            if (c.isDir() && !c.isSymLink())
                QDir(c.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(c.absoluteFilePath());
        } else if (c.isDir() && !c.isSymLink()) {
            removeClutter(c.absoluteFilePath());
        }
    }
}

KivArchiveResult<QString> joinPieces(const QString& first, const QString& work, const CancelToken& cancel)
{
    const QFileInfo info(first);
    // Cuts the four characters of ".001": "movie.zip.001" becomes "movie.zip", and extractOnWorker
    // then picks the unpacker by the real suffix.
    const QString joinedName = info.fileName().left(info.fileName().size() - 4);
    const QString joinedPath = QDir(work).filePath(joinedName);
    QFile joined(joinedPath);
    if (!joined.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::unexpected(platformError(QStringLiteral("Couldn't create"), joinedPath));
    std::vector<char> buffer(KivArchiver::copyBlock);
    // The pieces are appended in the order splitPieces gives them, through one shared buffer.
    // `joined` closes, and so writes out its last bytes, on return, before the caller opens the
    // path.
    for (const QString& path : splitPieces(first)) {
        QFile piece(path);
        if (!piece.open(QIODevice::ReadOnly))
            return std::unexpected(platformError(QStringLiteral("Couldn't read"), path));
        for (;;) {
            const qint64 got = piece.read(buffer.data(), qint64(buffer.size()));
            if (got < 0)
                return std::unexpected(platformError(QStringLiteral("Couldn't read"), piece.fileName()));
            if (got == 0)
                break;
            if (cancel.isCancelled())
                return std::unexpected(KivArchiveError::cancelled());
            if (joined.write(buffer.data(), got) != got)
                return std::unexpected(platformError(QStringLiteral("Couldn't write"), joinedPath));
        }
    }
    return joinedPath;
}

// The bytes of a compressed archive (a .tar.zst, .tar.gz ...), decompressed
// on a thread of their own while the unpacking thread writes the files, as a
// pipe between a decompressor and tar would have it. A few blocks are held
// at a time.
class Decompressor {
public:
    // Together these bound the memory: 4 blocks of 1 MiB in the queue, one being read and one
    // being filled, so about 6 MiB whatever the size of the archive.
    static constexpr size_t blockSize = 1 << 20;
    static constexpr size_t depth = 4;

    // The compression of the file when it is one compressed stream libarchive can decompress.
    static std::optional<int> compression(const QString& path)
    {
        ArchiveReader probe;
        archive* a = probe.get();
        if (!a)
            return std::nullopt;
        archive_read_support_format_raw(a);
        archive_read_support_filter_all(a);
        archive_entry* e = nullptr;
        if (archive_read_open_filename(a, QFile::encodeName(path).constData(), readBlock) != ARCHIVE_OK
            || archive_read_next_header(a, &e) != ARCHIVE_OK)
            return std::nullopt;
        // libarchive counts the plain end of the chain as a filter too: a .tar.gz has 2, an
        // uncompressed file 1. The raw format takes any bytes as content, so the filters alone
        // decide here.
        if (archive_filter_count(a) <= 1 || archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE)
            return std::nullopt;
        return archive_filter_code(a, 0);
    }

    // Reading starts at once. gzip goes through zlib, the other compressions through libarchive's
    // own filters.
    Decompressor(const QString& path, int compression)
        : m_thread([this, path, compression] { compression == ARCHIVE_FILTER_GZIP ? gunzip(path) : produce(path); })
    {
    }
    // The thread holds `this`, so the object must stay where it was built.
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor()
    {
        {
            // The flag is set under the lock so that a producer about to wait in hand() can't miss
            // it. The lock must be gone before join(), since the producer needs it to finish. A
            // block being decompressed is completed first; the stop shows at the next hand().
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The next block: its size, 0 at the end, or -1 with `error` set.
    la_ssize_t next(const void** data)
    {
        std::unique_lock lock(m_mutex);
        // Queued blocks come before the end state, so whatever was decompressed ahead of an error
        // is still delivered, and -1 follows once the queue is empty.
        m_changed.wait(lock, [this] { return !m_blocks.empty() || m_done; });
        if (m_blocks.empty()) {
            *data = nullptr;
            return m_error.isEmpty() ? 0 : -1;
        }
        // Kept in a member because the caller gets a bare pointer into it. That pointer holds
        // until the following call of next().
        m_current = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_changed.notify_all();
        *data = m_current.data();
        return la_ssize_t(m_current.size());
    }
    QString error() const
    {
        // Takes the mutex itself, so it must not be called with the lock held; read() calls it
        // after next() has let go.
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    // The read callback for archive_read_open; `client` is the Decompressor passed there. A
    // negative count makes libarchive fail the read, with the text set here as its reason.
    static la_ssize_t read(archive* a, void* client, const void** data)
    {
        auto* self = static_cast<Decompressor*>(client);
        const la_ssize_t n = self->next(data);
        if (n < 0)
            archive_set_error(a, EIO, "%s", self->error().toUtf8().constData());
        return n;
    }

private:
    // Hands a block on; false when the reader has gone.
    bool hand(std::vector<char> block)
    {
        std::unique_lock lock(m_mutex);
        // Holds the producer back while 4 blocks wait. Once stopped, the block is dropped and the
        // producer returns without calling end(), as nobody is left to read the outcome.
        m_changed.wait(lock, [this] { return m_blocks.size() < depth || m_stopped; });
        if (m_stopped)
            return false;
        m_blocks.push_back(std::move(block));
        m_changed.notify_all();
        return true;
    }

    // An empty text means a good end. Text and flag change under one lock, so next() can't see the
    // end without its reason.
    void end(const QString& failure)
    {
        std::lock_guard lock(m_mutex);
        m_error = failure;
        m_done = true;
        m_changed.notify_all();
    }

    // gzip through zlib, which checks every member's CRC and length: damage
    // in stored (incompressible) data would otherwise go unnoticed.
    void gunzip(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return end(QStringLiteral("it can't be read"));
        z_stream z{};
        // 15 is the largest window, 32 KiB, and the added 16 makes zlib expect a gzip header and
        // check its trailer.
        if (inflateInit2(&z, 15 + 16) != Z_OK)
            return end(QStringLiteral("it can't be read"));
        std::unique_ptr<z_stream, void (*)(z_stream*)> closer(&z, [](z_stream* s) { inflateEnd(s); });
        std::vector<unsigned char> input(readBlock);
        std::vector<char> block(blockSize);
        // Bytes already in `block`. The count carries on across input refills and gzip members, so
        // blocks are handed over full except for the last.
        size_t filled = 0;
        // Starts false, so a file with no bytes at all ends as cut short and not as an empty
        // success.
        bool memberEnded = false;
        for (;;) {
            if (z.avail_in == 0) {
                const qint64 n = file.read(reinterpret_cast<char*>(input.data()), qint64(input.size()));
                if (n < 0)
                    return end(QStringLiteral("it can't be read"));
                if (n == 0)
                    break;
                z.next_in = input.data();
                z.avail_in = uInt(n);
            }
            if (memberEnded) {
                // Another member follows, or the bytes after the last are not gzip and are left.
                if (z.next_in[0] != 0x1f)
                    break;
                // Keeps the state's memory and starts a new member. Its output goes on in the same
                // block, so joined gzip files come out as one stream.
                inflateReset(&z);
                memberEnded = false;
            }
            z.next_out = reinterpret_cast<Bytef*>(block.data() + filled);
            z.avail_out = uInt(block.size() - filled);
            const int r = inflate(&z, Z_NO_FLUSH);
            // With 48,576 of the 1,048,576 bytes still free, `filled` is 1,000,000, and the next
            // pass writes from there.
            filled = block.size() - z.avail_out;
            // Z_BUF_ERROR says that no progress was possible for lack of input or room. That isn't
            // damage: the loop supplies either one and goes on.
            if (r == Z_STREAM_END)
                memberEnded = true;
            else if (r != Z_OK && r != Z_BUF_ERROR)
                return end(z.msg ? QStringLiteral("it's damaged (%1)").arg(QString::fromLatin1(z.msg)) : QStringLiteral("it's damaged"));
            if (filled == block.size()) {
                if (!hand(std::move(block)))
                    return;
                // The old block was moved away and has no storage left, so a new one is needed
                // before zlib writes again.
                block.assign(blockSize, 0);
                filled = 0;
            }
        }
        // The input ended inside a member. Blocks handed over earlier still reach the reader,
        // which gets the error after them.
        if (!memberEnded)
            return end(QStringLiteral("it's cut short"));
        // Cuts the unused rest, which would otherwise reach the reader as extra zero bytes.
        block.resize(filled);
        if (!block.empty() && !hand(std::move(block)))
            return;
        end({});
    }

    void produce(const QString& path)
    {
        ArchiveReader raw;
        archive* a = raw.get();
        QString failure;
        archive_entry* e = nullptr;
        if (a) {
            archive_read_support_format_raw(a);
            archive_read_support_filter_all(a);
        }
        // The raw format shows the decompressed stream as a single entry, whose header must be
        // read before its data.
        if (!a || archive_read_open_filename(a, QFile::encodeName(path).constData(), readBlock) != ARCHIVE_OK
            || archive_read_next_header(a, &e) != ARCHIVE_OK) {
            failure = a ? QString::fromUtf8(archive_error_string(a) ? archive_error_string(a) : "unreadable") : QStringLiteral("unreadable");
        }
        while (failure.isEmpty()) {
            // Allocated on each pass because hand() takes the block over.
            std::vector<char> block(blockSize);
            const la_ssize_t n = archive_read_data(a, block.data(), block.size());
            if (n == 0)
                break;
            if (n < 0) {
                const char* t = archive_error_string(a);
                failure = t && *t ? QString::fromUtf8(t) : QStringLiteral("it's damaged");
                break;
            }
            block.resize(size_t(n));
            if (!hand(std::move(block)))
                return;
        }
        end(failure);
    }

    // Guards the queue, the error and both flags. The bytes of m_current are read outside the
    // lock, by the reading thread alone.
    mutable std::mutex m_mutex;
    // Serves both directions, a reader waiting for a block and a producer waiting for room, so a
    // change wakes all waiters and each tests its own condition.
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_blocks;
    std::vector<char> m_current;
    QString m_error;
    bool m_done = false;
    bool m_stopped = false;
    std::thread m_thread; // last: it starts once everything above is there
};

} // namespace

KivArchiveResult<void> KivArchiver::checkUnpacked(const QString& root)
{
    // Resolved links are compared with this, so it must be free of links itself; otherwise a root
    // reached through a link would make links within it look as if they led out.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    std::function<KivArchiveResult<void>(const QString&, const QStringList&)> walk =
        [&](const QString& folder, const QStringList& at) -> KivArchiveResult<void> {
        const QFileInfoList children =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& c : children) {
            const QStringList here = at + QStringList{c.fileName()};
            const QString shown = here.join(QLatin1Char('/'));
            struct stat st {};
            // lstat() looks at the item and not at a link's target. An item that can't be examined
            // is passed over.
            if (::lstat(QFile::encodeName(c.absoluteFilePath()).constData(), &st) != 0)
                continue;
            if (S_ISLNK(st.st_mode)) {
                // Where a chain of links really leads, when it leads anywhere.
                const QString resolved = c.canonicalFilePath();
                // A dangling link resolves to nothing and is judged by its text, relative to the
                // root, as linkStaysInside expects.
                const bool inside = resolved.isEmpty() ? linkStaysInside(here, readLink(c.absoluteFilePath()))
                                                       : isInside(resolved, canonicalRoot);
                if (!inside)
                    return std::unexpected(linkOutside(shown));
            } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
                return std::unexpected(deviceFile(shown));
            } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
                // Pipes and sockets are removed quietly, and the walk goes on, unlike device
                // files, which fail the whole run.
                QFile::remove(c.absoluteFilePath());
            } else if (S_ISDIR(st.st_mode)) {
                // Links were dealt with above, so the walk enters real folders only and can't
                // circle.
                if (auto ok = walk(c.absoluteFilePath(), here); !ok)
                    return ok;
            }
        }
        return {};
    };
    return walk(root, {});
}

KivArchiveResult<void> KivArchiver::extractSingleFile(const QString& archivePath, const QString& into, const CancelToken& cancel)
{
    // A stream no compression filter recognises is no archive at all: a
    // damaged or unknown file is never handed back as a copy of itself.
    const auto compression = Decompressor::compression(archivePath);
    if (!compression)
        return std::unexpected(KivArchiveError::failed(
            QStringLiteral("This file can't be opened: it's damaged, or it isn't an archive.")));

    const QString fileName = QFileInfo(archivePath).fileName();
    // "notes.txt.gz" gives "notes.txt". A dot at position 0 is not a suffix, so ".gz" keeps its
    // name.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString outName = dot > 0 ? fileName.left(dot) : fileName;
    const QString outPath = QDir(into).filePath(outName.isEmpty() ? QStringLiteral("Unpacked") : outName);
    QFile out(outPath);
    // NewOnly makes opening fail when the name is taken, so an existing file is not overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::unexpected(platformError(QStringLiteral("Couldn't create"), outPath));
    if (cancel.isCancelled())
        return std::unexpected(KivArchiveError::cancelled());
    Decompressor stream(archivePath, *compression);
    for (;;) {
        const void* data = nullptr;
        const la_ssize_t n = stream.next(&data);
        if (n == 0)
            break;
        if (n < 0)
            return std::unexpected(KivArchiveError::failed(QStringLiteral("This file is damaged.")));
        if (out.write(static_cast<const char*>(data), n) != n)
            return std::unexpected(platformError(QStringLiteral("Couldn't write"), outPath));
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
    }
    return {};
}

namespace {

// Unpacks every entry, each written at `prefix` followed by its safe path:
// the destination's absolute path, or nothing when the thread's working
// folder is the destination.
KivArchiveResult<void> unpackEntries(const QString& archivePath, const QString& into, const QString& prefixText,
                                     const std::optional<QString>& password, bool leaveOutMacFiles, const CancelToken& cancel)
{
    // Declared before the reader, so that the reader is freed first.
    std::unique_ptr<Decompressor> decompressor;
    // The probe has its own handle and closes it; the Decompressor then opens the file again and
    // reads it from the start.
    if (const auto compression = Decompressor::compression(archivePath))
        decompressor = std::make_unique<Decompressor>(archivePath, *compression);
    auto reader = std::make_unique<ArchiveReader>();
    archive* a = reader->get();
    if (!a)
        return std::unexpected(KivArchiveError::failed(QStringLiteral("The archive couldn't be opened.")));
    supportArchiveFormats(a);
    archive_read_support_filter_all(a);
    if (password)
        archive_read_add_passphrase(a, password->toUtf8().constData());
    const int opened = decompressor ? archive_read_open(a, decompressor.get(), nullptr, &Decompressor::read, nullptr)
                                    : archive_read_open_filename(a, QFile::encodeName(archivePath).constData(), readBlock);
    if (opened != ARCHIVE_OK) {
        // The reader goes first because it may still call into the decompressor. extractSingleFile
        // then starts a stream of its own from the beginning.
        reader.reset();
        decompressor.reset();
        return KivArchiver::extractSingleFile(archivePath, into, cancel);
    }
    if (cancel.isCancelled())
        return std::unexpected(KivArchiveError::cancelled());
    const int flags = prefixText.isEmpty() ? extractFlags | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS : extractFlags;

    // The links made so far, by their paths inside the destination.
    QSet<QByteArray> links;
    const QByteArray prefix = prefixText.toUtf8();
    // Turns false after the first entry, skipped or not, because `continue` runs the loop's step
    // as well.
    bool first = true;
    archive_entry* e = nullptr;
    for (;; first = false) {
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF || !e)
            break;
        if (r < ARCHIVE_WARN) {
            const char* t = archive_error_string(a);
            // The error text is what tells a locked archive from an unknown format here. Without
            // this test an archive with encrypted headers would be handed to extractSingleFile.
            const bool encrypted = t && QString::fromUtf8(t).toLower().contains(QLatin1String("encrypt"));
            // Falls back before the first entry only. Once one header has been read this is an
            // archive, and a later failure is reported as such.
            if (first && !encrypted) {
                reader.reset();
                decompressor.reset();
                return KivArchiver::extractSingleFile(archivePath, into, cancel);
            }
            return std::unexpected(KivArchiver::readError(a, false, password));
        }

        // The UTF-8 form is null when the name can't be converted; the stored bytes are used then.
        const char* raw = archive_entry_pathname_utf8(e) ? archive_entry_pathname_utf8(e) : archive_entry_pathname(e);
        auto shown = [raw] { return QString::fromUtf8(raw ? raw : ""); };
        const auto safe = safePath(raw);
        if (!safe || throughLink(*safe, links, false))
            return std::unexpected(outside(shown()));
        const unsigned type = archive_entry_filetype(e);
        if (type == AE_IFCHR || type == AE_IFBLK)
            return std::unexpected(deviceFile(shown()));
        if (type == AE_IFLNK) {
            const char* t = archive_entry_symlink_utf8(e);
            if (!t)
                t = archive_entry_symlink(e);
            if (!linkStaysInside(QString::fromUtf8(*safe).split(QLatin1Char('/')), t ? QString::fromUtf8(t) : QString(), links))
                return std::unexpected(linkOutside(shown()));
        }
        // A locked entry is never written without its password: some readers
        // would hand back its still-encrypted bytes as the file.
        if (archive_entry_is_encrypted(e) && !password)
            return std::unexpected(KivArchiveError::needsPassword());
        // Without a slash lastIndexOf gives -1 and the slice starts at 0, the whole name; for
        // "a/b.txt" it gives 1, so "b.txt".
        const QByteArrayView last = QByteArrayView(*safe).sliced(safe->lastIndexOf('/') + 1);
        // An empty path is an entry such as "./", the destination itself. A top-level __MACOSX
        // goes whatever the option says; pipes and sockets are left out here too.
        const bool skip = safe->isEmpty() || *safe == "__MACOSX" || safe->startsWith("__MACOSX/")
            || (leaveOutMacFiles && KivArchiveWalk::isMacClutter(last)) || type == AE_IFIFO || type == AE_IFSOCK;
        if (skip) {
            archive_read_data_skip(a);
            continue;
        }
        // libarchive writes to the path set here, so the cleaned one replaces the archive's own. A
        // hard link's target gets the same prefix below, because both must be found from the same
        // folder.
        archive_entry_set_pathname_utf8(e, (prefix + *safe).constData());
        if (const char* hard = archive_entry_hardlink_utf8(e) ? archive_entry_hardlink_utf8(e) : archive_entry_hardlink(e)) {
            const auto target = safePath(hard);
            // A hard link to a symbolic link is that link again, somewhere else.
            if (!target || target->isEmpty() || throughLink(*target, links, true))
                return std::unexpected(linkOutside(shown()));
            archive_entry_set_hardlink_utf8(e, (prefix + *target).constData());
        }
        if (archive_read_extract(a, e, flags) < ARCHIVE_WARN)
            return std::unexpected(KivArchiver::readError(a, archive_entry_is_encrypted(e) != 0, password));
        // Recorded in safePath's form, so that later entries leading through this link are refused
        // by throughLink.
        if (type == AE_IFLNK)
            links.insert(*safe);
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
    }
    // Folder modes and times are set when the reader closes, while the folder is still here.
    archive_read_close(a);
    return {};
}

} // namespace

KivArchiveResult<void> KivArchiver::extractWithLibarchive(const QString& archivePath, const QString& into,
                                                          const std::optional<QString>& password, bool leaveOutMacFiles,
                                                          const CancelToken& cancel)
{
    // libarchive's link guard looks at every folder of an entry's path from
    // the first one on. The entries are therefore written relative to the
    // destination, from a thread whose working folder (unshared from the rest
    // of the process, as is its file-mode mask) is the destination. Where
    // that cannot be had, they are written by absolute path, which must not
    // pass through a linked folder above the destination.
    const QString root = QFileInfo(into).canonicalFilePath();
    KivArchiveResult<void> result;
    // A new thread on each call, because a working folder can't be shared again once unshared; it
    // ends with the thread. join() makes `result` ready to read and keeps the captured references
    // valid.
    std::thread([&] {
        // The order matters: chdir() without a successful unshare() would move the working folder
        // of the whole process.
        const bool own = ::unshare(CLONE_FS) == 0 && ::chdir(QFile::encodeName(root).constData()) == 0;
        result = unpackEntries(archivePath, into, own ? QString() : root + QLatin1Char('/'), password, leaveOutMacFiles, cancel);
    }).join();
    return result;
}

KivArchiveResult<void> KivArchiver::extractWithTool(const QString& archivePath, const QString& into, const QString& password,
                                                    const CancelToken& cancel)
{
    const KivArchiveContainer container = archiveContainer(archivePath);
    // The password goes in as input, ended like a typed line, and not among the arguments, which
    // other processes can list.
    const QByteArray input = password.toUtf8() + '\n';
    KivArchiveResult<QString> ran;
    if (container == KivArchiveContainer::sevenZip) {
        const auto tool = KivArchiveTools::sevenZip();
        if (!tool)
            return std::unexpected(KivArchiveError::failed(
                QStringLiteral("Opening a locked 7z archive needs the 7-Zip tool, which isn't on this computer.")));
        ran = runProcessOutput(*tool, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"),
                                       QStringLiteral("-o") + into, QStringLiteral("--"), archivePath},
                               std::nullopt, input, false, cancel, true);
    } else {
        // Containers other than 7z land here; extractOnWorker keeps `other` out before the call.
        const auto tool = KivArchiveTools::unrar();
        if (!tool)
            return std::unexpected(KivArchiveError::failed(
                QStringLiteral("Opening a locked RAR archive needs WinRAR's unrar or rar tool, which isn't on this computer.")));
        // A bare "-p" makes the tool ask for the password. The closing slash marks the last
        // argument as the destination folder and not as a name to extract.
        ran = runProcessOutput(*tool, {QStringLiteral("x"), QStringLiteral("-idq"), QStringLiteral("-y"), QStringLiteral("-p"),
                                       QStringLiteral("--"), archivePath, into + QLatin1Char('/')},
                               std::nullopt, input, false, cancel, true);
    }
    if (!ran)
        return std::unexpected(toolReadError(ran.error()));
    // The tool wrote its files without the checks unpackEntries makes for each entry, so the
    // finished tree is examined instead.
    return checkUnpacked(into);
}

void KivArchiver::trashArchive(const QString& archivePath)
{
    // Takes the user's own path and not the joined copy, so for "a.zip.001" the pieces go to the
    // trash together.
    const QStringList files =
        QFileInfo(archivePath).suffix() == QLatin1String("001") ? splitPieces(archivePath) : QStringList{archivePath};
    for (const QString& f : files)
        FileManager::shared().moveToTrash(f);
}

KivArchiveResult<QString> KivArchiver::extractOnWorker(const QString& archivePath, const std::optional<QString>& password,
                                                       const KivArchiveExtractOptions& options, const CancelToken& cancel)
{
    allocatorReady();
    // 1
    localeReady();
    Scratch scratch;
    // Only the folder around the new path is kept. Scratch deletes that folder with its contents
    // at the end, so it must hold nothing else of value.
    scratch.work = QFileInfo(KivDropCache::newURL(QStringLiteral("open")).toLocalFile()).absolutePath();
    const QString archiveAbs = QFileInfo(archivePath).absoluteFilePath();
    // `current` may become the joined copy, while `archiveAbs` goes on naming the user's file for
    // the result's name, the origin marks and the trash.
    QString current = archiveAbs;

    // 2: split pieces (zstd and lz4 streams need no step of their own: libarchive reads them)
    if (QFileInfo(current).suffix().toLower() == QLatin1String("001")) {
        auto joined = joinPieces(current, scratch.work, cancel);
        if (!joined)
            return std::unexpected(joined.error());
        current = *joined;
    }

    // 4: where the results go
    QString parent = options.destination.value_or(QFileInfo(archiveAbs).absolutePath());
    const QFileInfo parentInfo(parent);
    // Falls back to the downloads folder where results can't be written, and for archives that lie
    // in the drop cache themselves.
    if (!parentInfo.isDir() || !parentInfo.isWritable() || isInside(archiveAbs, KivDropCache::folder()))
        parent = Paths::ensure(Paths::downloads());
    parent = QFileInfo(parent).absoluteFilePath();

    // 5
    scratch.temporary = QDir(parent).filePath(QStringLiteral(".KivArchive-") + shortId());
    if (!QDir().mkpath(scratch.temporary))
        return std::unexpected(platformError(QStringLiteral("Couldn't create a folder in"), parent));

    // 6: unpack
    const QString ext = QFileInfo(current).suffix().toLower();
    KivArchiveResult<void> unpacked;
    if (ext == QLatin1String("dmg")) {
        unpacked = openDiskImage(current, scratch.temporary, password, cancel);
    } else if (ext == QLatin1String("aar")) {
        unpacked = std::unexpected(KivArchiveError::failed(
            QStringLiteral("Opening Apple Archive (.aar) files needs Apple's aa tool, which Linux doesn't have.")));
    } else if (password && !password->isEmpty() && archiveContainer(current) != KivArchiveContainer::other
               && needsPassword(current)) {
        // Reached when a password was given, the container is a known one and the archive really
        // needs it. An unlocked 7z goes through libarchive even if a password came along.
        unpacked = extractWithTool(current, scratch.temporary, *password, cancel);
        // The tool writes whatever the archive holds, so clutter is taken out afterwards; the
        // libarchive path leaves it out while reading.
        if (unpacked && options.leaveOutMacFiles)
            removeClutter(scratch.temporary);
    } else {
        unpacked = extractWithLibarchive(current, scratch.temporary, password, options.leaveOutMacFiles, cancel);
    }
    if (!unpacked)
        return std::unexpected(unpacked.error());

    // 7, 8, 9
    if (cancel.isCancelled())
        return std::unexpected(KivArchiveError::cancelled());
    QFileInfoList counted;
    // Clutter isn't counted, so a folder beside one clutter item makes 1 and isn't wrapped under
    // the smart rule, and an archive of nothing else is reported as empty.
    for (const QFileInfo& item : QDir(scratch.temporary).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!options.leaveOutMacFiles || !isMacClutter(item.fileName()))
            counted << item;
    if (counted.isEmpty())
        return std::unexpected(KivArchiveError::failed(QStringLiteral("The archive is empty.")));

    // 10: the folder rule
    QStringList results;
    // Under the smart rule a single item moves out as it is, and two or more get a folder around
    // them.
    const bool wrap = options.folderRule == KivArchiveFolderRule::always
        || (options.folderRule == KivArchiveFolderRule::smart && counted.size() > 1);
    if (!wrap) {
        for (const QFileInfo& item : std::as_const(counted)) {
            const QString to = freeURL(item.fileName(), parent);
            if (!moveNoReplace(item.absoluteFilePath(), to))
                return std::unexpected(platformError(QStringLiteral("Couldn't move"), item.absoluteFilePath()));
            results << to;
        }
    } else {
        QString name = baseName(archiveAbs);
        // A slash would split the name into folders, so "a/b" becomes "a-b"; colons are replaced
        // the same way.
        name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
        if (name.isEmpty())
            name = QStringLiteral("Archive");
        QString to = QDir(parent).filePath(name);
        // Tries "Photos", "Photos 2", "Photos 3" and so on. The link test counts a dangling link
        // as taken, which exists() alone would miss.
        for (int n = 2; QFileInfo::exists(to) || QFileInfo(to).isSymLink(); ++n)
            to = QDir(parent).filePath(name + QLatin1Char(' ') + QString::number(n));
        // The scratch folder itself becomes the result, so the items inside aren't moved one by
        // one. Its path is cleared below because Scratch no longer owns it.
        if (!moveNoReplace(scratch.temporary, to))
            return std::unexpected(platformError(QStringLiteral("Couldn't move the unpacked items into"), to));
        scratch.temporary.clear();
        results << to;
    }

    // 11: origin marks
    const auto mark = options.keepQuarantine ? quarantine(archiveAbs) : std::nullopt;
    // Three outcomes: a mark that was found is copied to the results, no mark leaves them alone,
    // and without keepQuarantine the empty optional strips the origin attributes.
    if (!options.keepQuarantine || mark)
        for (const QString& r : std::as_const(results))
            applyQuarantine(mark, r);

    // 12, 13
    if (options.trashArchive)
        trashArchive(archiveAbs);
    // `counted` wasn't empty, so there is at least one result. One gives its own path; several
    // give the folder that holds them.
    return results.size() == 1 ? results.first() : parent;
}

} // namespace quavelin
