#pragma once

#include <memory>

namespace quavelin {

// The patterns a trackpad can tap.
enum class HapticPattern { generic, alignment, levelChange };

// Gives trackpad haptics. Linux has no haptic trackpads, so the default
// implementation performs nothing; the callers' throttles and rules still run.
class HapticPerformer {
public:
    virtual ~HapticPerformer() = default;

    static HapticPerformer& shared();
    static std::unique_ptr<HapticPerformer> makeDefault();

    // Performs the pattern now.
    virtual void perform(HapticPattern pattern) = 0;
};

class NullHapticPerformer final : public HapticPerformer {
public:
    void perform(HapticPattern) override {}
};

} // namespace quavelin
