#pragma once

#include <QString>

#include <expected>
#include <functional>

namespace quavelin {

// What went wrong in a media back end. Callers turn the code into the
// sentence their user reads; `detail` says what the library said.
struct MediaError {
    enum class Code {
        cancelled,   // the cancel token was set
        unreadable,  // the input cannot be opened or decoded
        noAudio,     // a sound track was needed and there is none
        noVideo,     // a picture track was needed and there is none
        empty,       // nothing to work with: zero length, no pages, no text, no subject
        unsupported, // the input's type cannot be written this way
        failed,      // the work itself went wrong
        writeFailed, // the output could not be finished
        unavailable, // the media module could not be loaded
    };

    Code code = Code::failed;
    QString detail;

    static MediaError cancelled() { return {Code::cancelled, QStringLiteral("Cancelled.")}; }
    bool operator==(const MediaError&) const = default;
};

template <class T = void>
using MediaResult = std::expected<T, MediaError>;

// A fraction from 0 to 1; may be called from any thread.
using MediaProgress = std::function<void(double fraction)>;

} // namespace quavelin
