#pragma once

#include <optional>

namespace quavelin {

// The shimmer settings that cards, pills and segmented pills carry. The sheen
// draws its content unchanged: no overlay, no animation, no change of
// layout; the values are kept for the controls that carry them.
struct KivSheen {
    double radius = 0;
    double brightness = 0;
    double duration = 0;
    std::optional<bool> externalHover;

    bool operator==(const KivSheen&) const = default;
};

inline KivSheen kivSheen(double radius, double brightness, double duration) { return {radius, brightness, duration, std::nullopt}; }
inline KivSheen kivSheen(bool hovered, double radius, double brightness, double duration)
{
    return {radius, brightness, duration, hovered};
}

} // namespace quavelin
