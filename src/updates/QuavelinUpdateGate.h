#pragma once

#include <QObject>
#include <QString>

namespace quavelin {

// Whether an update card owns the main window, and in which phase.
class QuavelinUpdateGate : public QObject {
    Q_OBJECT
public:
    enum class Phase { none, offered, confirming, installing, failed };

    static QuavelinUpdateGate& shared();

    Phase phase() const { return m_phase; }
    QString version() const { return m_version; }
    void setPhase(Phase phase, const QString& version = {});

signals:
    void changed();

private:
    QuavelinUpdateGate() = default;
    Phase m_phase = Phase::none;
    QString m_version;
};

} // namespace quavelin
