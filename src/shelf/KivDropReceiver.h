#pragma once

namespace quavelin {

// The drop intake that turns dropped data into shelf items.
struct KivDropReceiver {
    // Intakes still loading dropped items; above 0 a drop is still being received.
    static inline int loading = 0;
};

} // namespace quavelin
