/*
 * Wraps Qt's MIME database: a type is looked up by extension or by name, with nullopt when the
 * database has no match, and then compared with a type or family through its ancestors. Two
 * helpers split file names at the last dot.
 */
#include "media/FileType.h"

#include <QMimeDatabase>

namespace quavelin {

std::optional<FileType> FileType::forExtension(const QString& extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    // The default type is the database's answer when nothing matches, so it counts as unknown.
    if (!type.isValid() || type.isDefault() || type.name().startsWith(QLatin1String("inode/")))
        return std::nullopt;
    return FileType(type);
}

std::optional<FileType> FileType::forName(const QString& typeName)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(typeName);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return FileType(type);
}

QString FileType::extension(const QString& fileName)
{
    // "a.tar.gz" gives "gz"; a leading dot, as in ".profile", marks a hidden file and starts no
    // extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return fileName.mid(dot + 1);
}

QString FileType::deletingExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return fileName;
    return fileName.left(dot);
}

bool FileType::conformsTo(const QString& typeName) const
{
    // The database files camera raw photos under TIFF, their container;
    // they are no TIFF photos to anyone who opens them.
    if (typeName == QLatin1String(tiff) && m_type.inherits(QStringLiteral("image/x-dcraw")))
        return false;
    return m_type.inherits(typeName);
}

bool FileType::conformsToFamily(const QString& prefix) const
{
    if (m_type.name().startsWith(prefix))
        return true;
    // The ancestors don't include the type itself, hence the separate test of its own name above.
    const QStringList ancestors = m_type.allAncestors();
    for (const QString& a : ancestors)
        if (a.startsWith(prefix))
            return true;
    return false;
}

} // namespace quavelin
