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
    emit changed();
}

// The extension store arrives with the selection toolbar; until then an
// install fails and says so, and the extension stays pending.
std::expected<void, QString> KivSelectImportCoordinator::install()
{
    if (!m_pending)
        return std::unexpected(QStringLiteral("There is no extension to add."));
    return std::unexpected(QStringLiteral("The extension store isn't available yet."));
}

} // namespace quavelin
