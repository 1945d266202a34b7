#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <variant>

namespace quavelin {

// One shelf item: a file, a link or a piece of text.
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
        bool operator==(const Text&) const = default;
    };
    using Content = std::variant<File, Link, Text>;

    QUuid id = QUuid::createUuid();
    Content content;
    QDateTime addedAt = QDateTime::currentDateTimeUtc();

    bool operator==(const KivDropItem&) const = default;
};

} // namespace quavelin
