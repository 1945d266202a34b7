/*
 * Copies five live on/off defaults into one dictionary under a single key, and later checks that
 * dictionary: a missing one, or one holding a non-boolean value, is replaced by a fresh snapshot.
 */
#include "mainwindow/TinkrelChoices.h"

#include "platform/Environment.h"
#include "platform/UserDefaults.h"

namespace quavelin {

void TinkrelChoices::record()
{
    if (Environment::isPreviewRun())
        return;
    UserDefaults& d = UserDefaults::standard();
    auto b = [&](const char* key) { return d.boolForKey(QString::fromLatin1(key)); };
    d.set(QString::fromLatin1(storeKey), QVariantMap{{QStringLiteral("awake"), b("quavelinKeepAwakeTinkrelEnabled")},
                                                     {QStringLiteral("drop"), b("quavelinKivDropEnabled")},
                                                     {QStringLiteral("archive"), b("quavelinKivArchiveEnabled")},
                                                     {QStringLiteral("windows"), b("quavelinWindowsEnabled")},
                                                     {QStringLiteral("select"), b("kivSelectEnabled")}});
}

void TinkrelChoices::restore()
{
    if (Environment::isPreviewRun())
        return;
    const auto saved = UserDefaults::standard().dictionaryValue(QString::fromLatin1(storeKey));
    bool readable = saved.has_value();
    // One entry of another type, say the number 1, spoils the whole dictionary: each test is
    // combined with the earlier result, so readable cannot turn true again.
    if (saved)
        for (const QVariant& v : *saved)
            readable = readable && v.typeId() == QMetaType::Bool;
    if (!readable)
        record();
}

} // namespace quavelin
