#pragma once

namespace quavelin {

struct KivDeviceAccessWording {
    // The system's major version as the wording rules count it. This system
    // is not macOS, so it answers the version before the rename of the
    // Accessibility permission unless a preview variable sets another.
    static int systemMajorVersion();
};

} // namespace quavelin
