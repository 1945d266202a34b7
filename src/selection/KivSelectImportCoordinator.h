#pragma once

#include "selection/KivSelectExtension.h"

#include <QObject>
#include <QString>

#include <expected>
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
    // Installs the pending extension into the extension store and clears it;
    // the error's text is for the user.
    std::expected<void, QString> install();

signals:
    void changed();

private:
    KivSelectImportCoordinator() = default;
    std::optional<KivSelectExtension> m_pending;
};

} // namespace quavelin
