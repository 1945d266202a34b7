/*
 * Builds a ZIP from files and folders, and unpacks archives into a folder, both on libarchive.
 * Writing first walks the items into a flat list with a byte total, which gives progress its
 * scale, then writes one entry per list member. Unpacking pulls one header at a time, checks its
 * type, name and link target, rewrites its path to lie under the destination, and copies its data
 * blocks to a disk writer. Both look at the cancel token between entries and between blocks.
 */
#include "media/ArchiveTools.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace quavelin::ArchiveTools {

namespace {

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
// Serves the ZIP writer and the disk writer alike, since libarchive frees both with one call; the
// early returns below rely on it.
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFreer {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReadCloser>;
using Writer = std::unique_ptr<archive, WriteCloser>;
using Entry = std::unique_ptr<archive_entry, EntryFreer>;

QString archiveError(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("The archive library gave no reason.");
}

// A file or folder below an item, with the name it gets in the archive.
struct Member {
    QString path;
    QString name;
    struct stat info;
};

// Walks depth first and lists a folder before its children, so its entry precedes theirs in the
// archive. lstat keeps links as links, which also stops a link to a parent folder from causing
// endless recursion. Only regular files add to bytes: a folder with files of 3 and 5 bytes and a
// link gives four members and adds 8. One failed lstat ends the whole walk with false.
bool collect(const QString& path, const QString& name, QList<Member>& members, qint64& bytes)
{
    Member m{path, name, {}};
    if (::lstat(QFile::encodeName(path).constData(), &m.info) != 0)
        return false;
    if (!S_ISREG(m.info.st_mode) && !S_ISDIR(m.info.st_mode) && !S_ISLNK(m.info.st_mode))
        return true; // sockets, pipes and devices have no place in a ZIP
    members << m;
    if (S_ISREG(m.info.st_mode))
        bytes += m.info.st_size;
    if (!S_ISDIR(m.info.st_mode))
        return true;
    QDir dir(path);
    // Hidden entries are included, sorting by name keeps the archive order repeatable, and leaving
    // out "." and ".." keeps the recursion from revisiting this folder or its parent.
    const QStringList children = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString& child : children)
        if (!collect(dir.filePath(child), name + QLatin1Char('/') + child, members, bytes))
            return false;
    return true;
}

MediaError unreadableItem(const QString& path)
{
    return {MediaError::Code::failed,
            QStringLiteral("“%1” couldn't be read.").arg(QFileInfo(path).fileName())};
}

} // namespace

MediaResult<> writeZip(const QString& output, const QString& topFolder, const QList<ZipItem>& items,
                       const MediaProgress& progress, const CancelToken& cancel)
{
    QList<Member> members;
    qint64 total = 0;
    // Collecting comes before the output is opened, so an item that can't be read returns here
    // without touching the output path.
    for (const ZipItem& item : items)
        if (!collect(item.source, topFolder + QLatin1Char('/') + item.nameInArchive, members, total))
            return std::unexpected(unreadableItem(item.source));

    Writer zip(archive_write_new());
    archive_write_set_format_zip(zip.get());
    archive_write_set_options(zip.get(), "zip:hdrcharset=UTF-8");
    const QByteArray outName = QFile::encodeName(output);
    // The writer is freed first, so the file is closed before it is removed. Callers pass the
    // error text as a finished QString, because the archive it was read from is gone after the
    // reset.
    auto fail = [&](MediaError e) -> MediaResult<> {
        zip.reset();
        QFile::remove(output);
        return std::unexpected(e);
    };
    if (archive_write_open_filename(zip.get(), outName.constData()) != ARCHIVE_OK)
        return fail({MediaError::Code::writeFailed, archiveError(zip.get())});

    // The top folder itself.
    {
        Entry top(archive_entry_new());
        archive_entry_set_pathname_utf8(top.get(), (topFolder + QLatin1Char('/')).toUtf8().constData());
        archive_entry_set_filetype(top.get(), AE_IFDIR);
        archive_entry_set_perm(top.get(), 0755);
        archive_entry_set_mtime(top.get(), ::time(nullptr), 0);
        if (archive_write_header(zip.get(), top.get()) != ARCHIVE_OK)
            return fail({MediaError::Code::writeFailed, archiveError(zip.get())});
    }

    qint64 done = 0;
    std::vector<char> buffer(256 * 1024);
    for (const Member& m : members) {
        if (cancel.isCancelled())
            return fail(MediaError::cancelled());
        Entry entry(archive_entry_new());
        // Sets type, permissions, times and size in one go, so it must come before the link
        // branch, which overrides the size.
        archive_entry_copy_stat(entry.get(), &m.info);
        const QString name = S_ISDIR(m.info.st_mode) ? m.name + QLatin1Char('/') : m.name;
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        if (S_ISLNK(m.info.st_mode)) {
            char raw[4096];
            // readlink adds no terminator; asking for one byte less than the buffer keeps n at
            // 4095 or below, so raw[n] stays in bounds.
            const ssize_t n = ::readlink(QFile::encodeName(m.path).constData(), raw, sizeof raw - 1);
            if (n < 0)
                return fail(unreadableItem(m.path));
            raw[n] = '\0';
            archive_entry_set_symlink(entry.get(), raw);
            archive_entry_set_size(entry.get(), 0);
        }
        int fd = -1;
        if (S_ISREG(m.info.st_mode)) {
            // Opened before the header is written, so an unreadable file is reported as such
            // before its entry begins. For folders and links fd stays -1 and the data step is
            // skipped. From here on, each return has to close fd.
            fd = ::open(QFile::encodeName(m.path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return fail(unreadableItem(m.path));
        }
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK) {
            if (fd >= 0)
                ::close(fd);
            return fail({MediaError::Code::writeFailed, archiveError(zip.get())});
        }
        if (fd >= 0) {
            ssize_t n;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
                if (cancel.isCancelled()) {
                    ::close(fd);
                    return fail(MediaError::cancelled());
                }
                if (archive_write_data(zip.get(), buffer.data(), size_t(n)) < 0) {
                    ::close(fd);
                    return fail({MediaError::Code::writeFailed, archiveError(zip.get())});
                }
                done += n;
                // An archive of only folders, links or empty files has a total of 0 and must not
                // be divided by. The cap covers a file that grew after its size was collected.
                if (progress && total > 0)
                    progress(std::min(1.0, double(done) / double(total)));
            }
            ::close(fd);
            if (n < 0)
                return fail(unreadableItem(m.path));
        }
    }
    // Closing writes the ZIP's central directory, so a full disk can still show up here and the
    // result counts as a write failure.
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return fail({MediaError::Code::writeFailed, archiveError(zip.get())});
    if (progress)
        progress(1.0);
    return {};
}

// Refuses ".." as a whole path part only: "notes..txt" passes, while "a/../b" is refused even
// though it would resolve inside. A null character is refused because C paths end at it.
bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString& p : parts)
        if (p == QLatin1String(".."))
            return false;
    return true;
}

// Purely textual, without looking at the disk. For a link at "a/b/link", the target "../../c"
// walks from a/b to a, to the top, then to c, and passes; "../../../c" would climb from the top
// and is refused.
bool isSafeLinkTarget(const QString& entryName, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // Walk from the link's own folder; climbing above the top is leaving.
    QStringList path = entryName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!path.isEmpty())
        path.removeLast();
    for (const QString& p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (path.isEmpty())
                return false;
            path.removeLast();
        } else {
            path << p;
        }
    }
    return true;
}

namespace {

QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(raw);
    return {};
}

// Turns "./a/b/" into "a/b". The root entry "./" that many tar files carry becomes empty, fails
// the name check and is skipped, which loses nothing as the destination already exists.
QString cleanName(QString name)
{
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

} // namespace

MediaResult<> extract(const QString& archivePath, const QString& destination, const QString& singleFileName,
                      const MediaProgress& progress, const CancelToken& cancel)
{
    // At least 1, because the progress below divides by it.
    const qint64 size = std::max<qint64>(1, QFileInfo(archivePath).size());
    Reader in(archive_read_new());
    archive_read_support_filter_all(in.get());
    archive_read_support_format_all(in.get());
    // Raw is not part of "all" and has to be enabled separately; it bids lowest, so it only takes
    // input that no real format claims.
    archive_read_support_format_raw(in.get());
    const QByteArray name = QFile::encodeName(archivePath);
    if (archive_read_open_filename(in.get(), name.constData(), 64 * 1024) != ARCHIVE_OK)
        return std::unexpected(MediaError{MediaError::Code::unreadable, archiveError(in.get())});

    Writer disk(archive_write_disk_new());
    // Our own checks below come first; these keep libarchive from writing
    // through links or climbing out should anything slip past them.
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(disk.get());

    const QString root = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    archive_entry* entry = nullptr;
    while (true) {
        if (cancel.isCancelled())
            return std::unexpected(MediaError::cancelled());
        const int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // libarchive's codes grow more negative with severity, so a mere warning passes this test
        // and the entry is still unpacked.
        if (rc < ARCHIVE_WARN)
            return std::unexpected(MediaError{MediaError::Code::unreadable, archiveError(in.get())});
        if (archive_entry_is_encrypted(entry))
            return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("The archive is encrypted.")});

        QString relative = cleanName(entryName(entry));
        if (archive_format(in.get()) == ARCHIVE_FORMAT_RAW) {
            // Only a compressed file is a single-file archive; anything else
            // read "raw" is no archive at all.
            if (archive_filter_count(in.get()) < 2)
                return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("Not an archive.")});
            relative = singleFileName;
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
        }
        const mode_t type = archive_entry_filetype(entry);
        const bool allowedType = type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
        bool safe = allowedType && isSafeEntryName(relative);
        // A link without a readable target is passed as an empty string, which isSafeLinkTarget
        // refuses.
        if (safe && type == AE_IFLNK)
            safe = isSafeLinkTarget(relative, QString::fromUtf8(archive_entry_symlink(entry) ? archive_entry_symlink(entry) : ""));
        if (safe) {
            // A hard link names another entry relative to the archive's top, so its target gets
            // the same cleaning, check and root prefix as an entry name.
            if (const char* link = archive_entry_hardlink(entry)) {
                const QString target = cleanName(QString::fromUtf8(link));
                safe = isSafeEntryName(target);
                if (safe)
                    archive_entry_copy_hardlink(entry, QFile::encodeName(root + QLatin1Char('/') + target).constData());
            }
        }
        // A refused entry is passed over without an error; the remaining entries are still
        // unpacked and the call can succeed.
        if (!safe) {
            archive_read_data_skip(in.get());
            continue;
        }
        // Set-user and set-group bits never come along.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        archive_entry_copy_pathname(entry, QFile::encodeName(root + QLatin1Char('/') + relative).constData());
        if (archive_write_header(disk.get(), entry) < ARCHIVE_WARN)
            return std::unexpected(MediaError{MediaError::Code::failed, archiveError(disk.get())});
        // A raw entry carries no size, so regular files enter the loop whatever size they state;
        // an empty one reaches the end at once.
        if (archive_entry_size(entry) > 0 || type == AE_IFREG) {
            const void* block = nullptr;
            size_t length = 0;
            la_int64_t offset = 0;
            int r;
            while ((r = archive_read_data_block(in.get(), &block, &length, &offset)) == ARCHIVE_OK) {
                if (cancel.isCancelled())
                    return std::unexpected(MediaError::cancelled());
                if (archive_write_data_block(disk.get(), block, length, offset) < ARCHIVE_WARN)
                    return std::unexpected(MediaError{MediaError::Code::failed, archiveError(disk.get())});
                // Filter -1 is the one nearest the file, so this counts compressed bytes consumed,
                // the same unit as size.
                if (progress)
                    progress(std::min(1.0, double(archive_filter_bytes(in.get(), -1)) / double(size)));
            }
            if (r != ARCHIVE_EOF)
                return std::unexpected(MediaError{MediaError::Code::unreadable, archiveError(in.get())});
        }
        if (archive_write_finish_entry(disk.get()) < ARCHIVE_WARN)
            return std::unexpected(MediaError{MediaError::Code::failed, archiveError(disk.get())});
    }
    // The disk writer puts off some folder attributes, such as times, until close, so errors can
    // still appear here.
    if (archive_write_close(disk.get()) < ARCHIVE_WARN)
        return std::unexpected(MediaError{MediaError::Code::failed, archiveError(disk.get())});
    if (progress)
        progress(1.0);
    return {};
}

} // namespace quavelin::ArchiveTools
