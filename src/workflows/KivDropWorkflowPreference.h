#pragma once

namespace quavelin {

struct KivDropWorkflowPreference {
    static constexpr const char* receivingKey = "quavelinKivDropNearbyReceiving";
    // Receiving from nearby computers; on when never set.
    static bool isReceiving();
};

} // namespace quavelin
