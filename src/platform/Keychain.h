#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quavelin {

// Generic passwords kept for the user, each found by a service and an
// account name. Failures are answered quietly: no password, or false.
class Keychain {
public:
    virtual ~Keychain() = default;
    static Keychain& shared();
    static std::unique_ptr<Keychain> makeDefault();

    virtual std::optional<QString> readPassword(const QString& service, const QString& account) = 0;
    // Replaces what is stored for that service and account.
    virtual bool storePassword(const QString& service, const QString& account, const QString& label, const QString& secret) = 0;
    virtual bool deletePassword(const QString& service, const QString& account) = 0;
};

// The freedesktop Secret Service (GNOME Keyring, KWallet) through libsecret,
// in the user's default collection.
class SecretServiceKeychain final : public Keychain {
public:
    std::optional<QString> readPassword(const QString& service, const QString& account) override;
    bool storePassword(const QString& service, const QString& account, const QString& label, const QString& secret) override;
    bool deletePassword(const QString& service, const QString& account) override;
};

} // namespace quavelin
