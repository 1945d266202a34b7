/*
 * Writes archives, in process through libarchive or by running a 7z or RAR tool. For libarchive,
 * writerSteps turns the options into an ordered list of settings, and write applies them to a
 * handle, opens the output and copies in each entry that KivArchiveWalk gives. Zstandard output
 * leaves libarchive as plain TAR blocks and goes through ZstdFile, which compresses and writes it.
 * For the tools, the argument builders make the command line and the run methods send the password
 * through standard input.
 */
#include "archive/KivArchiver.h"
#include "archive/KivArchiverWalk.h"

#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <utility>
#include <vector>
#include <zstd.h>

namespace quavelin {

namespace {

// One step of setting up a libarchive writer, in order.
struct WriterStep {
    // `zstd` is compressed by libzstd's own workers behind the writer, with the level in `value`.
    enum class Kind { format, filter, option, formatOption, passphrase, zstd };
    Kind kind;
    // Put in front of libarchive's message when the step fails, so an error names the setting and
    // not its value, which may be the passphrase.
    QString label;
    QString value;      // format or filter name, option string, or the passphrase
    QString module = {}; // for formatOption: module, option name in `option`
    QString option = {};
};

int libarchiveLevel(KivArchiveLevel level)
{
    switch (level) {
    case KivArchiveLevel::store: return 0;
    case KivArchiveLevel::fast: return 1;
    case KivArchiveLevel::normal: return 6;
    case KivArchiveLevel::best: return 9;
    }
    return 6;
}

// bzip2 has no level 0, so "store" takes its lowest, 1.
int bzip2Level(KivArchiveLevel level) { return level == KivArchiveLevel::store ? 1 : libarchiveLevel(level); }

// Level 0 would mean zstd's default and not "no compression", so "store" shares level 1 with
// "fast".
int zstdLevel(KivArchiveLevel level)
{
    switch (level) {
    case KivArchiveLevel::store:
    case KivArchiveLevel::fast: return 1;
    case KivArchiveLevel::normal: return 3;
    case KivArchiveLevel::best: return 19;
    }
    return 3;
}

int lz4Level(KivArchiveLevel level) { return level == KivArchiveLevel::best ? 9 : 1; }

QString sevenZipMethod(KivArchiveMethod m)
{
    switch (m) {
    case KivArchiveMethod::lzma2: return QStringLiteral("lzma2");
    case KivArchiveMethod::ppmd: return QStringLiteral("ppmd");
    case KivArchiveMethod::bzip2: return QStringLiteral("bzip2");
    case KivArchiveMethod::deflate: return QStringLiteral("deflate");
    }
    return QStringLiteral("lzma2");
}

// The same methods as in sevenZipMethod, spelled the way the command-line tool's -m0 switch names
// them; the other spelling is for libarchive's option string.
QString sevenZipToolMethod(KivArchiveMethod m)
{
    switch (m) {
    case KivArchiveMethod::lzma2: return QStringLiteral("LZMA2");
    case KivArchiveMethod::ppmd: return QStringLiteral("PPMd");
    case KivArchiveMethod::bzip2: return QStringLiteral("BZip2");
    case KivArchiveMethod::deflate: return QStringLiteral("Deflate");
    }
    return QStringLiteral("LZMA2");
}

int rarLevel(KivArchiveLevel level)
{
    switch (level) {
    case KivArchiveLevel::store: return 0;
    case KivArchiveLevel::fast: return 1;
    case KivArchiveLevel::normal: return 3;
    case KivArchiveLevel::best: return 5;
    }
    return 3;
}

// The order of the list matters: libarchive refuses an option whose format or filter hasn't been
// set yet, so those steps come first. Formats without a case here give nullopt, which write turns
// into an error.
std::optional<QList<WriterStep>> writerSteps(const KivArchiveOptions& o, const QString& volumeName)
{
    using K = WriterStep::Kind;
    const QString level = QString::number(libarchiveLevel(o.level));
    QList<WriterStep> steps;
    // For a filter inside libarchive: tarGz at level "best" gives the format paxr, the filter gzip
    // and the option "gzip:compression-level=9".
    auto tarWith = [&](const QString& filter, const QString& label, const QString& option, int filterLevel) {
        steps << WriterStep{K::format, QStringLiteral("TAR"), QStringLiteral("paxr")};
        steps << WriterStep{K::filter, label, filter};
        steps << WriterStep{K::option, label + QStringLiteral(" level"), option + QString::number(filterLevel)};
    };
    switch (o.format) {
    case KivArchiveFormat::zip:
        steps << WriterStep{K::format, QStringLiteral("ZIP"), QStringLiteral("zip")};
        steps << WriterStep{K::option, QStringLiteral("ZIP names"), QStringLiteral("zip:hdrcharset=UTF-8")};
        steps << WriterStep{K::option, QStringLiteral("ZIP compression"),
                            o.level == KivArchiveLevel::store
                                ? QStringLiteral("zip:compression=store")
                                : QStringLiteral("zip:compression=deflate,zip:compression-level=") + level};
        // Without a password neither step is added, and the ZIP is written unlocked whatever
        // `lock` says.
        if (!o.password.isEmpty()) {
            steps << WriterStep{K::option, QStringLiteral("ZIP password"),
                                o.lock == KivArchiveLock::aes256 ? QStringLiteral("zip:encryption=aes256")
                                                                 : QStringLiteral("zip:encryption=traditional")};
            steps << WriterStep{K::passphrase, QStringLiteral("ZIP password"), o.password};
        }
        break;
    case KivArchiveFormat::sevenZip:
        steps << WriterStep{K::format, QStringLiteral("7z"), QStringLiteral("7zip")};
        steps << WriterStep{K::option, QStringLiteral("7z method"),
                            QStringLiteral("7zip:compression=")
                                + (o.level == KivArchiveLevel::store ? QStringLiteral("copy") : sevenZipMethod(o.method))};
        // The copy method chosen for "store" compresses nothing, so it gets no level.
        if (o.level != KivArchiveLevel::store)
            steps << WriterStep{K::option, QStringLiteral("7z level"), QStringLiteral("7zip:compression-level=") + level};
        break;
    case KivArchiveFormat::tar:
        steps << WriterStep{K::format, QStringLiteral("TAR"), QStringLiteral("paxr")};
        break;
    case KivArchiveFormat::tarGz:
        tarWith(QStringLiteral("gzip"), QStringLiteral("GZIP"), QStringLiteral("gzip:compression-level="), libarchiveLevel(o.level));
        break;
    case KivArchiveFormat::tarBz2:
        tarWith(QStringLiteral("bzip2"), QStringLiteral("BZIP2"), QStringLiteral("bzip2:compression-level="), bzip2Level(o.level));
        break;
    case KivArchiveFormat::tarXz:
        tarWith(QStringLiteral("xz"), QStringLiteral("XZ"), QStringLiteral("xz:compression-level="), libarchiveLevel(o.level));
        break;
    // Zstandard and LZ4 are written in process, so these need no outside tool.
    case KivArchiveFormat::tarZst:
        steps << WriterStep{K::format, QStringLiteral("TAR"), QStringLiteral("paxr")};
        // No filter step goes with it: libarchive hands out the bare TAR. The value looks like a
        // libarchive option so that writerOptions can list it, but write only takes the number
        // after the "=".
        steps << WriterStep{K::zstd, QStringLiteral("ZSTD level"), QStringLiteral("zstd:compression-level=") + QString::number(zstdLevel(o.level))};
        break;
    case KivArchiveFormat::tarLz4:
        tarWith(QStringLiteral("lz4"), QStringLiteral("LZ4"), QStringLiteral("lz4:compression-level="), lz4Level(o.level));
        break;
    case KivArchiveFormat::iso:
        steps << WriterStep{K::format, QStringLiteral("ISO"), QStringLiteral("iso9660")};
        // Rock Ridge keeps long names, links and modes; Joliet is for other systems.
        steps << WriterStep{K::option, QStringLiteral("ISO options"),
                            QStringLiteral("iso9660:rockridge,iso9660:joliet=long,iso9660:iso-level=3")};
        // Passed as a value of its own and not inside an option string, where a comma in a name
        // such as "Photos, old" would be read as the start of another option.
        if (!volumeName.isEmpty())
            steps << WriterStep{K::formatOption, QStringLiteral("ISO volume name"), volumeName, QStringLiteral("iso9660"),
                                QStringLiteral("volume-id")};
        break;
    default:
        return std::nullopt;
    }
    return steps;
}

KivArchiveError libarchiveFailure(const QString& label, archive* a, int status)
{
    // libarchive may have no message to give; the status number then stands in, as in "error -30".
    const char* text = archive_error_string(a);
    const QString detail = text && *text ? QString::fromUtf8(text) : QStringLiteral("error ") + QString::number(status);
    return KivArchiveError::failed(label + QStringLiteral(": ") + detail);
}

KivArchiveResult<void> check(int status, archive* a, const QString& label)
{
    // libarchive's codes fall as they get worse: OK is 0, WARN -20, FAILED -25 and FATAL -30. A
    // warning therefore passes and the job goes on, while the last two stop it.
    if (status >= ARCHIVE_WARN)
        return {};
    return std::unexpected(libarchiveFailure(label, a, status));
}

int applyStep(archive* a, const WriterStep& s)
{
    const QByteArray value = s.value.toUtf8();
    switch (s.kind) {
    case WriterStep::Kind::format:
        return archive_write_set_format_by_name(a, value.constData());
    case WriterStep::Kind::filter:
        return archive_write_add_filter_by_name(a, value.constData());
    case WriterStep::Kind::option:
        return archive_write_set_options(a, value.constData());
    case WriterStep::Kind::formatOption:
        return archive_write_set_format_option(a, s.module.toUtf8().constData(), s.option.toUtf8().constData(),
                                               value.constData());
    case WriterStep::Kind::passphrase:
        return archive_write_set_passphrase(a, value.constData());
    case WriterStep::Kind::zstd:
        // Nothing to set on the handle; write picks this step out itself and opens a ZstdFile for
        // it.
        return ARCHIVE_OK;
    }
    return ARCHIVE_FATAL;
}

QString readLink(const QString& path)
{
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf.data(), buf.size());
    if (n < 0)
        return {};
    // readlink adds no closing zero, so the length has to come from its result.
    return QFile::decodeName(QByteArray(buf.data(), int(n)));
}

// A Zstandard file written by libzstd's workers while the archive is put
// together on the job's thread (libarchive's own filter compresses on that
// thread alone). Jobs are kept small, so that the workers' buffers stay a few
// megabytes each.
class ZstdFile {
public:
    static constexpr int jobSize = 1 << 20;

    ZstdFile() = default;
    ZstdFile(const ZstdFile&) = delete;
    ZstdFile& operator=(const ZstdFile&) = delete;
    // Runs on each way out. After a successful finish the descriptor is already -1; after an
    // abandoned or failed job it is closed here.
    ~ZstdFile()
    {
        if (m_cctx)
            ZSTD_freeCCtx(m_cctx);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Workers for a level: the fast levels run on several cores; the slow
    // ones need so much memory per worker that one is enough.
    static int workers(int level)
    {
        // With zstdLevel's values this splits 1 and 3 from 19. Zero workers means that the calling
        // thread compresses.
        if (level > 9)
            return 0;
        // hardware_concurrency may answer 0 when it can't tell, which becomes 1 here; a machine
        // with 16 cores gets 4.
        return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    }

    // On false, whatever was opened or allocated stays in the members and the destructor frees it.
    // write and finish need an open that succeeded.
    bool open(const QByteArray& path, int level)
    {
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        m_cctx = ZSTD_createCCtx();
        if (m_fd < 0 || !m_cctx)
            return false;
        ZSTD_CCtx_setParameter(m_cctx, ZSTD_c_compressionLevel, level);
        // Adds a checksum of the content to the frame, so that unpacking can notice damage.
        ZSTD_CCtx_setParameter(m_cctx, ZSTD_c_checksumFlag, 1);
        // Without thread support in the library these fail, and it compresses on this thread.
        if (const int n = workers(level); n > 0 && !ZSTD_isError(ZSTD_CCtx_setParameter(m_cctx, ZSTD_c_nbWorkers, n)))
            ZSTD_CCtx_setParameter(m_cctx, ZSTD_c_jobSize, jobSize);
        m_out.resize(ZSTD_CStreamOutSize());
        return true;
    }

    // Takes the whole block before it returns, so the caller may reuse its buffer. Compressed
    // bytes may still wait inside zstd until finish.
    bool write(const void* data, size_t size)
    {
        ZSTD_inBuffer in{data, size, 0};
        return pump(in, ZSTD_e_continue);
    }

    void abandon() { m_abandoned = true; }

    bool finish()
    {
        // Reported as success, with the frame left unended: the job has already failed or been
        // cancelled, and closing the writer should cost no more work.
        if (m_abandoned)
            return true;
        ZSTD_inBuffer in{nullptr, 0, 0};
        if (!pump(in, ZSTD_e_end))
            return false;
        // The member is cleared first, so the destructor can't close the same descriptor again.
        // The result of close counts, since a file system may report a failed write only there.
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

    QString error() const { return m_error; }

private:
    // Compresses `in` and writes out all that comes of it, one buffer at a time. Both modes share
    // the loop and differ only in when they are done.
    bool pump(ZSTD_inBuffer& in, ZSTD_EndDirective mode)
    {
        for (;;) {
            ZSTD_outBuffer out{m_out.data(), m_out.size(), 0};
            const size_t left = ZSTD_compressStream2(m_cctx, &out, &in, mode);
            if (ZSTD_isError(left)) {
                m_error = QString::fromUtf8(ZSTD_getErrorName(left));
                return false;
            }
            // write may take only part of the buffer: with 100 bytes to go and 60 taken, the next
            // turn starts at byte 60. An interrupted call is simply repeated.
            for (size_t done = 0; done < out.pos;) {
                const ssize_t n = ::write(m_fd, m_out.data() + done, out.pos - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    m_error = QString::fromLocal8Bit(std::strerror(errno));
                    return false;
                }
                done += size_t(n);
            }
            // While continuing, it is enough that all input was taken in. At the end, zstd returns
            // how much it still has to flush, and only 0 means that the frame is complete.
            const bool settled = mode == ZSTD_e_continue ? in.pos == in.size : left == 0;
            if (settled)
                return true;
        }
    }

    // Owned by this object; -1 while nothing is open.
    int m_fd = -1;
    bool m_abandoned = false;
    ZSTD_CCtx* m_cctx = nullptr;
    std::vector<char> m_out;
    // Set by pump alone, and read by the two callbacks below to fill libarchive's error.
    QString m_error;
};

// libarchive calls this with each block of finished TAR. It expects the number of bytes taken, or
// -1; ZstdFile::write takes a block whole or fails, so there is no partial count.
la_ssize_t zstdWrite(archive* a, void* client, const void* buffer, size_t length)
{
    auto* file = static_cast<ZstdFile*>(client);
    if (!file->write(buffer, length)) {
        archive_set_error(a, EIO, "%s", file->error().toUtf8().constData());
        return -1;
    }
    return la_ssize_t(length);
}

// Called when the writer is closed, whether by write itself or by archive_write_free after an
// early return. Only in the first case does finish still end the frame.
int zstdClose(archive* a, void* client)
{
    auto* file = static_cast<ZstdFile*>(client);
    if (!file->finish()) {
        archive_set_error(a, EIO, "%s", file->error().toUtf8().constData());
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

} // namespace

// Lists the option strings that a write would use, without starting one. The passphrase and the
// ISO volume name are left out, and a format that libarchive doesn't write here gives an empty
// list.
QStringList KivArchiver::writerOptions(const KivArchiveOptions& options, const QString& volumeName)
{
    QStringList out;
    if (auto steps = writerSteps(options, volumeName))
        for (const WriterStep& s : *steps)
            if (s.kind == WriterStep::Kind::option || s.kind == WriterStep::Kind::zstd)
                out << s.value;
    return out;
}

KivArchiveResult<void> KivArchiver::write(const QStringList& items, bool leaveOutMacFiles, const QString& output,
                                          const KivArchiveOptions& options, qint64 total, const Progress& progress,
                                          const CancelToken& cancel, const QString& volumeName)
{
    localeReady();
    const auto steps = writerSteps(options, volumeName);
    if (!steps)
        return std::unexpected(KivArchiveError::failed(KivArchiveFormats::title(options.format)
                                                       + QStringLiteral(" isn't written this way.")));
    // Declared before the writer's handle, so that the writer (whose last
    // act is to close its output) goes first.
    ZstdFile zstdFile;
    std::unique_ptr<archive, decltype(&archive_write_free)> handle(archive_write_new(), &archive_write_free);
    archive* a = handle.get();
    if (!a)
        return std::unexpected(KivArchiveError::failed(QStringLiteral("The archive couldn't be started.")));
    // A writer given up on is not finished first: nothing more is compressed for it.
    struct GiveUp {
        ZstdFile& file;
        // This guard is declared after the handle and the file, so on an early return it is
        // destroyed before them. By the time archive_write_free closes the output, the file is
        // marked abandoned and zstdClose has nothing to compress.
        bool finished = false;
        ~GiveUp()
        {
            if (!finished)
                file.abandon();
        }
    } giveUp{zstdFile};

    std::optional<int> zstd;
    for (const WriterStep& s : *steps) {
        // From "zstd:compression-level=19" this takes 19. Having a value in `zstd` is also what
        // sends the output through zstdFile below.
        if (s.kind == WriterStep::Kind::zstd)
            zstd = s.value.section(QLatin1Char('='), 1).toInt();
        else if (auto ok = check(applyStep(a, s), a, s.label); !ok)
            return ok;
    }
    const QByteArray outputName = QFile::encodeName(output);
    const int opened = [&] {
        if (!zstd)
            return archive_write_open_filename(a, outputName.constData());
        if (!zstdFile.open(outputName, *zstd)) {
            archive_set_error(a, errno, "%s", std::strerror(errno));
            return ARCHIVE_FATAL;
        }
        // Whole blocks go to the compressor as they fill; the last one is not padded.
        archive_write_set_bytes_in_last_block(a, 1);
        // No open callback, as the file is open already, and no free callback, as zstdFile is a
        // local that cleans up after itself.
        return archive_write_open2(a, &zstdFile, nullptr, zstdWrite, zstdClose, nullptr);
    }();
    if (auto ok = check(opened, a, QStringLiteral("Couldn't create the archive")); !ok)
        return ok;

    std::vector<char> buffer(copyBlock, 0);
    qint64 written = 0;
    // Empty files or folders alone add up to 0, which must not become a divisor.
    total = std::max<qint64>(total, 1);
    // Progress is told when it has moved by a thousandth, not for every block.
    int told = -1;
    auto report = [&] {
        // Ends at 0.95, leaving the rest for what follows the copying. Half of the bytes give
        // 0.475, which is step 475. The cap also holds when files have grown since `total` was
        // measured.
        const double fraction = std::min(0.95, double(written) / double(total) * 0.95);
        if (const int step = int(fraction * 1000); progress && step != told) {
            told = step;
            progress(fraction);
        }
    };
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
    if (!e)
        return std::unexpected(KivArchiveError::failed(QStringLiteral("The archive couldn't be started.")));
    KivArchiveWalk walk(items, leaveOutMacFiles);
    KivArchiveWalk::Item item;
    while (walk.next(item)) {
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
        if (!item.readable)
            continue; // gone, or never there
        // One entry object serves the whole walk, so the last item's fields, such as a link
        // target, must be wiped first.
        archive_entry_clear(e.get());
        archive_entry_update_pathname_utf8(e.get(), item.path.constData());
        const struct stat& st = item.st;
        archive_entry_set_perm(e.get(), st.st_mode & 07777);
        archive_entry_set_mtime(e.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (item.isDirectory()) {
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            archive_entry_set_size(e.get(), 0);
        } else if (item.isLink()) {
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            // The link's own target text is stored; what it points to is neither opened nor
            // checked.
            archive_entry_update_symlink_utf8(e.get(), readLink(QFile::decodeName(item.source)).toUtf8().constData());
            archive_entry_set_size(e.get(), 0);
        } else {
            archive_entry_set_filetype(e.get(), AE_IFREG);
            // The size goes into the header, so it must be known before any data. Whatever is
            // neither folder, link nor regular file also lands in this branch, with size 0, and
            // gets no data below.
            archive_entry_set_size(e.get(), item.size());
        }
        const QString shownPath = QString::fromUtf8(item.path);
        if (auto ok = check(archive_write_header(a, e.get()), a, shownPath); !ok)
            return ok;
        if (!item.isFile())
            continue;

        // O_NOFOLLOW makes the open fail if a link has taken the file's place since lstat looked
        // at it.
        const int fd = ::open(item.source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const QString unreadable = QFile::decodeName(item.source.mid(item.source.lastIndexOf('/') + 1))
            + QStringLiteral(" couldn't be read.");
        if (fd < 0)
            return std::unexpected(KivArchiveError::failed(unreadable));
        // Closes the descriptor on each way out of this turn of the loop, including the returns in
        // the middle of a copy.
        std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
            ::close(*p);
            delete p;
        });
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0)
                return std::unexpected(KivArchiveError::failed(unreadable));
            if (n == 0)
                break;
            // The status passed on only matters when libarchive has no message of its own.
            if (archive_write_data(a, buffer.data(), size_t(n)) < 0)
                return std::unexpected(libarchiveFailure(shownPath, a, ARCHIVE_FATAL));
            written += n;
            report();
            // Asked after each block as well as for each entry, so that a cancel doesn't have to
            // wait for the end of a large file.
            if (cancel.isCancelled())
                return std::unexpected(KivArchiveError::cancelled());
        }
    }
    // Set before the close, since from here on the output is to be completed. Closing here, and
    // not leaving it to archive_write_free, lets a failure in the last blocks or the directory
    // reach the caller.
    giveUp.finished = true;
    if (auto ok = check(archive_write_close(a), a, QStringLiteral("Couldn't finish the archive")); !ok)
        return ok;
    return {};
}

// ---- Tools that write archives

QStringList KivArchiver::sevenZipArguments(const QStringList& items, const QString& output, const KivArchiveOptions& o)
{
    const int mx = o.level == KivArchiveLevel::store ? 0 : libarchiveLevel(o.level);
    // A bare -p makes the tool read the password from its standard input,
    // so it never shows on a command line.
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y"), QStringLiteral("-bd"),
                     QStringLiteral("-mx=") + QString::number(mx), QStringLiteral("-p")};
    // Left out for "store", where -mx=0 already turns compression off.
    if (o.level != KivArchiveLevel::store)
        args << QStringLiteral("-m0=") + sevenZipToolMethod(o.method);
    if (o.encryptNames)
        args << QStringLiteral("-mhe=on");
    // Links are stored as links, never as the files they point to.
    args << QStringLiteral("-snl");
    if (o.leaveOutMacFiles)
        args << QStringLiteral("-xr!.DS_Store") << QStringLiteral("-xr!._*") << QStringLiteral("-xr!__MACOSX");
    // After "--" the tool takes a name that starts with "-" as a name and not as a switch.
    args << QStringLiteral("--") << output << items;
    return args;
}

KivArchiveResult<void> KivArchiver::run7zz(const QString& tool, const QStringList& items, const QString& output,
                                           const KivArchiveOptions& options, const CancelToken& cancel)
{
    // The arguments always hold a bare -p, so a line of input is always sent. The last argument,
    // true, takes the terminal away; with one, the tool could ask there and ignore this line.
    auto r = runProcessOutput(tool, sevenZipArguments(items, output, options), std::nullopt,
                              options.password.toUtf8() + '\n', false, cancel, true);
    if (!r)
        return std::unexpected(r.error());
    return {};
}

// Only builds the list and never puts the password in it. `volume` is the size of a piece as rar
// writes it after -v; without one the archive stays whole.
QStringList KivArchiver::rarArguments(const QStringList& items, const QString& output, const KivArchiveOptions& o,
                                      const std::optional<QString>& volume)
{
    QStringList args{QStringLiteral("a"), QStringLiteral("-idq"), QStringLiteral("-y"), QStringLiteral("-r"),
                     QStringLiteral("-ep1"), QStringLiteral("-m") + QString::number(rarLevel(o.level))};
    // Has rar test the archive itself once it is written, as part of the same run.
    if (o.verify)
        args << QStringLiteral("-t");
    if (volume)
        args << QStringLiteral("-v") + *volume;
    // A bare -hp or -p makes rar ask for the password, which it reads from its standard input.
    if (!o.password.isEmpty() && KivArchiveFormats::supportsPassword(o.format))
        args << (o.encryptNames ? QStringLiteral("-hp") : QStringLiteral("-p"));
    if (o.leaveOutMacFiles)
        args << QStringLiteral("-x*.DS_Store") << QStringLiteral("-x*/._*") << QStringLiteral("-x*/__MACOSX");
    args << QStringLiteral("--") << output << items;
    return args;
}

KivArchiveResult<void> KivArchiver::runRar(const QString& tool, const QStringList& items, const QString& output,
                                           const KivArchiveOptions& options, const std::optional<QString>& volume,
                                           const CancelToken& cancel)
{
    // Without a password rar gets no switch that makes it ask, so it needs no input.
    std::optional<QByteArray> input;
    if (!options.password.isEmpty())
        input = options.password.toUtf8() + '\n';
    auto r = runProcessOutput(tool, rarArguments(items, output, options, volume), std::nullopt, input, false, cancel, true);
    if (!r)
        return std::unexpected(r.error());
    return {};
}

} // namespace quavelin
