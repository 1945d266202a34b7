/*
 * Gives each storage sub-page a fixed string, spelled like its enumerator.
 */
#pragma once

#include <QString>

namespace quavelin {

// The storage sub-pages: the storage home and its tools.
enum class AppsWorkspacePage { hub, junk, cleaner, uninstaller, deepStorage };

inline QString rawValue(AppsWorkspacePage page)
{
    switch (page) {
    case AppsWorkspacePage::hub:
        return QStringLiteral("hub");
    case AppsWorkspacePage::junk:
        return QStringLiteral("junk");
    case AppsWorkspacePage::cleaner:
        return QStringLiteral("cleaner");
    case AppsWorkspacePage::uninstaller:
        return QStringLiteral("uninstaller");
    // Falls out to the shared return below, so a value outside the enumerators also yields
    // "deepStorage" and no path ends without a string.
    case AppsWorkspacePage::deepStorage:
        break;
    }
    return QStringLiteral("deepStorage");
}

} // namespace quavelin
