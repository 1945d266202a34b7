#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quavelin {

// Where the optional MP3 encoder (LAME) lives.
struct KivDropMP3 {
    KivDropMP3() = delete;

    // The first candidate that is an executable file; looked up afresh each time.
    static std::optional<QString> encoder();
    // The application's own copy, then the user-installed and the system's.
    static QStringList candidates();
    // Replaces the candidate list; nullopt restores it.
    static void setCandidatesForTesting(std::optional<QStringList> paths);
};

} // namespace quavelin
