#pragma once

#include <QList>
#include <QUrl>

namespace quavelin {

struct KivDropFinder {
    // Shows the files selected in the file manager: all in one window, or
    // each in its own. Falls back to opening the containing folders.
    static void reveal(const QList<QUrl>& urls, bool separately);
};

} // namespace quavelin
