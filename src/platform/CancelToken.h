#pragma once

#include <atomic>
#include <memory>

namespace quavelin {

// Shared cancel flag handed to background work; copies share one flag.
class CancelToken {
public:
    CancelToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

} // namespace quavelin
