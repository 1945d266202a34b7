/*
 * One shared object holds whether the toolbar is enabled, which is stored and off by default, and
 * whether it runs, which starts false and changes only through start() and stop().
 */
#pragma once

#include <QObject>

namespace quavelin {

// The selection toolbar.
class KivSelectController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "kivSelectEnabled";
    static KivSelectController& shared();

    bool enabled() const;
    void setEnabled(bool on);
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    void showPreviewToolbar() {}

signals:
    void enabledChanged(bool enabled);

private:
    KivSelectController() = default;
    bool m_running = false;
};

} // namespace quavelin
