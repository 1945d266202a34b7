#pragma once

#include <QString>

namespace quavelin {

// The error of the shelf actions. The message is the whole sentence the
// user reads. `cancelled` stands for the standard cancellation: the job
// runner reports it as a stop, never as a failure.
class KivDropActionError {
public:
    enum class Kind { unsupported, failed, cancelled };

    static KivDropActionError unsupported(QString message) { return {Kind::unsupported, std::move(message)}; }
    static KivDropActionError failed(QString message) { return {Kind::failed, std::move(message)}; }
    static KivDropActionError cancelled();

    Kind kind() const { return m_kind; }
    bool isCancelled() const { return m_kind == Kind::cancelled; }
    QString message() const { return m_message; }
    QString localizedDescription() const { return m_message; }

    bool operator==(const KivDropActionError&) const = default;

private:
    KivDropActionError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};

} // namespace quavelin
