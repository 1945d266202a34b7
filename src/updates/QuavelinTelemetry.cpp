#include "updates/QuavelinTelemetry.h"

#include "platform/Environment.h"

namespace quavelin {

QuavelinTelemetry& QuavelinTelemetry::shared()
{
    static QuavelinTelemetry* instance = new QuavelinTelemetry();
    return *instance;
}

void QuavelinTelemetry::recordLaunch()
{
    if (Environment::isPreviewRun() || m_launches > 0)
        return;
    ++m_launches;
    record(QStringLiteral("launch"), QStringLiteral("app"));
}

void QuavelinTelemetry::record(const QString&, const QString&, std::optional<QString>, std::optional<double>, const QString&)
{
    // Events are sent by the update service client; until it is set up they go nowhere.
}

} // namespace quavelin
