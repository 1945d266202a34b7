#pragma once

namespace quavelin {

// How hard Reduce Size works; the plain action uses `balanced`.
enum class KivDropCompressLevel { best, balanced, smallest };

} // namespace quavelin
