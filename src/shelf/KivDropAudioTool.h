#pragma once

namespace quavelin {

enum class KivDropAudioTool { smaller, mono };

} // namespace quavelin
