/*
 * A shared updater whose check request sets a flag and a status text before signalling; while the
 * flag is set, further requests return early.
 */
#include "updates/QuavelinUpdater.h"

namespace quavelin {

QuavelinUpdater& QuavelinUpdater::shared()
{
    static QuavelinUpdater* instance = new QuavelinUpdater();
    return *instance;
}

void QuavelinUpdateUserDriver::syncPresentation() { ++m_syncs; }

void QuavelinUpdater::checkForUpdates()
{
    if (m_checking)
        return;
    m_checking = true;
    m_status = QStringLiteral("Checking for the newest Quavelin…");
    emit statusChanged();
}

} // namespace quavelin
