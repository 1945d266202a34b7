#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quavelin {

// What the archive engine needs of the shelf core and shelf actions: the
// shelf's scripted test mode, its diagnostic log and the file phrase of its
// job texts. One place, so that it follows the shelf's own rules.
struct KivArchiveShelfBridge {
    static constexpr const char* shakeLogFile = "KivDrop shakes.log";

    // True when a scripted shelf test runs (computed once per process).
    static bool testMode();
    static void setTestModeForTesting(std::optional<bool> on);
    // One time-stamped line in the shelf's diagnostic log (newest 400 lines kept).
    static void log(const QString& line);
    // The single item's file name, or the count, a space and the noun.
    static QString files(const QStringList& paths, const QString& noun);
};

} // namespace quavelin
