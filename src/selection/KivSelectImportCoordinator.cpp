#include "selection/KivSelectImportCoordinator.h"

namespace quavelin {

KivSelectImportCoordinator& KivSelectImportCoordinator::shared()
{
    static KivSelectImportCoordinator* instance = new KivSelectImportCoordinator();
    return *instance;
}

void KivSelectImportCoordinator::setPending(std::optional<KivSelectExtension> extension)
{
    m_pending = std::move(extension);
    emit pendingChanged();
}

} // namespace quavelin
