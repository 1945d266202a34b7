/*
 * Moves and copies through system calls on native paths, so that exclusive creation and errno
 * decide the outcome, not an earlier look. move tries a no-replace rename, then a hard link for a
 * regular file, and last copyTree followed by removeTree; copy goes to copyTree directly. copyTree
 * recurses through folders and gives regular files to copyFile. moveInto and copyInto share
 * intoFolder, which tries numbered names for as long as the operation reports targetExists, so
 * that error has to mean a clash at the final target and nothing else.
 */
#include "platform/FileMoves.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quavelin::FileMoves {

namespace {

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

Error fromErrno(int e)
{
    if (e == EEXIST || e == ENOTEMPTY)
        return Error::targetExists;
    if (e == ENOENT)
        return Error::sourceMissing;
    return Error::failed;
}

// lstat looks at the link itself, so a link whose target is gone still counts as occupying the
// name.
bool exists(const std::string& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// Removes what a failed copy left behind; only called on paths this copy created.
void removeTree(const std::string& p)
{
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return;
    // A link to a folder is not a folder to lstat: it is unlinked, and the tree it points to
    // stays.
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = ::opendir(p.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                removeTree(p + "/" + name);
            }
            ::closedir(d);
        }
        ::rmdir(p.c_str());
    } else {
        ::unlink(p.c_str());
    }
}

void copyTimes(const std::string& to, const struct stat& st)
{
    // utimensat expects the access time first, then the modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::expected<void, Error> copyFile(const std::string& from, const std::string& to, const struct stat& st)
{
    // With O_NOFOLLOW the open fails if a link has taken the file's place since copyTree's lstat.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return std::unexpected(fromErrno(errno));
    // O_EXCL: the target must not exist, also if one appears after any look.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        // Saved first, because close may overwrite errno.
        const int e = errno;
        ::close(in);
        return std::unexpected(fromErrno(e));
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        ssize_t done = 0;
        // write may take less than it was given: with n = 1000 and w = 600, the next round writes
        // 400 bytes from offset 600.
        while (done < n) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // move deletes the source after a successful copy, so the data has to reach the disk before
    // success is reported.
    if (ok && ::fsync(out) != 0)
        ok = false;
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(to.c_str());
        return std::unexpected(Error::failed);
    }
    // Set after the last write, since writing changes the modification time.
    copyTimes(to, st);
    return {};
}

std::expected<void, Error> copyTree(const std::string& from, const std::string& to)
{
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return std::unexpected(fromErrno(errno));
    if (S_ISLNK(st.st_mode)) {
        // st_size is the length of the link's text; where it is 0, 4096 is assumed. readlink adds
        // no terminator, so the string is cut to the returned length: a link to "abc" gets 4 bytes
        // and is resized to 3.
        std::string target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return std::unexpected(fromErrno(errno));
        target.resize(size_t(n));
        if (::symlink(target.c_str(), to.c_str()) != 0)
            return std::unexpected(fromErrno(errno));
        return {};
    }
    if (S_ISREG(st.st_mode))
        return copyFile(from, to, st);
    // Sockets, pipes and devices are refused, and one of them inside a folder fails the copy of
    // the whole folder.
    if (!S_ISDIR(st.st_mode))
        return std::unexpected(Error::failed);
    // The owner's full access is added so that entries can be created inside: a 0555 folder is
    // made as 0755 at most and gets 0555 back after its contents. An existing target fails here,
    // before anything was made that would need removing.
    if (::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return std::unexpected(fromErrno(errno));
    DIR* d = ::opendir(from.c_str());
    if (!d) {
        removeTree(to);
        return std::unexpected(fromErrno(errno));
    }
    Error failure = Error::failed;
    bool ok = true;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (auto r = copyTree(from + "/" + name, to + "/" + name); !r) {
            ok = false;
            failure = r.error();
            break;
        }
    }
    ::closedir(d);
    if (!ok) {
        removeTree(to);
        // A clash inside the fresh folder cannot be the caller's target clash.
        return std::unexpected(failure == Error::targetExists ? Error::failed : failure);
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    // Comes after the contents, because each entry created in the folder changes its modification
    // time.
    copyTimes(to, st);
    return {};
}

} // namespace

QString describe(Error error)
{
    switch (error) {
    case Error::targetExists:
        return QStringLiteral("An item with that name already exists.");
    case Error::sourceMissing:
        return QStringLiteral("That file is no longer available.");
    case Error::failed:
        break;
    }
    return QStringLiteral("The file couldn't be moved.");
}

std::expected<void, Error> copy(const QString& from, const QString& to)
{
    const std::string src = native(from), dst = native(to);
    if (!exists(src))
        return std::unexpected(Error::sourceMissing);
    // Only an early answer: a target that appears after this look still makes the exclusive
    // creation in copyTree fail with targetExists.
    if (exists(dst))
        return std::unexpected(Error::targetExists);
    return copyTree(src, dst);
}

std::expected<void, Error> move(const QString& from, const QString& to)
{
    const std::string src = native(from), dst = native(to);
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    const int e = errno;
    if (e != EXDEV && e != EINVAL && e != ENOSYS)
        return std::unexpected(fromErrno(e));
    // Another file system, or one without no-replace renames.
    if (!exists(src))
        return std::unexpected(Error::sourceMissing);
    // Hard links can't cross file systems, so EXDEV goes straight to the copy.
    if (e != EXDEV) {
        struct stat st {};
        if (::lstat(src.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // A hard link fails when the target exists, and is atomic.
            if (::link(src.c_str(), dst.c_str()) == 0) {
                ::unlink(src.c_str());
                return {};
            }
            if (errno == EEXIST)
                return std::unexpected(Error::targetExists);
        }
    }
    if (auto copied = copyTree(src, dst); !copied)
        return copied;
    removeTree(src);
    return {};
}

QString numberedName(const QString& name, int number)
{
    if (number < 2)
        return name;
    // Only the last dot counts: "archive.tar.gz" with 2 has it at index 11 and gives "archive.tar
    // 2.gz". A name ending in a dot has no extension, so "notes." gives "notes. 2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot ("".profile") is part of the name, not an extension.
    if (dot <= 0 || dot == name.size() - 1)
        return QStringLiteral("%1 %2").arg(name).arg(number);
    return QStringLiteral("%1 %2%3").arg(name.left(dot)).arg(number).arg(name.mid(dot));
}

QString freeName(const QString& folder, const QString& name)
{
    // The name is free only at the moment of the look; nothing reserves it.
    for (int n = 1;; ++n) {
        const QString candidate = numberedName(name, n);
        if (!exists(native(folder + QLatin1Char('/') + candidate)))
            return candidate;
    }
}

namespace {

template <class Op>
std::expected<QString, Error> intoFolder(const QString& from, const QString& folder, Op op)
{
    // Without cleanPath a folder given as "/a/b/" would have an empty file name. The root "/"
    // still has none and is refused.
    const QString name = QFileInfo(QDir::cleanPath(from)).fileName();
    if (name.isEmpty())
        return std::unexpected(Error::failed);
    for (int n = 1; n < 100000; ++n) {
        const QString target = QDir::cleanPath(folder + QLatin1Char('/') + numberedName(name, n));
        // The item itself counts as well: moving "/d/a.txt" into "/d" finds "a.txt" taken and ends
        // at "/d/a 2.txt".
        if (exists(native(target)))
            continue;
        auto done = op(from, target);
        if (done)
            return target;
        // Only a clash is worth another number; other errors would come back with the next name
        // too.
        if (done.error() != Error::targetExists)
            return std::unexpected(done.error());
    }
    return std::unexpected(Error::targetExists);
}

} // namespace

std::expected<QString, Error> moveInto(const QString& from, const QString& folder)
{
    return intoFolder(from, folder, [](const QString& a, const QString& b) { return move(a, b); });
}

std::expected<QString, Error> copyInto(const QString& from, const QString& folder)
{
    return intoFolder(from, folder, [](const QString& a, const QString& b) { return copy(a, b); });
}

} // namespace quavelin::FileMoves
