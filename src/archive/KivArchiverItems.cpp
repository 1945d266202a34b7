/*
 * Works out names and paths around an archive: which files can be opened, what a tree of items
 * holds, where a new archive may go, and what an archive is called without its suffixes. The path
 * pickers only look at the disk and return a path that was free at that moment; creating the file
 * or folder is left to the caller. The locale set up here is shared by the whole process, and the
 * reading code asks for it before libarchive touches an entry name.
 */
#include "archive/KivArchiver.h"

#include "archive/KivArchiverWalk.h"
#include "platform/FileMoves.h"
#include "platform/Paths.h"
#include "shelf/KivDropCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <mutex>

namespace quavelin {

namespace {

// Both paths are cleaned first, and the slash is added before comparing, so "/a/bc" does not count
// as inside "/a/b". The folder itself does count as inside.
bool isInside(const QString& path, const QString& folder)
{
    const QString p = QDir::cleanPath(path);
    const QString f = QDir::cleanPath(folder);
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

} // namespace

const QSet<QString>& KivArchiver::openableExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("zip"), QStringLiteral("zipx"), QStringLiteral("7z"),   QStringLiteral("rar"), QStringLiteral("tar"),
        QStringLiteral("gz"),  QStringLiteral("tgz"),  QStringLiteral("bz2"),  QStringLiteral("tbz"), QStringLiteral("tbz2"),
        QStringLiteral("xz"),  QStringLiteral("txz"),  QStringLiteral("lzma"), QStringLiteral("zst"), QStringLiteral("tzst"),
        QStringLiteral("lz4"), QStringLiteral("cab"),  QStringLiteral("iso"),  QStringLiteral("cpio"), QStringLiteral("xar"),
        QStringLiteral("lha"), QStringLiteral("lzh"),  QStringLiteral("pax"),  QStringLiteral("aar"), QStringLiteral("dmg"),
        QStringLiteral("001"), QStringLiteral("cbz"),  QStringLiteral("cbr"),  QStringLiteral("jar"), QStringLiteral("apk"),
        QStringLiteral("ipa")};
    return extensions;
}

// Looks at the last suffix alone, in lower case: "Trip.tar.GZ" is matched as "gz". New entries in
// the set must therefore be lower case and without a dot.
bool KivArchiver::isOpenable(const QString& path) { return openableExtensions().contains(QFileInfo(path).suffix().toLower()); }

bool KivArchiver::localeReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // libarchive converts names with the character-type locale; only a UTF-8 one keeps every name.
        const char* codeset = nl_langinfo(CODESET);
        if (!codeset || std::strcmp(codeset, "UTF-8") != 0) {
            // Changes the character type for the whole process but leaves number and date formats
            // alone. The second name is tried when the first one is not installed.
            if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
                std::setlocale(LC_CTYPE, "en_US.UTF-8");
        }
        ready = true;
    });
    return ready;
}

QList<KivArchiver::Entry> KivArchiver::entries(const QStringList& items, bool leaveOutMacFiles)
{
    QList<Entry> out;
    KivArchiveWalk walk(items, leaveOutMacFiles);
    KivArchiveWalk::Item item;
    // The same item is refilled on each step, so its values are converted into an entry before the
    // walk moves on.
    while (walk.next(item))
        out << Entry{QFile::decodeName(item.source), QString::fromUtf8(item.path), item.isDirectory(), item.isLink(), item.size()};
    return out;
}

QString KivArchiver::outputURL(const QString& name, const QString& ext, const QString& near, bool folder,
                               const std::optional<QString>& in)
{
    QString place;
    if (in) {
        place = *in;
    } else {
        const QString beside = QFileInfo(near).absolutePath();
        const QFileInfo besideInfo(beside);
        // Items that lie in the drop cache, or beside which nothing can be written, send the
        // archive to the downloads folder instead.
        if (besideInfo.isDir() && besideInfo.isWritable() && !isInside(near, KivDropCache::folder()))
            place = beside;
        else
            place = Paths::ensure(Paths::downloads());
    }

    QString clean = name;
    clean.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    if (clean.isEmpty())
        clean = QStringLiteral("Archive");

    // Tries "Trip.zip", then "Trip 2.zip", "Trip 3.zip" and so on. The number goes before the
    // suffix, and folders get no suffix.
    for (int n = 1;; ++n) {
        QString candidate = n == 1 ? clean : clean + QLatin1Char(' ') + QString::number(n);
        if (!folder && !ext.isEmpty())
            candidate += QLatin1Char('.') + ext;
        const QString path = QDir(place).filePath(candidate);
        // exists() follows links and is false for one whose target is gone, so links are asked
        // about separately; otherwise such a name would look free.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

// Unlike outputURL, this takes a complete file name, uses it unchanged when free, and leaves the
// placing of the number to FileMoves.
QString KivArchiver::freeURL(const QString& name, const QString& folder)
{
    const QDir dir(folder);
    auto taken = [](const QString& p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); };
    if (!taken(dir.filePath(name)))
        return dir.filePath(name);
    for (int n = 2;; ++n) {
        const QString candidate = FileMoves::numberedName(name, n);
        if (!taken(dir.filePath(candidate)))
            return dir.filePath(candidate);
    }
}

QString KivArchiver::baseName(const QString& archive)
{
    const QFileInfo info(archive);
    QString name = info.fileName();
    // Drops the four characters of ".001", so "Trip.tar.gz.001" goes on as "Trip.tar.gz" and ends
    // as "Trip".
    if (info.suffix() == QLatin1String("001"))
        name = name.left(name.size() - 4);
    const QString lower = name.toLower();
    static const QStringList suffixes{QStringLiteral(".tar.gz"), QStringLiteral(".tar.bz2"), QStringLiteral(".tar.xz"),
                                      QStringLiteral(".tar.zst"), QStringLiteral(".tar.lz4"), QStringLiteral(".tgz"),
                                      QStringLiteral(".tbz2"),    QStringLiteral(".tbz"),     QStringLiteral(".txz"),
                                      QStringLiteral(".tzst")};
    // Double suffixes must be tried before the last dot is used, or "Trip.tar.gz" would end as
    // "Trip.tar".
    for (const QString& s : suffixes)
        if (lower.endsWith(s))
            return name.left(name.size() - s.size());
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is part of a hidden file's name, so ".config" is returned whole.
    if (dot > 0)
        return name.left(dot);
    return name;
}

} // namespace quavelin
