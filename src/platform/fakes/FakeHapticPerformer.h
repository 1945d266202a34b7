#pragma once

#include "platform/HapticPerformer.h"
#include "platform/MainQueue.h"

#include <vector>

namespace quavelin {

// Records every pattern with the main queue's clock at the moment it was performed.
class FakeHapticPerformer final : public HapticPerformer {
public:
    struct Performed {
        HapticPattern pattern;
        double at;
    };

    void perform(HapticPattern pattern) override { performed.push_back({pattern, MainQueue::shared().now()}); }

    std::vector<HapticPattern> patterns() const
    {
        std::vector<HapticPattern> out;
        for (const auto& p : performed)
            out.push_back(p.pattern);
        return out;
    }

    std::vector<Performed> performed;
};

} // namespace quavelin
