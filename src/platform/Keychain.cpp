/*
 * Stores, reads and deletes passwords through libsecret's blocking calls, with the service and
 * account names as look-up attributes. The three methods share one schema, so an item saved by
 * storePassword() is found by the other two when both names match. Error details are freed and
 * dropped; callers see just the value or a flag.
 */
#include "platform/Keychain.h"

#include "platform/Platform.h"

// glib's headers use the word that Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace quavelin {

namespace {

const SecretSchema* schema()
{
    // Static, because libsecret is handed a pointer to it. The entry with the null name ends the
    // attribute list.
    static const SecretSchema s = {"com.glimmerfold.quavelin.Password",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SecretSchemaAttributeType(0)}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

} // namespace

Keychain& Keychain::shared() { return Platform::current().service<Keychain>(); }

std::unique_ptr<Keychain> Keychain::makeDefault() { return std::make_unique<SecretServiceKeychain>(); }

std::optional<QString> SecretServiceKeychain::readPassword(const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    // The variadic attribute list must end with nullptr. The byte arrays are named variables so
    // that their constData() pointers stay valid during the call.
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.constData(), "account", a.constData(), nullptr);
    if (error)
        g_error_free(error);
    // Covers both a failed call and no matching item. A stored empty password is a non-null
    // string, so it comes back as an empty QString.
    if (!found)
        return std::nullopt;
    QString text = QString::fromUtf8(found);
    secret_password_free(found);
    return text;
}

bool SecretServiceKeychain::storePassword(const QString& service, const QString& account, const QString& label,
                                          const QString& secret)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    const QByteArray l = label.toUtf8();
    const QByteArray p = secret.toUtf8();
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.constData(), p.constData(), nullptr,
                                                   &error, "service", s.constData(), "account", a.constData(), nullptr);
    if (error)
        g_error_free(error);
    return ok;
}

bool SecretServiceKeychain::deletePassword(const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    // False also when nothing matched, so it does not by itself mean an error.
    const gboolean ok = secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account", a.constData(), nullptr);
    if (error)
        g_error_free(error);
    return ok;
}

} // namespace quavelin
