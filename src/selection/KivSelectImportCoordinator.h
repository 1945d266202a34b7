#pragma once

#include <QObject>
#include <QString>

#include <expected>
#include <optional>

namespace quavelin {

// An opened selection-toolbar extension waiting for the install dialog.
class KivSelectImportCoordinator : public QObject {
    Q_OBJECT
public:
    struct Pending {
        QString name;
        QString path;
        bool operator==(const Pending&) const = default;
    };

    static KivSelectImportCoordinator& shared();

    std::optional<Pending> pending() const { return m_pending; }
    void setPending(std::optional<Pending> pending);
    // Installs the pending extension into the extension store and clears it;
    // the error's text is for the user.
    std::expected<void, QString> install();

signals:
    void changed();

private:
    KivSelectImportCoordinator() = default;
    std::optional<Pending> m_pending;
};

} // namespace quavelin
