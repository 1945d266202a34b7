#pragma once

#include <QString>

namespace quavelin {

// The process of the system page's force-quit dialog.
struct RunningProcess {
    qint64 pid = 0;
    QString name;
    bool operator==(const RunningProcess&) const = default;
};

// The service of the system page's restart dialog.
struct RecoveryService {
    QString name;
    bool operator==(const RecoveryService&) const = default;
};

} // namespace quavelin
