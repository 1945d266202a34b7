#pragma once

#include <QString>

#include <expected>

namespace quavelin {

// The error of every archive operation; `description()` is the failure text users see.
struct KivArchiveError {
    enum class Kind {
        failed,        // a message of the engine or of a tool
        wrongPassword,
        needsPassword,
        cancelled,     // the job was stopped by its owner
        fileSystem,    // the platform could not create, move, read or write a file
    };

    Kind kind = Kind::failed;
    QString message;

    static KivArchiveError failed(QString message) { return {Kind::failed, std::move(message)}; }
    static KivArchiveError wrongPassword() { return {Kind::wrongPassword, {}}; }
    static KivArchiveError needsPassword() { return {Kind::needsPassword, {}}; }
    static KivArchiveError cancelled() { return {Kind::cancelled, {}}; }
    static KivArchiveError fileSystem(QString message) { return {Kind::fileSystem, std::move(message)}; }

    bool isCancelled() const { return kind == Kind::cancelled; }

    QString description() const
    {
        switch (kind) {
        case Kind::failed:
        case Kind::fileSystem:
            return message;
        case Kind::wrongPassword:
            return QStringLiteral("That password isn't right for this archive.");
        case Kind::needsPassword:
            return QStringLiteral("This archive is locked with a password.");
        case Kind::cancelled:
            return QStringLiteral("The operation was cancelled.");
        }
        return message;
    }

    bool operator==(const KivArchiveError&) const = default;
};

template <class T>
using KivArchiveResult = std::expected<T, KivArchiveError>;

} // namespace quavelin
