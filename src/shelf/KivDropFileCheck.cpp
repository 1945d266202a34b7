/*
 * Works out what became of files a shelf refers to, and words the outcome for the user and the
 * log. A bookmark holds device and inode from stat, so a file missing from its path can be looked
 * for in the Trash folders and then in its old folder. If neither has it, the mount points tell a
 * disconnected drive from a deletion. Surroundings is passed in, so a whole batch is judged
 * against one snapshot of mounts and Trash folders. The words from reasonWord are the strings that
 * reasonPhrase and icon compare against.
 */
#include "shelf/KivDropFileCheck.h"

#include "platform/Paths.h"
#include "shelf/KivDropKind.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quavelin {

namespace {

std::optional<struct stat> statOf(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link yields its target's device and inode, and a dangling
    // link yields nothing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Inode numbers are unique only within one file system, so the device has to match as well.
bool sameFile(const struct stat& st, const KivDropBookmark& b) { return quint64(st.st_dev) == b.device && quint64(st.st_ino) == b.inode; }

// An entry directly inside `folder` that is the bookmarked file.
std::optional<QString> findIn(const QString& folder, const KivDropBookmark& b)
{
    const auto dirStat = statOf(folder);
    // A rename keeps the inode only within one file system, so a folder on another device is given
    // up before its entries are read.
    if (!dirStat || quint64(dirStat->st_dev) != b.device)
        return std::nullopt;
    // Hidden is needed to find a file renamed to a dot name. Subfolders are listed as entries but
    // not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString p = it.next();
        if (const auto st = statOf(p); st && sameFile(*st, b))
            return p;
    }
    return std::nullopt;
}

bool isInsideTrash(const QString& path)
{
    // Whole path components are compared: "/mnt/d/.Trash-1000/files/a" matches through its third
    // part, while "/home/u/Trashcan/a" does not match.
    for (const QString& c : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (c == QLatin1String("Trash") || c == QLatin1String(".Trash") || c.startsWith(QLatin1String(".Trash-")) || c == QLatin1String(".Trashes"))
            return true;
    return false;
}

// The mount point a removable drive's path lies under, by the places
// desktops mount them: /media/<user>/<name>, /run/media/<user>/<name>, /mnt/<name>.
QString removableRoot(const QString& path)
{
    // "/run/media/u/USB/a.txt" splits into five parts and gives "/run/media/u/USB"; "/media/u" has
    // too few parts and gives an empty string.
    const QStringList c = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (c.size() >= 4 && c[0] == QLatin1String("run") && c[1] == QLatin1String("media"))
        return QStringLiteral("/run/media/%1/%2").arg(c[2], c[3]);
    if (c.size() >= 3 && c[0] == QLatin1String("media"))
        return QStringLiteral("/media/%1/%2").arg(c[1], c[2]);
    if (c.size() >= 2 && c[0] == QLatin1String("mnt"))
        return QStringLiteral("/mnt/%1").arg(c[1]);
    return {};
}

} // namespace

std::optional<KivDropBookmark> KivDropBookmark::make(const QString& path)
{
    const auto st = statOf(path);
    if (!st)
        return std::nullopt;
    const QStorageInfo volume(path);
    return KivDropBookmark{quint64(st->st_dev), quint64(st->st_ino), QDir::cleanPath(path),
                           volume.isValid() ? volume.rootPath() : QStringLiteral("/")};
}

KivDropFileCheck::Surroundings KivDropFileCheck::Surroundings::current()
{
    Surroundings s;
    s.trashFolders << Paths::dataHome() + QStringLiteral("/Trash/files");
    const QString uid = QString::number(getuid());
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        s.mountedRoots << root;
        // The root "/" becomes an empty prefix so that joining adds no double slash: with uid 1000
        // it gives "/.Trash-1000/files", and "/mnt/d" gives "/mnt/d/.Trash-1000/files".
        const QString top = root == QLatin1String("/") ? QString() : root;
        s.trashFolders << top + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files") << top + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files");
    }
    return s;
}

KivDropFileCheck::Result KivDropFileCheck::classify(const Request& r, const Surroundings& s)
{
    // Deleted is the starting verdict and stands unless a step below finds something better.
    Result out{r.id, Verdict::deleted, std::nullopt, {}};
    const QString path = r.url.toLocalFile();
    // 1
    if (QFileInfo::exists(path)) {
        // An existing path settles the matter without comparing inodes. The result carries a
        // bookmark only when the request had none.
        out.verdict = Verdict::present;
        if (!r.bookmark)
            out.bookmark = KivDropBookmark::make(path);
        return out;
    }
    // 2: the same file renamed in its folder, or put in a Trash.
    if (r.bookmark) {
        for (const QString& trash : s.trashFolders)
            if (findIn(trash, *r.bookmark)) {
                out.verdict = Verdict::trashed;
                return out;
            }
        // The path stored by make is cleaned and has no trailing slash, so absolutePath gives the
        // parent for a bookmarked folder too.
        const QString folder = QFileInfo(r.bookmark->path).absolutePath();
        if (const auto found = findIn(folder, *r.bookmark)) {
            // The old folder may itself lie in a Trash that trashFolders does not list, so the
            // place found is checked by its path as well.
            if (isInsideTrash(*found)) {
                out.verdict = Verdict::trashed;
                return out;
            }
            out.verdict = Verdict::moved;
            out.movedTo = kivDropStandardizedFileURL(QUrl::fromLocalFile(*found));
            out.bookmark = KivDropBookmark::make(*found);
            return out;
        }
    }
    // 3: gone with its drive, or deleted.
    QString root = r.bookmark && r.bookmark->volumeRoot != QLatin1String("/") ? r.bookmark->volumeRoot : QString();
    // A bookmark on "/" names no separate drive, so the shape of the path is tried instead.
    if (root.isEmpty())
        root = removableRoot(path);
    // With root "/media/u/USB", the verdict is ejected when that mount point is absent from
    // mountedRoots and stays deleted when it is present. An empty root also leaves it deleted.
    if (!root.isEmpty() && !s.mountedRoots.contains(QDir::cleanPath(root)))
        out.verdict = Verdict::ejected;
    return out;
}

QList<KivDropFileCheck::Result> KivDropFileCheck::classify(const QList<Request>& requests, const Surroundings& s)
{
    QList<Result> out;
    out.reserve(requests.size());
    for (const Request& r : requests)
        out << classify(r, s);
    return out;
}

QString KivDropFileCheck::reasonWord(Verdict v)
{
    switch (v) {
    case Verdict::trashed: return QStringLiteral("trash");
    case Verdict::ejected: return QStringLiteral("ejected");
    // Present and moved land here too, so the word has meaning only after those verdicts are set
    // aside.
    default: return QStringLiteral("deleted");
    }
}

QString KivDropFileCheck::reasonPhrase(const QSet<QString>& reasons)
{
    // The sets must match exactly: {"trash"} gets this phrase, while {"trash", "deleted"} falls
    // through to the last one.
    if (reasons == QSet<QString>{QStringLiteral("trash")})
        return QStringLiteral("moved to the Trash");
    if (reasons == QSet<QString>{QStringLiteral("ejected")})
        return QStringLiteral("on a drive that was disconnected");
    return QStringLiteral("deleted or moved to the Trash");
}

QString KivDropFileCheck::title(int count)
{
    return count == 1 ? QStringLiteral("Removed from the shelf") : QStringLiteral("%1 items removed from the shelf").arg(count);
}

QString KivDropFileCheck::detail(const QString& firstTitle, int count, const QSet<QString>& reasons)
{
    if (count == 1)
        return firstTitle + QStringLiteral(" was ") + reasonPhrase(reasons) + QStringLiteral(", so it's no longer available and was taken off the shelf.");
    return QString::number(count) + QStringLiteral(" files were ") + reasonPhrase(reasons)
        + QStringLiteral(", so they're no longer available and were taken off the shelf.");
}

QString KivDropFileCheck::icon(const QSet<QString>& reasons)
{
    return reasons == QSet<QString>{QStringLiteral("ejected")} ? QStringLiteral("externaldrive.badge.xmark") : QStringLiteral("trash.fill");
}

QString KivDropFileCheck::logLine(int count, const QSet<QString>& reasons)
{
    // QSet has no fixed order, so the words are sorted to keep the line stable: "trash" and
    // "deleted" read "(deleted, trash)".
    QStringList sorted(reasons.cbegin(), reasons.cend());
    std::sort(sorted.begin(), sorted.end());
    return QStringLiteral("took %1 missing item(s) off a shelf (%2)").arg(count).arg(sorted.join(QStringLiteral(", ")));
}

QString KivDropFileCheck::newFilesNote(const QList<KivDropItem>& items, const QString& folder)
{
    if (items.size() >= 2)
        return QStringLiteral("%1 new files in %2").arg(items.size()).arg(folder);
    QString word = QStringLiteral("file");
    // A single item names its kind; an empty list, like a kind without its own word, keeps "file".
    if (!items.isEmpty()) {
        switch (KivDropKind(items.first().content)) {
        case KivDropKind::image: word = QStringLiteral("image"); break;
        case KivDropKind::video: word = QStringLiteral("video"); break;
        case KivDropKind::audio: word = QStringLiteral("audio file"); break;
        case KivDropKind::pdf: word = QStringLiteral("PDF"); break;
        case KivDropKind::folder: word = QStringLiteral("folder"); break;
        default: break;
        }
    }
    return QStringLiteral("New ") + word + QStringLiteral(" in ") + folder;
}

} // namespace quavelin
