/*
 * Stores the enabled setting in the user defaults and keeps running as a separate flag in memory;
 * neither changes the other.
 */
#include "selection/KivSelectController.h"

#include "platform/UserDefaults.h"

namespace quavelin {

KivSelectController& KivSelectController::shared()
{
    static KivSelectController* instance = new KivSelectController();
    return *instance;
}

bool KivSelectController::enabled() const { return UserDefaults::standard().boolOr(QString::fromLatin1(enabledKey), false); }

void KivSelectController::setEnabled(bool on)
{
    UserDefaults::standard().set(QString::fromLatin1(enabledKey), on);
    // Sent after the store, so a slot calling enabled() reads the new value; sent even when
    // nothing changed.
    emit enabledChanged(on);
}

void KivSelectController::start() { m_running = true; }

void KivSelectController::stop() { m_running = false; }

} // namespace quavelin
