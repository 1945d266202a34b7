/*
 * Keeps unfinished output under a temporary name until `commit` moves it to its target. The path
 * and the committed flag decide who cleans up: the destructor, `discard` and move assignment
 * delete the item unless it was committed, and an empty path means there is nothing to delete.
 */
#include "media/StagedOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavelin {

namespace {

bool occupied(const QByteArray& path)
{
    // lstat does not follow links, so a dangling link also counts as occupying the name.
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

void removeItem(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A link to a folder is removed as a link; the folder it points to keeps its contents.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace

StagedOutput::StagedOutput(const QString& finalPath, Type type) : m_type(type)
{
    const QFileInfo target(finalPath);
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Staying in the target's folder keeps the final rename within one file system.
    m_path = target.absolutePath() + QStringLiteral("/.quavelin-") + token + QStringLiteral(".part");
    if (type == Type::folder && !QDir().mkdir(m_path))
        m_path.clear();
}

StagedOutput::~StagedOutput()
{
    if (!m_committed)
        removeItem(m_path);
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : m_path(std::move(other.m_path)), m_type(other.m_type), m_committed(other.m_committed)
{
    // An empty path stops the moved-from object from deleting the item it gave away.
    other.m_path.clear();
}

StagedOutput& StagedOutput::operator=(StagedOutput&& other) noexcept
{
    if (this != &other) {
        if (!m_committed)
            removeItem(m_path);
        m_path = std::move(other.m_path);
        m_type = other.m_type;
        m_committed = other.m_committed;
        other.m_path.clear();
    }
    return *this;
}

StagedOutput::Commit StagedOutput::commit(const QString& target)
{
    if (m_committed || m_path.isEmpty())
        return Commit::failed;
    const Commit result = moveNoReplace(m_path, target);
    // After `exists` or `failed` the item is still staged, so the caller can commit again under
    // another name.
    if (result == Commit::done)
        m_committed = true;
    return result;
}

void StagedOutput::discard()
{
    if (!m_committed)
        removeItem(m_path);
}

StagedOutput::Commit StagedOutput::moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return Commit::done;
    if (errno == EEXIST)
        return Commit::exists;
    // These two codes mean the flag or the call is not supported; other errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        return Commit::failed;
    // The file system cannot rename without replacing: a hard link fails
    // when the target exists, which keeps the guarantee for files.
    struct stat st;
    if (::lstat(src.constData(), &st) != 0)
        return Commit::failed;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(src.constData(), dst.constData()) != 0)
            return errno == EEXIST ? Commit::exists : Commit::failed;
        ::unlink(src.constData());
        return Commit::done;
    }
    // Folders cannot be hard-linked, and a plain rename would replace an empty folder, so the
    // target is looked up first.
    if (occupied(dst))
        return Commit::exists;
    return ::rename(src.constData(), dst.constData()) == 0 ? Commit::done : Commit::failed;
}

} // namespace quavelin
