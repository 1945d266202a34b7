#pragma once

#include <QString>

namespace quavelin {

// The shelf's diagnostic log, "KivDrop shakes.log" in the log folder: one
// line per entry, each stamped with the local date and time to the
// millisecond and two spaces, oldest first, the newest 400 kept. Safe from
// any thread; never reports a failure.
struct KivDropShakeLog {
    static constexpr const char* fileName = "KivDrop shakes.log";
    static constexpr int keepLines = 400;
    static constexpr const char* stampFormat = "yyyy-MM-dd HH:mm:ss.zzz";

    static void write(const QString& message);
    static QString path();
};

} // namespace quavelin
