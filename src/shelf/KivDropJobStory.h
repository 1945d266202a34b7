#pragma once

#include <QString>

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

private:
    QString m_heading;
    Sentence m_did;
};

} // namespace quavelin
