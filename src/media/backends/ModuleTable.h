#pragma once

#include "media/MediaBackends.h"

namespace quavelin {

// Fills in the calls of the module being built; the rest stay null.
void fillModuleTable(MediaBackendTable& table);

} // namespace quavelin
