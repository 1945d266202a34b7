#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <optional>
#include <variant>

namespace quavelin {

// One shelf item: a file, a link or a piece of text. A plain value.
struct KivDropItem {
    struct File {
        QUrl url;
        bool operator==(const File&) const = default;
    };
    struct Link {
        QUrl url;
        bool operator==(const Link&) const = default;
    };
    struct Text {
        QString text;
        // Canonically equivalent texts are the same text (a precomposed "é"
        // equals "e" and a combining accent); nothing else is folded.
        bool operator==(const Text& other) const;
    };
    // In this order: file, link, text.
    using Content = std::variant<File, Link, Text>;

    QUuid id = QUuid::createUuid();
    Content content;
    QDateTime addedAt = QDateTime::currentDateTimeUtc();

    bool operator==(const KivDropItem&) const = default;

    // A new item with a fresh id, added now.
    static KivDropItem make(Content content);

    bool isFile() const { return std::holds_alternative<File>(content); }
    bool isLink() const { return std::holds_alternative<Link>(content); }
    bool isText() const { return std::holds_alternative<Text>(content); }

    // File: the last path component. Link: the host, else the whole URL.
    // Text: the first non-empty line, else "Text".
    QString title() const;
    // File: the containing folder with the home folder as "~". Link: the
    // whole URL. Text: "Text · N characters".
    QString subtitle() const;
    // The symbol name the item is drawn with; never touches the disk.
    QString symbol() const;
    std::optional<QUrl> fileURL() const;
    // What goes onto a pasteboard for the item: a QUrl for files and links, a QString for text.
    QVariant pasteboardValue() const;
};

// The lower-case extensions that mark an archive ("zip", "7z", "001", ...).
const QSet<QString>& kivDropArchiveExtensions();

// True when the URL names a folder by its form alone (its path ends in a slash).
bool kivDropIsDirectoryURL(const QUrl& url);

// The file URLs among these contents, in order.
QList<QUrl> kivDropFileURLs(const QList<KivDropItem::Content>& contents);

// The clean local path of a file URL.
QString kivDropFilePath(const QUrl& url);
// A file URL as shelves keep it: clean, with a trailing slash for a folder other than "/".
QUrl kivDropStandardizedFileURL(const QUrl& url);

} // namespace quavelin
