/*
 * Declares a controller for window actions, switched by start() and shutdown() and driven through
 * perform(). Its constructor is private, so outside code reaches it through shared(). Status text
 * can be read with status() or followed through statusChanged.
 */
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quavelin {

enum class KivWindowsAction { left, right, topHalf, bottomHalf, upperLeft, upperRight, lowerLeft, lowerRight, maximize, center, restore, nextDisplay, previousDisplay, hideOthers, hideAll };

QString rawValue(KivWindowsAction action);
// The result is optional, so callers must handle text that names no action.
std::optional<KivWindowsAction> kivWindowsActionFromRaw(const QString& raw);

// Window arranging.
class KivWindowsController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinWindowsEnabled";
    static KivWindowsController& shared();

    void start();
    void shutdown();
    bool isRunning() const { return m_running; }
    bool enabled() const;
    void setEnabled(bool on);
    void perform(KivWindowsAction action);
    QString status() const { return m_status; }

signals:
    void statusChanged(const QString& status);

private:
    KivWindowsController() = default;
    bool m_running = false;
    QString m_status;
};

} // namespace quavelin
