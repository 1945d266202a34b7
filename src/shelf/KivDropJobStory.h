#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace quavelin {

// The texts a caller hands a shelf job for its result report.
class KivDropJobStory {
public:
    using Sentence = std::function<QString(const QString& subject)>;

    KivDropJobStory(QString heading, Sentence did) : m_heading(std::move(heading)), m_did(std::move(did)) {}

    // Title of the success toast and of the receipt.
    const QString& heading() const { return m_heading; }
    // The done sentence for a subject.
    QString did(const QString& subject) const { return m_did ? m_did(subject) : subject; }

    // What the job worked on; absent means the job names its inputs itself.
    std::optional<QString> subject;
    // Whether the done sentence also tells the size change.
    bool sizes = false;

    // The only URL's file name, else the count, a space and the noun ("3 files").
    static QString files(const QList<QUrl>& urls, const QString& noun);
    // The bytes a file takes, or everything inside a folder, however deep; 0 when unreadable.
    static qint64 byteSize(const QUrl& url);
    // A byte count in decimal units the way file sizes are written: "Zero KB", "812 bytes", "12.4 MB".
    static QString formatBytes(qint64 bytes);

private:
    QString m_heading;
    Sentence m_did;
};

} // namespace quavelin
