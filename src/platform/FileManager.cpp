#include "platform/FileManager.h"

#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavelin {

namespace {

bool sameDevice(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev;
}

// The highest folder above the path that is still on the path's file system.
QString mountTop(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    QString top = QFileInfo(path).absolutePath();
    for (;;) {
        const QString up = QFileInfo(top).absolutePath();
        struct stat su {};
        if (up == top || ::stat(QFile::encodeName(up).constData(), &su) != 0 || su.st_dev != st.st_dev)
            return top;
        top = up;
    }
}

// A trash folder as the freedesktop.org Trash keeps it: files/ and info/, made when missing.
bool prepareTrash(const QString& trash)
{
    for (const QString& sub : {QString(), QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QByteArray p = QFile::encodeName(trash + sub);
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Reserves a name by creating its .trashinfo exclusively, then moves the item.
bool moveInto(const QString& trash, const QString& path, const QString& recordedPath)
{
    if (!prepareTrash(trash))
        return false;
    const QString name = QFileInfo(path).fileName();
    for (int n = 1; n < 10000; ++n) {
        const QString leaf = n == 1 ? name : name + QLatin1Char('.') + QString::number(n);
        const QString info = trash + QStringLiteral("/info/") + leaf + QStringLiteral(".trashinfo");
        const int fd = ::open(QFile::encodeName(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const QByteArray text = QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(recordedPath, "/")
            + QByteArrayLiteral("\nDeletionDate=")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
        const bool wrote = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        const QString target = trash + QStringLiteral("/files/") + leaf;
        if (!wrote || QFileInfo::exists(target)
            || std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(info);
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

FileManager& FileManager::shared() { return Platform::current().service<FileManager>(); }

std::unique_ptr<FileManager> FileManager::makeDefault() { return std::make_unique<LinuxFileManager>(); }

bool LinuxFileManager::moveToTrash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    const QString absolute = info.absoluteFilePath();
    const QString home = Paths::dataHome() + QStringLiteral("/Trash");
    QDir().mkpath(Paths::dataHome());
    if (sameDevice(absolute, Paths::dataHome()))
        return moveInto(home, absolute, absolute);
    // Another file system keeps its own trash at its top, with paths relative to it.
    const QString top = mountTop(absolute);
    if (top.isEmpty())
        return false;
    const QString trash = top + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const QString relative = QDir(top).relativeFilePath(absolute);
    return moveInto(trash, absolute, relative);
}

} // namespace quavelin
