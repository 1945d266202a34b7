#pragma once

namespace quavelin {

// Process-wide flags of the application shell.
struct QuavelinRuntime {
    // The first-run setup is on screen; background services stay stopped.
    static inline bool setupFrozen = false;
};

} // namespace quavelin
