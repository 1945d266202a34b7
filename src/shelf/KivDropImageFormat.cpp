/*
 * Maps image formats to their stored names, file extensions and MIME types. Reading a setting goes
 * through current to fromRawValue, which looks for the case whose rawValue equals the stored
 * string exactly.
 */
#include "shelf/KivDropImageFormat.h"

#include "media/FileType.h"
#include "platform/UserDefaults.h"

namespace quavelin {

std::optional<KivDropImageFormat> KivDropImageFormat::fromRawValue(const QString& raw)
{
    // Comparing with rawValue keeps the spellings in one place. A new case must join this list
    // too, or its stored name reads back as unknown.
    for (Case c : {png, jpeg, heic, tiff})
        if (KivDropImageFormat(c).rawValue() == raw)
            return KivDropImageFormat(c);
    return std::nullopt;
}

KivDropImageFormat KivDropImageFormat::current()
{
    const auto stored = UserDefaults::standard().stringValue(QString::fromLatin1(convertFormatKey));
    if (!stored)
        return png;
    return fromRawValue(*stored).value_or(png);
}

QString KivDropImageFormat::rawValue() const
{
    switch (m_case) {
    case png: return QStringLiteral("png");
    case jpeg: return QStringLiteral("jpeg");
    case heic: return QStringLiteral("heic");
    case tiff: return QStringLiteral("tiff");
    }
    return {};
}

QString KivDropImageFormat::fileExtension() const
{
    // Only jpeg has an extension that differs from its raw value.
    return m_case == jpeg ? QStringLiteral("jpg") : rawValue();
}

QString KivDropImageFormat::typeName() const
{
    switch (m_case) {
    case png: return QString::fromLatin1(FileType::png);
    case jpeg: return QString::fromLatin1(FileType::jpeg);
    case heic: return QString::fromLatin1(FileType::heic);
    case tiff: return QString::fromLatin1(FileType::tiff);
    }
    return {};
}

} // namespace quavelin
