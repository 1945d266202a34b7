#pragma once

#include "selection/KivSelectExtension.h"

namespace quavelin {

// Reads an action file ("kivselect"), a Clipwing folder ("clipwingext") or
// archive ("clipwingextz") into one action. Blocking; any thread.
struct KivSelectExtensionConverter {
    static std::expected<KivSelectExtension, KivSelectExtensionError> convert(const QString& path);
};

} // namespace quavelin
