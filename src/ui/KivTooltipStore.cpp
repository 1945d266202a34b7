/*
 * Holds the current tip and signals its changes. move and hide compare ids first, so a late call
 * from a replaced owner neither alters the new tip nor signals.
 */
#include "ui/KivTooltipStore.h"

namespace quavelin {

void KivTooltipStore::setActive(std::optional<Tip> tip)
{
    m_active = std::move(tip);
    emit activeChanged();
}

void KivTooltipStore::move(const QUuid& id, const QRectF& control, const QPointF& pointer)
{
    if (!m_active || m_active->id != id)
        return;
    m_active->pointer = pointer;
    m_active->control = control;
    emit activeChanged();
}

void KivTooltipStore::hide(const QUuid& id)
{
    if (!m_active || m_active->id != id)
        return;
    m_active.reset();
    emit activeChanged();
}

} // namespace quavelin
