/*
 * Works out the folders for settings, data, caches, logs and temporary files from the XDG
 * variables, the home folder and the test overrides. The base folders go through xdg(), and more
 * specific paths are built on top of them. A test home takes precedence over the environment, so
 * one setHomeForTesting() call moves these paths together. overrideMutex() guards the override
 * strings and is not recursive, so code holding it must not call home() or another function that
 * locks it.
 */
#include "platform/Paths.h"

#include "platform/Environment.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTextStream>

namespace quavelin {

namespace {

QMutex& overrideMutex()
{
    static QMutex m;
    return m;
}
QString& testHome()
{
    static QString s;
    return s;
}
QString& testBundleId()
{
    static QString s;
    return s;
}

// Returns a copy, so the caller can use the string after the lock is released.
QString overriddenHome()
{
    QMutexLocker lock(&overrideMutex());
    return testHome();
}

// The order is test home, absolute variable, default below home. With the test home /tmp/t,
// .config gives /tmp/t/.config whatever the variable says. A relative value is ignored.
QString xdg(const char* var, const QString& fallbackBelowHome)
{
    const QString home = overriddenHome();
    if (!home.isEmpty())
        return home + QLatin1Char('/') + fallbackBelowHome;
    if (auto v = Environment::value(var); v && QDir::isAbsolutePath(*v))
        return QDir::cleanPath(*v);
    return Paths::home() + QLatin1Char('/') + fallbackBelowHome;
}

} // namespace

QString Paths::home()
{
    const QString h = overriddenHome();
    if (!h.isEmpty())
        return h;
    return QDir::homePath();
}

QString Paths::configHome() { return xdg("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString Paths::dataHome() { return xdg("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString Paths::cacheHome() { return xdg("XDG_CACHE_HOME", QStringLiteral(".cache")); }
QString Paths::stateHome() { return xdg("XDG_STATE_HOME", QStringLiteral(".local/state")); }

QString Paths::preferencesFolder() { return configHome() + QLatin1Char('/') + QLatin1String(makerFolder); }

QString Paths::preferencesFile(const QString& domain)
{
    return preferencesFolder() + QLatin1Char('/') + domain + QStringLiteral(".plist");
}

QString Paths::applicationSupport()
{
    return dataHome() + QLatin1Char('/') + QLatin1String(makerFolder) + QLatin1Char('/') + QLatin1String(productFolder);
}

QString Paths::caches() { return cacheHome() + QLatin1Char('/') + bundleIdentifier(); }

QString Paths::logs()
{
    return stateHome() + QLatin1Char('/') + QLatin1String(productFolder) + QStringLiteral("/Logs");
}

QString Paths::downloads()
{
    // user-dirs.dirs holds lines like XDG_DOWNLOAD_DIR="$HOME/Downloads".
    QFile f(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression line(QStringLiteral(R"(^\s*XDG_DOWNLOAD_DIR\s*=\s*"([^"]*)\"\s*$)"));
        QTextStream in(&f);
        while (!in.atEnd()) {
            auto m = line.match(in.readLine());
            if (!m.hasMatch())
                continue;
            QString v = m.captured(1);
            v.replace(QStringLiteral("$HOME"), home());
            // A relative folder or the home folder itself is passed over: with home /home/user,
            // "$HOME/" becomes /home/user/, cleans to /home/user and, unless a later line
            // qualifies, leads to the fallback below.
            if (QDir::isAbsolutePath(v) && QDir::cleanPath(v) != QDir::cleanPath(home()))
                return QDir::cleanPath(v);
        }
    }
    return home() + QStringLiteral("/Downloads");
}

QString Paths::temporary()
{
    const QString h = overriddenHome();
    if (!h.isEmpty())
        return h + QStringLiteral("/tmp");
    return QDir::tempPath();
}

QString Paths::runtime()
{
    // The override is checked here as well, so that tests stay out of the session's real runtime
    // folder.
    if (auto v = Environment::value("XDG_RUNTIME_DIR"); v && QDir::isAbsolutePath(*v) && overriddenHome().isEmpty())
        return *v;
    return temporary();
}

QString Paths::bundleIdentifier()
{
    QMutexLocker lock(&overrideMutex());
    if (!testBundleId().isEmpty())
        return testBundleId();
    return QString::fromLatin1(bundleIdentifierDefault);
}

QString Paths::ensure(const QString& folder)
{
    // The path comes back even when the folder could not be created.
    QDir().mkpath(folder);
    return folder;
}

void Paths::setHomeForTesting(const QString& h)
{
    QMutexLocker lock(&overrideMutex());
    // A trailing slash is dropped, since the callers append their own: /tmp/t/ is kept as /tmp/t.
    testHome() = QDir::cleanPath(h);
}

void Paths::setBundleIdentifierForTesting(const QString& identifier)
{
    QMutexLocker lock(&overrideMutex());
    testBundleId() = identifier;
}

void Paths::clearTestingOverrides()
{
    QMutexLocker lock(&overrideMutex());
    testHome().clear();
    testBundleId().clear();
}

} // namespace quavelin
