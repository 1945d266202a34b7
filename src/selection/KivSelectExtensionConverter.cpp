#include "selection/KivSelectExtensionConverter.h"

#include <QFileInfo>

namespace quavelin {

std::expected<KivSelectExtension, KivSelectExtensionError> KivSelectExtensionConverter::convert(const QString& path)
{
    // The readers of the action file formats arrive with the selection toolbar's import.
    if (!QFileInfo::exists(path))
        return std::unexpected(KivSelectExtensionError{QStringLiteral("The file “%1” isn't there any more.").arg(QFileInfo(path).fileName())});
    return std::unexpected(KivSelectExtensionError{
        QStringLiteral("Actions from “%1” can't be added yet: this version can't read action files.").arg(QFileInfo(path).fileName())});
}

} // namespace quavelin
