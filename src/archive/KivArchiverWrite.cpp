#include "archive/KivArchiver.h"

#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quavelin {

namespace {

// One step of setting up a libarchive writer, in order.
struct WriterStep {
    enum class Kind { format, filter, option, formatOption, passphrase };
    Kind kind;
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

int bzip2Level(KivArchiveLevel level) { return level == KivArchiveLevel::store ? 1 : libarchiveLevel(level); }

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

std::optional<QList<WriterStep>> writerSteps(const KivArchiveOptions& o, const QString& volumeName)
{
    using K = WriterStep::Kind;
    const QString level = QString::number(libarchiveLevel(o.level));
    QList<WriterStep> steps;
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
    // libarchive writes Zstandard and LZ4 itself, so these need no outside tool.
    case KivArchiveFormat::tarZst:
        tarWith(QStringLiteral("zstd"), QStringLiteral("ZSTD"), QStringLiteral("zstd:compression-level="), zstdLevel(o.level));
        break;
    case KivArchiveFormat::tarLz4:
        tarWith(QStringLiteral("lz4"), QStringLiteral("LZ4"), QStringLiteral("lz4:compression-level="), lz4Level(o.level));
        break;
    case KivArchiveFormat::iso:
        steps << WriterStep{K::format, QStringLiteral("ISO"), QStringLiteral("iso9660")};
        // Rock Ridge keeps long names, links and modes; Joliet is for other systems.
        steps << WriterStep{K::option, QStringLiteral("ISO options"),
                            QStringLiteral("iso9660:rockridge,iso9660:joliet=long,iso9660:iso-level=3")};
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
    const char* text = archive_error_string(a);
    const QString detail = text && *text ? QString::fromUtf8(text) : QStringLiteral("error ") + QString::number(status);
    return KivArchiveError::failed(label + QStringLiteral(": ") + detail);
}

KivArchiveResult<void> check(int status, archive* a, const QString& label)
{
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
    }
    return ARCHIVE_FATAL;
}

QString readLink(const QString& path)
{
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf.data(), buf.size());
    if (n < 0)
        return {};
    return QFile::decodeName(QByteArray(buf.data(), int(n)));
}

} // namespace

QStringList KivArchiver::writerOptions(const KivArchiveOptions& options, const QString& volumeName)
{
    QStringList out;
    if (auto steps = writerSteps(options, volumeName))
        for (const WriterStep& s : *steps)
            if (s.kind == WriterStep::Kind::option)
                out << s.value;
    return out;
}

KivArchiveResult<void> KivArchiver::write(const QList<Entry>& entries, const QString& output,
                                          const KivArchiveOptions& options, qint64 total, const Progress& progress,
                                          const CancelToken& cancel, const QString& volumeName)
{
    localeReady();
    const auto steps = writerSteps(options, volumeName);
    if (!steps)
        return std::unexpected(KivArchiveError::failed(KivArchiveFormats::title(options.format)
                                                       + QStringLiteral(" isn't written this way.")));
    std::unique_ptr<archive, decltype(&archive_write_free)> handle(archive_write_new(), &archive_write_free);
    archive* a = handle.get();
    if (!a)
        return std::unexpected(KivArchiveError::failed(QStringLiteral("The archive couldn't be started.")));

    for (const WriterStep& s : *steps)
        if (auto ok = check(applyStep(a, s), a, s.label); !ok)
            return ok;
    if (auto ok = check(archive_write_open_filename(a, QFile::encodeName(output).constData()), a,
                        QStringLiteral("Couldn't create the archive"));
        !ok)
        return ok;

    std::vector<char> buffer(copyBlock, 0);
    qint64 written = 0;
    total = std::max<qint64>(total, 1);
    for (const Entry& entry : entries) {
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        if (!e)
            continue;
        archive_entry_update_pathname_utf8(e.get(), entry.path.toUtf8().constData());
        struct stat st {};
        const QByteArray source = QFile::encodeName(entry.source);
        if (::lstat(source.constData(), &st) != 0)
            continue; // gone since it was listed
        archive_entry_set_perm(e.get(), st.st_mode & 07777);
        archive_entry_set_mtime(e.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (entry.isDirectory) {
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            archive_entry_set_size(e.get(), 0);
        } else if (entry.isLink) {
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_update_symlink_utf8(e.get(), readLink(entry.source).toUtf8().constData());
            archive_entry_set_size(e.get(), 0);
        } else {
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_size(e.get(), st.st_size);
        }
        if (auto ok = check(archive_write_header(a, e.get()), a, entry.path); !ok)
            return ok;
        if (entry.isDirectory || entry.isLink)
            continue;

        const QString unreadable = QFileInfo(entry.source).fileName() + QStringLiteral(" couldn't be read.");
        const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return std::unexpected(KivArchiveError::failed(unreadable));
        std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
            ::close(*p);
            delete p;
        });
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0)
                return std::unexpected(KivArchiveError::failed(unreadable));
            if (n == 0)
                break;
            if (archive_write_data(a, buffer.data(), size_t(n)) < 0)
                return std::unexpected(libarchiveFailure(entry.path, a, ARCHIVE_FATAL));
            written += n;
            if (progress)
                progress(std::min(0.95, double(written) / double(total) * 0.95));
            if (cancel.isCancelled())
                return std::unexpected(KivArchiveError::cancelled());
        }
    }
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
    if (o.level != KivArchiveLevel::store)
        args << QStringLiteral("-m0=") + sevenZipToolMethod(o.method);
    if (o.encryptNames)
        args << QStringLiteral("-mhe=on");
    // Links are stored as links, never as the files they point to.
    args << QStringLiteral("-snl");
    if (o.leaveOutMacFiles)
        args << QStringLiteral("-xr!.DS_Store") << QStringLiteral("-xr!._*") << QStringLiteral("-xr!__MACOSX");
    args << QStringLiteral("--") << output << items;
    return args;
}

KivArchiveResult<void> KivArchiver::run7zz(const QString& tool, const QStringList& items, const QString& output,
                                           const KivArchiveOptions& options, const CancelToken& cancel)
{
    auto r = runProcessOutput(tool, sevenZipArguments(items, output, options), std::nullopt,
                              options.password.toUtf8() + '\n', false, cancel, true);
    if (!r)
        return std::unexpected(r.error());
    return {};
}

QStringList KivArchiver::rarArguments(const QStringList& items, const QString& output, const KivArchiveOptions& o,
                                      const std::optional<QString>& volume)
{
    QStringList args{QStringLiteral("a"), QStringLiteral("-idq"), QStringLiteral("-y"), QStringLiteral("-r"),
                     QStringLiteral("-ep1"), QStringLiteral("-m") + QString::number(rarLevel(o.level))};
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
    std::optional<QByteArray> input;
    if (!options.password.isEmpty())
        input = options.password.toUtf8() + '\n';
    auto r = runProcessOutput(tool, rarArguments(items, output, options, volume), std::nullopt, input, false, cancel, true);
    if (!r)
        return std::unexpected(r.error());
    return {};
}

} // namespace quavelin
