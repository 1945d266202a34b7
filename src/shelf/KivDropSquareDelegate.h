#pragma once

#include "shelf/KivDropAction.h"
#include "shelf/KivDropItemProvider.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

namespace quavelin {

class KivDropShelf;

// The drop target of a shelf's square: a drop anywhere adds to the shelf,
// a drop in one of the four corners runs that corner's action, and a
// corner whose action cannot take what is dragged refuses it. Keeps the
// shelf's hover state current while a drag is over the square. Locations
// are in the square's own coordinates, top-left origin, y downwards.
class KivDropSquareDelegate {
public:
    enum class Proposal { copy, forbidden };

    KivDropSquareDelegate(KivDropShelf* shelf, QList<KivDropAction> corners, QSizeF size);

    // Away from the central cross of 0.22 of the width: the corners show.
    static bool cornerApproach(QPointF location, QSizeF size);
    // Past 0.21 of the width from both centre lines: the corner's action.
    std::optional<KivDropAction> action(QPointF location) const;

    bool validateDrop() const { return true; }
    void dropEntered(QPointF location);
    Proposal dropUpdated(QPointF location);
    void dropExited();
    // `providers` is asked only when an outside drop is taken.
    bool performDrop(QPointF location, const std::function<KivDropProviders()>& providers);

private:
    void track(QPointF location);
    void resetHover();
    void run(KivDropAction action, const QList<KivDropItem::Content>& contents);

    QPointer<KivDropShelf> m_shelf;
    QList<KivDropAction> m_corners;
    QSizeF m_size;
};

} // namespace quavelin
