#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QSet>
#include <QUuid>

namespace quavelin {

struct KivDropProvenance {
    // The ids of file items whose regular files equal another such item's
    // file: same size, then the same SHA-256 of their contents. Reads files:
    // call it off the main thread.
    static QSet<QUuid> duplicates(const QList<KivDropItem>& items);
};

} // namespace quavelin
