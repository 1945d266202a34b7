/*
 * Reads disk images through 7-Zip and carries download-origin attributes from an archive over to
 * what came out of it. Opening an image goes in stages: encrypted ones are turned away, the image
 * is unpacked into a private folder beside the destination, a file-system image found there is
 * unpacked in turn, the tree is checked for links that lead out, and then the top-level items are
 * renamed into the destination. Marks work as a pair: one method reads them from a path into an
 * optional, the other writes that optional over a whole tree, where an empty one means removal.
 */
#include "archive/KivArchiver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <sys/xattr.h>

namespace quavelin {

namespace {

// The origin of a downloaded file, as browsers and download tools record it.
const std::array<const char*, 2> originAttributes{"user.xdg.origin.url", "user.xdg.referrer.url"};

bool moveItem(const QString& from, const QString& to)
{
    // exists() follows links, so a dangling link counts as absent; isSymLink() catches that case.
    // Without both tests rename() would silently replace a file or link already there.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void markOne(const std::optional<KivArchiveQuarantineMark>& mark, const QString& path)
{
    // The l-variants act on a link itself, not on its target. Results are ignored, so an item that
    // can't carry attributes stays unmarked and the rest of the tree goes on.
    const QByteArray p = QFile::encodeName(path);
    if (mark) {
        for (const auto& [name, value] : mark->attributes)
            ::lsetxattr(p.constData(), name.constData(), value.constData(), size_t(value.size()), 0);
    } else {
        for (const char* name : originAttributes)
            ::lremovexattr(p.constData(), name);
    }
}

// The file-system image inside a disk image, which 7-Zip hands out as one file.
std::optional<QString> innerVolume(const QString& folder)
{
    std::optional<QString> best;
    // Starting at -1 lets even a zero-byte volume qualify. The largest wins: a 3 MB .hfs next to a
    // 40 MB .apfs gives the .apfs, and of two equal sizes the first listed stays.
    qint64 bestSize = -1;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString ext = f.suffix().toLower();
        if ((ext == QLatin1String("hfs") || ext == QLatin1String("hfsx") || ext == QLatin1String("apfs")) && f.size() > bestSize) {
            best = f.absoluteFilePath();
            bestSize = f.size();
        }
    }
    return best;
}

} // namespace

bool KivArchiver::diskImageIsEncrypted(const QString& image)
{
    QFile f(image);
    // A file that can't be opened counts as not encrypted, so openDiskImage goes on and the
    // failure surfaces when 7-Zip reads it.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Encrypted images begin with "encrcdsa" (version 2) or end with "cdsaencr" (version 1).
    if (f.read(8) == QByteArrayLiteral("encrcdsa"))
        return true;
    if (f.size() >= 8 && f.seek(f.size() - 8) && f.read(8) == QByteArrayLiteral("cdsaencr"))
        return true;
    return false;
}

KivArchiveResult<void> KivArchiver::openDiskImage(const QString& image, const QString& into,
                                                  const std::optional<QString>& password, const CancelToken& cancel)
{
    // Linux cannot attach a disk image without administrator rights; 7-Zip
    // reads it instead, into a private folder that stands in for the mount point.
    if (diskImageIsEncrypted(image)) {
        // The password unlocks nothing here. It decides which error comes back: a request for one,
        // or the message that locked images can't be opened.
        if (!password)
            return std::unexpected(KivArchiveError::needsPassword());
        return std::unexpected(KivArchiveError::failed(QStringLiteral("Locked disk images can't be opened on Linux: 7-Zip can't unlock them.")));
    }
    const auto tool = KivArchiveTools::sevenZip();
    if (!tool)
        return std::unexpected(KivArchiveError::failed(QStringLiteral("Opening disk images needs the 7-Zip tool, which isn't on this computer.")));

    // The folder lies beside `into`, not inside it: on the same file system, so moveItem's rename
    // works, and out of sight of whoever lists the results.
    const QString mount = QDir(QFileInfo(into).absolutePath())
                              .filePath(QStringLiteral(".KivArchive-mount-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper());
    if (!QDir().mkpath(mount))
        return std::unexpected(KivArchiveError::fileSystem(QStringLiteral("Couldn't create a folder for the disk image.")));
    // Runs on success too; by then the wanted items have been renamed out, and what is left goes
    // with the folder.
    struct Remove {
        QString path;
        ~Remove() { QDir(path).removeRecursively(); }
    } removeMount{mount};

    // "-o" takes its folder without a space, and "--" ends the switches, so a file name that
    // begins with a dash is still read as a file.
    auto read = [&](const QString& file, const QString& to) {
        return runProcessOutput(*tool, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-o") + to,
                                        QStringLiteral("--"), file},
                                std::nullopt, std::nullopt, false, cancel);
    };
    if (auto ok = read(image, mount); !ok)
        return std::unexpected(ok.error());
    QString root = mount;
    if (auto volume = innerVolume(mount)) {
        // The second unpacking goes below the first, so removeMount clears both.
        root = QDir(mount).filePath(QStringLiteral(".volume"));
        QDir().mkpath(root);
        if (auto ok = read(*volume, root); !ok)
            return std::unexpected(ok.error());
    }
    // Checked before the first move, so a link that leads out stops the run while `into` is still
    // untouched.
    if (auto ok = checkUnpacked(root); !ok)
        return ok;

    static const QSet<QString> skipped{QStringLiteral(".fseventsd"), QStringLiteral(".Trashes"),
                                       QStringLiteral(".Spotlight-V100"), QStringLiteral(".DS_Store")};
    for (const QFileInfo& item : QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (skipped.contains(item.fileName()) || (root == mount && item.fileName() == QLatin1String(".volume")))
            continue;
        if (cancel.isCancelled())
            return std::unexpected(KivArchiveError::cancelled());
        if (!moveItem(item.absoluteFilePath(), QDir(into).filePath(item.fileName())))
            return std::unexpected(KivArchiveError::fileSystem(QStringLiteral("Couldn't copy “") + item.fileName()
                                                               + QStringLiteral("” out of the disk image.")));
    }
    return {};
}

std::optional<KivArchiveQuarantineMark> KivArchiver::quarantine(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    KivArchiveQuarantineMark mark;
    for (const char* name : originAttributes) {
        // The first call asks for the size, the second reads. A missing (-1) or empty (0)
        // attribute is skipped; one that shrinks in between is cut to the bytes received, and one
        // that grows makes the second call fail.
        const ssize_t size = ::getxattr(p.constData(), name, nullptr, 0);
        if (size < 1)
            continue;
        QByteArray value(int(size), '\0');
        const ssize_t got = ::getxattr(p.constData(), name, value.data(), size_t(value.size()));
        if (got < 1)
            continue;
        value.truncate(int(got));
        mark.attributes.append({QByteArray(name), value});
    }
    if (mark.attributes.isEmpty())
        return std::nullopt;
    return mark;
}

void KivArchiver::applyQuarantine(const std::optional<KivArchiveQuarantineMark>& mark, const QString& path)
{
    markOne(mark, path);
    const QFileInfo info(path);
    // Links to folders are marked themselves but not entered, here or by the iterator, so files
    // outside the tree keep their attributes.
    if (!info.isDir() || info.isSymLink())
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        markOne(mark, it.next());
}

} // namespace quavelin
