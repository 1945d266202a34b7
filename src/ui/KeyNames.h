#pragma once

#include <QString>

namespace quavelin {

// The names shown for Mac virtual key codes in shortcuts.
struct KeyNames {
    // "K", "Return", "←" ...; any other code is "Key " and the number.
    static QString name(qint64 keyCode);
};

} // namespace quavelin
