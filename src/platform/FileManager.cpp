#include "platform/FileManager.h"

#include "platform/FileManager1.h"

#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavelin {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool sameDevice(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::lstat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The highest folder above the path that is still on the path's file system.
QString mountTop(const QString& path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return {};
    QString top = QFileInfo(path).absolutePath();
    for (;;) {
        const QString up = QFileInfo(top).absolutePath();
        struct stat su {};
        if (up == top || ::stat(native(up).constData(), &su) != 0 || su.st_dev != st.st_dev)
            return top;
        top = up;
    }
}

// A folder of ours: a real folder (not a link to one) that this user owns.
bool ownFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// A trash folder as the freedesktop.org Trash keeps it: files/ and info/,
// made when missing. On a shared volume each of them must be our own folder,
// so nobody can point our trash somewhere else with a link.
bool prepareTrash(const QString& trash)
{
    for (const QString& sub : {QString(), QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QString p = trash + sub;
        if (::mkdir(native(p).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (!ownFolder(p))
            return false;
    }
    return true;
}

// The trash for an item outside the home's file system: $top/.Trash/$uid
// when the administrator made a shared $top/.Trash (sticky, not a link),
// else $top/.Trash-$uid.
QString volumeTrash(const QString& top)
{
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st {};
    if (::lstat(native(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + uid;
        if (prepareTrash(mine))
            return mine;
    }
    return top + QStringLiteral("/.Trash-") + uid;
}

QString trashError(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("The file doesn't exist anymore.");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("You don't have permission to move it to the Trash.");
    default: return QStringLiteral("It couldn't be moved to the Trash.");
    }
}

// Reserves a name by creating its .trashinfo exclusively, then moves the
// item in under that name without ever replacing anything.
std::expected<QString, QString> moveInto(const QString& trash, const QString& path, const QString& recordedPath)
{
    if (!prepareTrash(trash))
        return std::unexpected(QStringLiteral("The Trash on this drive can't be used."));
    const QString name = QFileInfo(path).fileName();
    for (int n = 1; n < 10000; ++n) {
        const QString leaf = n == 1 ? name : name + QLatin1Char('.') + QString::number(n);
        const QString info = trash + QStringLiteral("/info/") + leaf + QStringLiteral(".trashinfo");
        const int fd = ::open(native(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::unexpected(trashError(errno));
        }
        const QByteArray text = QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(recordedPath, "/")
            + QByteArrayLiteral("\nDeletionDate=")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
        const bool wrote = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        const QString target = trash + QStringLiteral("/files/") + leaf;
        if (!wrote) {
            QFile::remove(info);
            return std::unexpected(trashError(EIO));
        }
        const auto moved = FileMoves::move(path, target);
        if (moved)
            return target;
        QFile::remove(info);
        // A leftover without its record holds the name: try the next one.
        if (moved.error() == FileMoves::Error::targetExists)
            continue;
        return std::unexpected(moved.error() == FileMoves::Error::sourceMissing ? trashError(ENOENT) : trashError(EACCES));
    }
    return std::unexpected(trashError(EEXIST));
}

} // namespace

FileManager& FileManager::shared() { return Platform::current().service<FileManager>(); }

std::unique_ptr<FileManager> FileManager::makeDefault() { return std::make_unique<LinuxFileManager>(); }

LinuxFileManager::LinuxFileManager(std::optional<QDBusConnection> bus) : m_bus(std::move(bus)) {}

std::expected<QString, QString> LinuxFileManager::trash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::unexpected(trashError(ENOENT));
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const QString home = Paths::dataHome() + QStringLiteral("/Trash");
    QDir().mkpath(Paths::dataHome());
    if (absolute.startsWith(home + QLatin1Char('/')))
        return std::unexpected(QStringLiteral("It is already in the Trash."));
    if (sameDevice(absolute, Paths::dataHome()))
        return moveInto(home, absolute, absolute);
    // Another file system keeps its own trash at its top, with paths relative to it.
    const QString top = mountTop(absolute);
    if (top.isEmpty())
        return std::unexpected(trashError(ENOENT));
    const QString relative = QDir(top).relativeFilePath(absolute);
    return moveInto(volumeTrash(top), absolute, relative);
}

QString LinuxFileManager::infoFileFor(const QString& trashed)
{
    const QFileInfo item(trashed);
    const QDir files = item.dir();
    if (files.dirName() != QLatin1String("files"))
        return {};
    return QFileInfo(files.absolutePath()).absolutePath() + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo");
}

std::expected<void, FileMoves::Error> LinuxFileManager::putBack(const QString& trashed, const QString& original)
{
    if (auto moved = FileMoves::move(trashed, original); !moved)
        return moved;
    if (const QString info = infoFileFor(trashed); !info.isEmpty())
        QFile::remove(info);
    return {};
}

void LinuxFileManager::showItemProperties(const QList<QUrl>& files, std::function<void(bool)> done)
{
    FileManager1::ask(m_bus.value_or(QDBusConnection::sessionBus()), QStringLiteral("ShowItemProperties"), files,
                      [](const QUrl& folder) { return Workspace::shared().open(folder); }, std::move(done));
}

} // namespace quavelin
