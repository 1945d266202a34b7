/*
 * Keeps the drag's state in two function-local statics; the QPointer reads null once its shelf is
 * destroyed.
 */
#include "shelf/KivDropDragState.h"

#include "shelf/KivDropShelf.h"

namespace quavelin {

QPointer<KivDropShelf>& KivDropDragState::source()
{
    static QPointer<KivDropShelf> s;
    return s;
}

QList<KivDropItem>& KivDropDragState::items()
{
    static QList<KivDropItem> list;
    return list;
}

} // namespace quavelin
