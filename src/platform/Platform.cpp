#include "platform/Platform.h"

namespace quavelin {

Platform& Platform::current()
{
    static Platform platform;
    return platform;
}

void Platform::reset()
{
    std::unordered_map<std::type_index, Holder> old;
    {
        std::lock_guard lock(m_mutex);
        old.swap(m_services);
    }
    // Destroyed outside the lock: a service's destructor may reach others.
}

Platform::~Platform() = default;

} // namespace quavelin
