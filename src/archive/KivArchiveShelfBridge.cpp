#include "archive/KivArchiveShelfBridge.h"

#include "platform/Environment.h"

#include <QFileInfo>

#include <atomic>

namespace quavelin {

namespace {
// -1: not overridden, 0: off, 1: on
std::atomic_int testOverride{-1};
} // namespace

bool KivArchiveShelfBridge::testMode()
{
    if (const int o = testOverride.load(); o >= 0)
        return o == 1;
    static const bool running = Environment::has("QUAVELIN_PREVIEW_KIVDROP_FEATURETEST")
        || Environment::has("QUAVELIN_PREVIEW_KIVDROP_CLICKTEST") || Environment::has("QUAVELIN_PREVIEW_KIVDROP_SHAKEGUARD");
    return running;
}

void KivArchiveShelfBridge::setTestModeForTesting(std::optional<bool> on) { testOverride = on ? int(*on) : -1; }

QString KivArchiveShelfBridge::files(const QStringList& paths, const QString& noun)
{
    if (paths.size() == 1)
        return QFileInfo(paths.first()).fileName();
    return QString::number(paths.size()) + QLatin1Char(' ') + noun;
}

} // namespace quavelin
