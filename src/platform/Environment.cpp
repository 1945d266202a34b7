/*
 * Reads the process environment: scans of `environ` serve the questions about names, getenv the
 * questions about one variable.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quavelin::Environment {

QStringList names()
{
    QStringList out;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        // "HOME=/root" has its '=' at offset 4, which gives "HOME"; an entry without '=' is taken
        // whole.
        out << QString::fromLocal8Bit(*e, eq ? int(eq - *e) : int(std::strlen(*e)));
    }
    return out;
}

bool isPreviewRun()
{
    const size_t n = std::strlen(previewPrefix);
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, previewPrefix, n) == 0)
            return true;
    }
    return false;
}

std::optional<QString> value(const char* name)
{
    const char* v = std::getenv(name);
    if (!v)
        return std::nullopt;
    return QString::fromLocal8Bit(v);
}

bool has(const char* name) { return std::getenv(name) != nullptr; }

bool equals(const char* name, const QString& text)
{
    auto v = value(name);
    // An unset variable equals nothing, not even an empty text.
    return v && *v == text;
}

} // namespace quavelin::Environment
