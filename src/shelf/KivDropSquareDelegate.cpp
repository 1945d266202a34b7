/*
 * Translates a drag over the shelf's square into hover state and, on release, into an action.
 * Entering records the dragged kinds on the shelf, each move updates the hovered corner and
 * answers copy or forbidden, and the drop reads both back before clearing the hover. The shelf
 * holds all state that lasts between calls, so short-lived delegates can be made just to run an
 * action later.
 */
#include "shelf/KivDropSquareDelegate.h"

#include "platform/MainQueue.h"
#include "shelf/KivDropDragState.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropShelf.h"

#include <cmath>

namespace quavelin {

KivDropSquareDelegate::KivDropSquareDelegate(KivDropShelf* shelf, QList<KivDropAction> corners, QSizeF size)
    : m_shelf(shelf), m_corners(std::move(corners)), m_size(size)
{
}

bool KivDropSquareDelegate::cornerApproach(QPointF p, QSizeF size)
{
    const double w = size.width();
    // Both axes are measured against the width: in a square 200 wide, the point must lie more than
    // 22 from each centre line.
    return std::abs(p.x() - w / 2) > 0.11 * w && std::abs(p.y() - size.height() / 2) > 0.11 * w;
}

std::optional<KivDropAction> KivDropSquareDelegate::action(QPointF p) const
{
    const double w = m_size.width();
    const double dx = p.x() - w / 2, dy = p.y() - m_size.height() / 2;
    if (!(std::abs(dx) > 0.21 * w && std::abs(dy) > 0.21 * w))
        return std::nullopt;
    // Corners are numbered top-left 0, top-right 1, bottom-left 2, bottom-right 3. In a 200 by 200
    // square, (150, 40) gives dx 50 and dy -60, both past 42, so index 1.
    const int index = (dx >= 0 ? 1 : 0) + (dy >= 0 ? 2 : 0);
    if (index >= m_corners.size())
        return std::nullopt;
    return m_corners[index];
}

void KivDropSquareDelegate::track(QPointF p)
{
    m_shelf->setCornerApproach(cornerApproach(p, m_size));
    const auto tile = action(p);
    // Moves within the same corner stop here, so tileChanged() runs only on a real change.
    if (tile != m_shelf->hoveredTile()) {
        m_shelf->setHoveredTile(tile);
        m_shelf->tileChanged();
    }
}

void KivDropSquareDelegate::dropEntered(QPointF p)
{
    if (!m_shelf)
        return;
    KivDropKinds kinds;
    // A drag that began on this shelf already has its items at hand; only foreign drags are asked
    // for their kinds.
    if (KivDropDragState::source() == m_shelf) {
        for (const KivDropItem& i : std::as_const(KivDropDragState::items()))
            kinds.insert(KivDropKind(i.content));
    } else {
        kinds = KivDropReceiver::currentDragKinds();
    }
    m_shelf->setDraggedKinds(kinds);
    m_shelf->setDropTarget(true);
    m_shelf->dragEnteredShelf();
    m_shelf->setCornerApproach(cornerApproach(p, m_size));
    m_shelf->setHoveredTile(action(p));
}

KivDropSquareDelegate::Proposal KivDropSquareDelegate::dropUpdated(QPointF p)
{
    if (!m_shelf)
        return Proposal::forbidden;
    track(p);
    const auto tile = m_shelf->hoveredTile();
    return !tile || tile->accepts(m_shelf->draggedKinds()) ? Proposal::copy : Proposal::forbidden;
}

void KivDropSquareDelegate::resetHover()
{
    m_shelf->setDropTarget(false);
    m_shelf->setHoveredTile(std::nullopt);
    m_shelf->setCornerApproach(false);
}

void KivDropSquareDelegate::dropExited()
{
    if (m_shelf)
        resetHover();
}

void KivDropSquareDelegate::run(KivDropAction action, const QList<KivDropItem::Content>& contents)
{
    // Zipping goes through a dialog first; the other actions start at once.
    if (action == KivDropAction::zip)
        m_shelf->showArchiveDialog(contents, false);
    else
        m_shelf->perform(action, contents);
}

bool KivDropSquareDelegate::performDrop(QPointF, const std::function<KivDropProviders()>& providers)
{
    if (!m_shelf)
        return false;
    const bool own = KivDropDragState::source() == m_shelf;
    // No hovered corner means a plain add. Corner and kinds must be read before resetHover(),
    // which clears the hovered tile.
    const KivDropAction action = m_shelf->hoveredTile().value_or(KivDropAction::add);
    const KivDropKinds kinds = m_shelf->draggedKinds();
    resetHover();

    if (own && action == KivDropAction::add)
        return false; // items cannot be added to the shelf they come from
    if (!action.accepts(kinds)) {
        m_shelf->flash(action.title() + QStringLiteral(" doesn't work with this file type."), 3.5);
        return false;
    }
    QPointer<KivDropShelf> shelf = m_shelf;
    if (own) {
        m_shelf->ownDropHandled = true;
        // The contents are copied now because the posted action no longer reads the drag state.
        QList<KivDropItem::Content> contents;
        for (const KivDropItem& i : std::as_const(KivDropDragState::items()))
            contents << i.content;
        MainQueue::shared().post([shelf, action, contents] {
            // A fresh delegate is used since this one may be gone by then; run() needs only the
            // shelf, so corners and size stay empty.
            if (shelf)
                KivDropSquareDelegate(shelf, {}, {}).run(action, contents);
        });
        return true;
    }
    KivDropReceiver::contents(providers ? providers() : KivDropProviders{}, true, [shelf, action](QList<KivDropItem::Content> contents) {
        if (!shelf)
            return;
        if (contents.isEmpty()) {
            shelf->flash(QStringLiteral("That couldn't be added."), 3.5);
            return;
        }
        shelf->usedByDrop = true;
        KivDropSquareDelegate(shelf, {}, {}).run(action, contents);
    });
    // True means the drop was taken, not that it worked: contents arrive through the callback,
    // which reports an empty result with a message.
    return true;
}

} // namespace quavelin
