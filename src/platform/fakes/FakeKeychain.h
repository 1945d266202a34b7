#pragma once

#include "platform/Keychain.h"

#include <QMap>
#include <QPair>

namespace quavelin {

// Passwords in memory; counts every call so a test can tell the keychain was never touched.
class FakeKeychain final : public Keychain {
public:
    std::optional<QString> readPassword(const QString& service, const QString& account) override
    {
        ++calls;
        auto it = items.find({service, account});
        if (it == items.end())
            return std::nullopt;
        return it->second;
    }
    bool storePassword(const QString& service, const QString& account, const QString& label, const QString& secret) override
    {
        ++calls;
        if (refuseStores)
            return false;
        items[{service, account}] = {label, secret};
        return true;
    }
    bool deletePassword(const QString& service, const QString& account) override
    {
        ++calls;
        return items.remove({service, account}) > 0;
    }

    QMap<QPair<QString, QString>, QPair<QString, QString>> items; // (service, account) -> (label, secret)
    int calls = 0;
    bool refuseStores = false; // as a locked or missing keyring would

};

} // namespace quavelin
