/*
 * Keeps the current mode, remembers the last one that was on, and reports changes through
 * modeChanged. Every way to off leads through restore, which emits only if a mode was on. The
 * stored flag outlives the process, so start can act on one left set.
 */
#include "brightness/KivXDRController.h"

#include "platform/UserDefaults.h"

namespace quavelin {

KivXDRController& KivXDRController::shared()
{
    static KivXDRController* instance = new KivXDRController();
    return *instance;
}

KivXDRController::KivXDRController()
{
    UserDefaults::standard().registerDefaults({{QString::fromLatin1(quickMenuKey), true}});
}

void KivXDRController::start()
{
    // A boosted table left behind by a crash is given back first.
    if (UserDefaults::standard().boolOr(QString::fromLatin1(appliedKey), false))
        restore(false);
    m_started = true;
}

void KivXDRController::stopLoop() {}

void KivXDRController::restore(bool keepFlag)
{
    if (m_mode != Mode::off) {
        m_mode = Mode::off;
        emit modeChanged(m_mode);
    }
    if (!keepFlag)
        UserDefaults::standard().set(QString::fromLatin1(appliedKey), false);
}

void KivXDRController::toggle(Mode mode)
{
    // Asking for the mode that is already on switches it off: bright twice ends in off, while
    // bright then dim goes straight to dim.
    if (m_mode == mode || mode == Mode::off) {
        restore(false);
        return;
    }
    m_mode = mode;
    m_lastOnMode = mode;
    emit modeChanged(m_mode);
}

void KivXDRController::setOn(bool on)
{
    if (on)
        toggle(m_lastOnMode);
    else
        restore(false);
}

} // namespace quavelin
