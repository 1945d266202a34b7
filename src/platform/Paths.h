#pragma once

#include <QString>

namespace quavelin {

// The one table of where files live. Tests root it at a temporary home so
// that nothing they do reaches the real one.
class Paths {
public:
    static constexpr const char* bundleIdentifierDefault = "com.glimmerfold.quavelin";
    static constexpr const char* makerFolder = "Glimmerfold";
    static constexpr const char* productFolder = "Quavelin";

    static QString home();
    static QString configHome();
    static QString dataHome();
    static QString cacheHome();
    static QString stateHome();

    // $XDG_CONFIG_HOME/Glimmerfold, where the defaults domains live.
    static QString preferencesFolder();
    static QString preferencesFile(const QString& domain);
    // $XDG_DATA_HOME/Glimmerfold/Quavelin
    static QString applicationSupport();
    // $XDG_CACHE_HOME/<bundle identifier>
    static QString caches();
    // $XDG_STATE_HOME/Quavelin/Logs
    static QString logs();
    // The XDG download folder.
    static QString downloads();
    static QString temporary();
    // $XDG_RUNTIME_DIR, or the temporary folder when unset.
    static QString runtime();

    static QString bundleIdentifier();

    // Creates the folder (and parents) when missing; returns it.
    static QString ensure(const QString& folder);

    // Every folder above is derived from this home, ignoring the XDG variables.
    static void setHomeForTesting(const QString& home);
    static void setBundleIdentifierForTesting(const QString& identifier);
    static void clearTestingOverrides();
};

} // namespace quavelin
