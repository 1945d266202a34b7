#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace quavelin {

// The private folder for data that arrives without a file of its own and
// for files the shelf actions and the archiver make.
struct KivDropCache {
    static constexpr const char* relativePath = "com.glimmerfold.quavelin/KivDrop";
    // $XDG_CACHE_HOME/com.glimmerfold.quavelin/KivDrop, created on every read.
    static QString folder();
    // A fresh location <folder>/<UUID>/<name>; the sub-folder is made, the file is not.
    static QUrl newURL(const QString& name);
    // Removes every top-level entry that none of the items lives in, except
    // what this process has written since it started.
    static void cleanUp(const QList<KivDropItem>& keep);
};

} // namespace quavelin
