/*
 * Keeps one default archive password in a secret store and decides when it may be handed out. A
 * separate saved flag, held in the user defaults or, in test mode, in a static, is checked before
 * the store is read, so nothing is fetched when no password was saved. Setting a password writes
 * the store first and then derives the flag from the outcome.
 */
#include "archive/KivArchivePasswords.h"

#include "archive/KivArchiveShelfBridge.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QMutex>

namespace quavelin {

namespace {

QMutex& storeMutex()
{
    static QMutex m;
    return m;
}

std::unique_ptr<KivArchiveSecretStore>& storeSlot()
{
    static std::unique_ptr<KivArchiveSecretStore> s;
    return s;
}

bool& testFlag()
{
    static bool flag = false;
    return flag;
}

bool flag(const char* key) { return UserDefaults::standard().boolOr(QString::fromLatin1(key), false); }

} // namespace

std::optional<QString> KivArchiveKeychainStore::read()
{
    return Keychain::shared().readPassword(QString::fromLatin1(service), QString::fromLatin1(account));
}

bool KivArchiveKeychainStore::write(const std::optional<QString>& value)
{
    Keychain& keychain = Keychain::shared();
    // The old entry is deleted in either case, so an absent or empty value needs no further step.
    keychain.deletePassword(QString::fromLatin1(service), QString::fromLatin1(account));
    if (!value || value->isEmpty())
        return true;
    return keychain.storePassword(QString::fromLatin1(service), QString::fromLatin1(account), QString::fromLatin1(label), *value);
}

KivArchiveSecretStore& KivArchivePasswords::store()
{
    // The lock covers only choosing and creating the store; calls on the returned reference run
    // outside it.
    QMutexLocker lock(&storeMutex());
    auto& s = storeSlot();
    if (!s) {
        if (KivArchiveShelfBridge::testMode())
            s = std::make_unique<KivArchiveMemoryStore>();
        else
            s = std::make_unique<KivArchiveKeychainStore>();
    }
    return *s;
}

std::optional<QString> KivArchivePasswords::forNewArchives()
{
    if (KivArchiveShelfBridge::testMode()) {
        if (!testFlag())
            return std::nullopt;
    } else if (!flag(hasDefaultKey) || !flag(useDefaultKey)) {
        return std::nullopt;
    }
    return store().read();
}

std::optional<QString> KivArchivePasswords::forOpening()
{
    const bool saved = KivArchiveShelfBridge::testMode() ? testFlag() : flag(hasDefaultKey);
    // Unlike the saved flag, this setting comes from the user defaults even in test mode, and
    // counts as off when unset.
    if (!saved || !flag(tryDefaultKey))
        return std::nullopt;
    return store().read();
}

bool KivArchivePasswords::setDefault(const std::optional<QString>& password)
{
    const bool stored = store().write(password);
    // An empty password gives stored true but saved false: the removal succeeds and the flag is
    // cleared.
    const bool saved = stored && password && !password->isEmpty();
    if (KivArchiveShelfBridge::testMode())
        testFlag() = saved;
    else
        UserDefaults::standard().set(QString::fromLatin1(hasDefaultKey), saved);
    return stored;
}

void KivArchivePasswords::resetForTesting()
{
    QMutexLocker lock(&storeMutex());
    // This destroys the store, so a reference obtained earlier from store() must not be used
    // afterwards.
    storeSlot().reset();
    testFlag() = false;
}

} // namespace quavelin
