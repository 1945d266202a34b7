/*
 * Answers 26 unless QUAVELIN_PREVIEW_OS_MAJOR parses as an integer; a text such as "abc" is
 * ignored.
 */
#include "guide/KivDeviceAccessWording.h"

#include "platform/Environment.h"

namespace quavelin {

int KivDeviceAccessWording::systemMajorVersion()
{
    if (auto v = Environment::value("QUAVELIN_PREVIEW_OS_MAJOR")) {
        bool ok = false;
        const int n = v->toInt(&ok);
        if (ok)
            return n;
    }
    return 26;
}

} // namespace quavelin
