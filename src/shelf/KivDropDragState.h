#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QPointer>

namespace quavelin {

class KivDropShelf;

// The drag out of a shelf that is under way, if any. Main thread only.
struct KivDropDragState {
    static QPointer<KivDropShelf>& source();
    static QList<KivDropItem>& items();
};

} // namespace quavelin
