/*
 * Maps notification kinds to their stored names and decides whether a kind may be sent.
 * registerDefaults() supplies the values that allowed() falls back on, so it has to run first;
 * allowed() itself treats a switch without any value as off.
 */
#include "notify/KivNotifyPreference.h"

#include "platform/Environment.h"
#include "platform/UserDefaults.h"

namespace quavelin {

namespace {
// Indexed by the enum's value, so the order must match KivNotifyKind. The names are also part of
// the settings keys: renaming one abandons what was stored under it.
constexpr std::array<const char*, 7> raws = {"lowStorage", "appNotResponding", "driveAlmostFull", "trashReminder", "cleanupFinished", "preventSleepEnded", "nearbyReceived"};
}

QString rawValue(KivNotifyKind kind) { return QString::fromLatin1(raws[size_t(kind)]); }

std::optional<KivNotifyKind> kivNotifyKindFromRaw(const QString& raw)
{
    for (size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return KivNotifyKind(i);
    return std::nullopt;
}

void KivNotifyPreference::registerDefaults()
{
    QVariantMap defaults{{QString::fromLatin1(enabledKey), true}, {QString::fromLatin1(lowStorageLevelKey), 10}};
    for (KivNotifyKind k : allNotifyKinds)
        defaults.insert(kindKey(k), true);
    UserDefaults::standard().registerDefaults(defaults);
}

bool KivNotify::allowed(KivNotifyKind kind)
{
    if (Environment::isPreviewRun())
        return false;
    UserDefaults& d = UserDefaults::standard();
    if (!d.boolOr(QString::fromLatin1(KivNotifyPreference::enabledKey), false))
        return false;
    return d.boolOr(KivNotifyPreference::kindKey(kind), false);
}

} // namespace quavelin
