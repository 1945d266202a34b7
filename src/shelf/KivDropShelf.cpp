#include "shelf/KivDropShelf.h"

#include "shelf/KivDropController.h"

#include <QWidget>

namespace quavelin {

KivDropShelf::KivDropShelf(KivDropController* controller, QList<KivDropItem> items, bool pinned)
    : m_controller(controller), m_items(std::move(items)), m_pinned(pinned)
{
}

KivDropShelf::~KivDropShelf() { delete m_window; }

void KivDropShelf::present(std::optional<QPointF> near, std::optional<QPointF> origin)
{
    if (origin)
        m_origin = *origin;
    else if (near)
        m_origin = *near;
}

void KivDropShelf::close(bool, bool keepForUndo)
{
    if (m_window)
        m_window->hide();
    if (m_controller)
        m_controller->shelfClosed(this, keepForUndo ? std::optional(snapshot()) : std::nullopt);
}

KivDropShelfSnapshot KivDropShelf::snapshot() const { return {m_items, m_origin.x(), m_origin.y(), m_pinned}; }

} // namespace quavelin
