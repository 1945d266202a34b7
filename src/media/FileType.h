#pragma once

#include <QMimeType>
#include <QString>

#include <optional>

namespace quavelin {

// The type a file-name extension names, from the shared MIME database and
// by name only: nothing on disk is read. Conformance follows the database's
// aliases and parent types (image/x-canon-cr2 is an image, a TIFF too).
class FileType {
public:
    static constexpr const char* png = "image/png";
    static constexpr const char* jpeg = "image/jpeg";
    static constexpr const char* heic = "image/heif";
    static constexpr const char* tiff = "image/tiff";
    static constexpr const char* pdf = "application/pdf";

    // None when the extension is empty or names no known type of data.
    static std::optional<FileType> forExtension(const QString& extension);
    static std::optional<FileType> forFileName(const QString& fileName) { return forExtension(extension(fileName)); }
    // The type of that name or alias; none when the database has no such type.
    static std::optional<FileType> forName(const QString& typeName);

    // The text after the last dot of a file name; empty when there is none
    // (a leading dot alone, as in ".profile", starts a name, not an extension).
    static QString extension(const QString& fileName);
    // The file name without its last extension (a.tar.gz gives a.tar).
    static QString deletingExtension(const QString& fileName);

    QString name() const { return m_type.name(); }
    bool conformsTo(const QString& typeName) const;
    bool isImage() const { return conformsToFamily(QStringLiteral("image/")); }
    bool isVideo() const { return conformsToFamily(QStringLiteral("video/")); }
    bool isAudio() const { return conformsToFamily(QStringLiteral("audio/")); }
    bool isPdf() const { return conformsTo(QString::fromLatin1(pdf)); }
    QString preferredSuffix() const { return m_type.preferredSuffix(); }

private:
    explicit FileType(QMimeType type) : m_type(std::move(type)) {}
    bool conformsToFamily(const QString& prefix) const;

    QMimeType m_type;
};

} // namespace quavelin
