/*
 * Holds one process-wide phase and version, storing both before it signals, even when neither has
 * changed.
 */
#include "updates/QuavelinUpdateGate.h"

namespace quavelin {

QuavelinUpdateGate& QuavelinUpdateGate::shared()
{
    static QuavelinUpdateGate* instance = new QuavelinUpdateGate();
    return *instance;
}

void QuavelinUpdateGate::setPhase(Phase phase, const QString& version)
{
    m_phase = phase;
    m_version = version;
    emit changed();
}

} // namespace quavelin
