#pragma once

#include "selection/KivSelectExtension.h"

#include <QObject>

#include <optional>

namespace quavelin {

// The action waiting for the user's confirmation on the selection toolbar's
// settings page; it is installed only when the user confirms there.
class KivSelectImportCoordinator : public QObject {
    Q_OBJECT
public:
    static KivSelectImportCoordinator& shared();

    const std::optional<KivSelectExtension>& pending() const { return m_pending; }
    void setPending(std::optional<KivSelectExtension> extension);

signals:
    void pendingChanged();

private:
    std::optional<KivSelectExtension> m_pending;
};

} // namespace quavelin
