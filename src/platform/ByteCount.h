#pragma once

#include <QString>

namespace quavelin {

// Sizes as people read them: decimal units, "Zero KB" for nothing, bytes
// below a kilobyte, kilobytes whole, megabytes to one place, larger units to
// two, with no trailing zeros ("1.5 MB", "12 GB", "999 bytes").
QString byteCountText(qint64 bytes);

} // namespace quavelin
