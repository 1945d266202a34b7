/*
 * Finds the haptic service through the current Platform and makes the default that does nothing.
 */
#include "platform/HapticPerformer.h"

#include "platform/Platform.h"

namespace quavelin {

HapticPerformer& HapticPerformer::shared() { return Platform::current().service<HapticPerformer>(); }

std::unique_ptr<HapticPerformer> HapticPerformer::makeDefault() { return std::make_unique<NullHapticPerformer>(); }

} // namespace quavelin
