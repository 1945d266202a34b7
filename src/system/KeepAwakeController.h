#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quavelin {

// Prevent Sleep.
class KeepAwakeController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinKeepAwakeTinkrelEnabled";

    KeepAwakeController();

    bool isActive() const { return m_active; }
    void start(std::optional<int> minutes, std::optional<QString> reason, bool announce);
    // Safe when not active; announces the end unless quiet.
    void stop(bool quiet, std::optional<QString> why);

signals:
    void activeChanged(bool active);

private:
    bool m_active = false;
};

} // namespace quavelin
