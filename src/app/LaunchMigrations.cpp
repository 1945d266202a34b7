/*
 * Applies one-time changes to the stored settings at launch. Each migration sets its done flag
 * before it changes anything else, so it is attempted once even if interrupted. Preview runs
 * return before the flag is set and leave the migration pending for a normal run.
 */
#include "app/LaunchMigrations.h"

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "system/KeepAwakeController.h"

namespace quavelin {

void PreviewSettingsMigration::run() { run(UserDefaults::standard()); }

void PreviewSettingsMigration::run(UserDefaults& d)
{
    // Here the source and the target would be the same domain.
    if (Paths::bundleIdentifier() == QLatin1String(previewDomain))
        return;
    if (d.boolOr(QString::fromLatin1(doneKey), false))
        return;
    if (Environment::isPreviewRun())
        return;
    // Written first, so a failed or partial copy is never retried.
    d.set(QString::fromLatin1(doneKey), true);
    const auto domain = UserDefaults::persistentDomain(QString::fromLatin1(previewDomain));
    if (!domain || domain->isEmpty())
        return;
    for (auto it = domain->begin(); it != domain->end(); ++it) {
        const QString& key = it.key();
        // A value already present wins over the copied one; that includes the done flag just
        // written.
        if (d.object(key).has_value())
            continue;
        if (key.startsWith(QLatin1String("NS")) || key.startsWith(QLatin1String("SU")) || key.startsWith(QLatin1String("Apple")))
            continue;
        d.set(key, it.value());
    }
}

void PreventSleepDefaultOff::run() { run(UserDefaults::standard()); }

void PreventSleepDefaultOff::run(UserDefaults& d)
{
    if (d.boolOr(QString::fromLatin1(doneKey), false))
        return;
    if (Environment::isPreviewRun())
        return;
    d.set(QString::fromLatin1(doneKey), true);
    d.set(QString::fromLatin1(KeepAwakeController::enabledKey), false);
    // With no stored choices none are created; the enabled key alone is turned off.
    auto choices = d.dictionaryValue(QString::fromLatin1(choicesKey));
    if (!choices)
        return;
    choices->insert(QStringLiteral("awake"), false);
    d.set(QString::fromLatin1(choicesKey), *choices);
}

} // namespace quavelin
