#pragma once

#include "permissions/KivPermissions.h"

#include <QObject>

#include <optional>

namespace quavelin {

// The permissions side card of the main panel.
class KivPermissionsCard : public QObject {
    Q_OBJECT
public:
    static KivPermissionsCard& shared();

    bool isOpen() const { return m_open; }
    std::optional<KivPermissions::Kind> focus() const { return m_focus; }
    // Refreshes the states and opens on the given kind, else on the first missing one.
    void open(std::optional<KivPermissions::Kind> focus);
    void close();

signals:
    void changed();

private:
    KivPermissionsCard() = default;
    bool m_open = false;
    std::optional<KivPermissions::Kind> m_focus;
};

} // namespace quavelin
