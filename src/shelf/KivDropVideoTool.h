#pragma once

#include "shelf/KivDropJobStory.h"

namespace quavelin {

// A video tool: a faster or slower copy, a copy without sound, or one frame.
class KivDropVideoTool {
public:
    enum class Kind { speed, removeAudio, saveFrame };

    static KivDropVideoTool speed(double factor) { return KivDropVideoTool(Kind::speed, factor); }
    static KivDropVideoTool removeAudio() { return KivDropVideoTool(Kind::removeAudio, 1.0); }
    static KivDropVideoTool saveFrame() { return KivDropVideoTool(Kind::saveFrame, 1.0); }

    Kind kind() const { return m_kind; }
    // The speed factor; 1 for the other tools.
    double factor() const { return m_factor; }

    // The job texts of this tool: no subject, no sizes.
    KivDropJobStory story() const;

    bool operator==(const KivDropVideoTool&) const = default;

private:
    KivDropVideoTool(Kind kind, double factor) : m_kind(kind), m_factor(factor) {}

    Kind m_kind;
    double m_factor;
};

} // namespace quavelin
