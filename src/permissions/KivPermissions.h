#pragma once

#include "platform/MainQueue.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace quavelin {

// What the application may do, probed from what this desktop allows.
class KivPermissions : public QObject {
    Q_OBJECT
public:
    enum class Kind { audio, automation, accessibility, fullDisk, screenCapture, finderMenu, network };
    enum class State { granted, missing, onFirstUse };
    static constexpr std::array<Kind, 7> allKinds = {Kind::audio, Kind::automation, Kind::accessibility, Kind::fullDisk, Kind::screenCapture, Kind::finderMenu, Kind::network};

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);

    static KivPermissions& shared();

    QMap<Kind, State> states() const { return m_states; }
    void setStates(const QMap<Kind, State>& states);
    // Kinds other than network that are not granted (absent counts as missing), in kind order.
    QList<Kind> missingRecommended() const;
    void refresh();
    // While on, re-probes every 20 s.
    void setBackgroundChecks(bool on);
    bool backgroundChecksRunning() const { return m_timer != 0; }
    // Adds a watcher; the first one starts refreshing every state each second.
    void startWatching();
    int watcherCount() const { return m_watchers; }

signals:
    // After every change of the states.
    void statesChanged();

private:
    KivPermissions();
    QMap<Kind, State> probe() const;
    QMap<Kind, State> m_states;
    MainQueue::Handle m_timer = 0;
    MainQueue::Handle m_watchTimer = 0;
    int m_watchers = 0;
};

// The first-run setup flow.
class KivPermissionsGate : public QObject {
    Q_OBJECT
public:
    static constexpr const char* setupCompleteKey = "quavelinSetupComplete";
    static KivPermissionsGate& shared();

    bool isShowing() const { return m_showing; }
    void setShowing(bool showing);
    void reopenIfPermissionMissing();

signals:
    // Before a published value changes.
    void willChange();

private:
    KivPermissionsGate() = default;
    bool m_showing = false;
};

} // namespace quavelin
