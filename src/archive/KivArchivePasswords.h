#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quavelin {

// A place that keeps one secret string.
class KivArchiveSecretStore {
public:
    virtual ~KivArchiveSecretStore() = default;
    virtual std::optional<QString> read() = 0;
    // Stores the value, or removes what is stored when it is absent; false
    // when a value could not be stored.
    virtual bool write(const std::optional<QString>& value) = 0;
};

// The default archive password in the user's keyring.
class KivArchiveKeychainStore final : public KivArchiveSecretStore {
public:
    static constexpr const char* service = "Quavelin KivArchive";
    static constexpr const char* account = "default archive password";
    static constexpr const char* label = "Quavelin default archive password";

    std::optional<QString> read() override;
    bool write(const std::optional<QString>& value) override;
};

// Scripted shelf tests keep the password in memory only.
class KivArchiveMemoryStore final : public KivArchiveSecretStore {
public:
    std::optional<QString> read() override { return value; }
    bool write(const std::optional<QString>& v) override
    {
        value = v;
        return true;
    }
    std::optional<QString> value;
};

// The one default archive password: offered for new quick archives and
// tried on locked archives before the user is asked.
struct KivArchivePasswords {
    static constexpr const char* hasDefaultKey = "quavelinArchiveHasDefaultPassword";
    static constexpr const char* useDefaultKey = "quavelinArchiveUseDefaultPassword";
    static constexpr const char* tryDefaultKey = "quavelinArchiveTryDefaultPassword";

    // Chosen at first use: memory in the shelf test mode, the keyring otherwise.
    static KivArchiveSecretStore& store();
    static std::optional<QString> forNewArchives();
    static std::optional<QString> forOpening();
    // Saves the password, or removes the saved one when it is absent or
    // empty. A password the keyring refused is not marked as saved: false.
    static bool setDefault(const std::optional<QString>& password);

    // Forgets the chosen store and the test-mode flag.
    static void resetForTesting();
};

} // namespace quavelin
