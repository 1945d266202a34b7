#pragma once

#include <QList>
#include <QUrl>

#include <functional>

namespace quavelin {

// Hand-offs to the desktop's file manager.
struct KivDropFinder {
    // Shows the files selected in the file manager: all in one window, or
    // each in its own, one after the other. Falls back to opening the
    // containing folders.
    static void reveal(const QList<QUrl>& urls, bool separately);
    // Opens the file manager's properties ("Get Info") for the files, else
    // their folders; `done` says whether anything opened.
    static void showInfo(const QList<QUrl>& urls, std::function<void(bool)> done);
};

} // namespace quavelin
