#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quavelin {

// Usage events for the maker's update service.
class QuavelinTelemetry : public QObject {
    Q_OBJECT
public:
    static QuavelinTelemetry& shared();

    // The launch event, once per run; nothing in preview runs.
    void recordLaunch();
    void record(const QString& event, const QString& feature, std::optional<QString> outcome = std::nullopt,
                std::optional<double> duration = std::nullopt, const QString& targetVersion = {});
    int launchesRecorded() const { return m_launches; }

private:
    QuavelinTelemetry() = default;
    int m_launches = 0;
};

} // namespace quavelin
