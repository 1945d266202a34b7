#pragma once

#include <QString>

namespace quavelin {

// The shelf's diagnostic log, "KivDrop shakes.log": each line stamped with
// the local date and time to the millisecond, the newest 400 lines kept.
struct KivDropShakeLog {
    static constexpr const char* fileName = "KivDrop shakes.log";
    static constexpr int keepLines = 400;
    static void write(const QString& text);
    static QString path();
};

} // namespace quavelin
