/*
 * Keeps an on/off state that signals only real changes, with false registered as its stored
 * default.
 */
#include "system/KeepAwakeController.h"

#include "platform/UserDefaults.h"

namespace quavelin {

KeepAwakeController::KeepAwakeController()
{
    UserDefaults::standard().registerDefaults({{QString::fromLatin1(enabledKey), false}});
}

void KeepAwakeController::start(std::optional<int>, std::optional<QString>, bool)
{
    if (m_active)
        return;
    // Set before the signal, so a slot that asks isActive() sees the new state.
    m_active = true;
    emit activeChanged(true);
}

void KeepAwakeController::stop(bool, std::optional<QString>)
{
    if (!m_active)
        return;
    m_active = false;
    emit activeChanged(false);
}

} // namespace quavelin
