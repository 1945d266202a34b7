#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quavelin {

// What the archive engine takes from the shelf: its scripted test mode (which
// tests can override here) and the file phrase of its job texts.
struct KivArchiveShelfBridge {
    // True when a scripted shelf test runs (computed once per process).
    static bool testMode();
    static void setTestModeForTesting(std::optional<bool> on);
    // The single item's file name, or the count, a space and the noun.
    static QString files(const QStringList& paths, const QString& noun);
};

} // namespace quavelin
