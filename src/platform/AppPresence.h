#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace quavelin {

enum class ActivationPolicy { regular, accessory, prohibited };

// Whether the application shows itself in the taskbar. A regular
// application's main windows have a taskbar entry; an accessory's skip it.
class AppPresence : public QObject {
    Q_OBJECT
public:
    static AppPresence& shared();
    static std::unique_ptr<AppPresence> makeDefault();

    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    // A window whose taskbar entry follows the policy.
    virtual void addAppWindow(QWidget* window) = 0;
    // Brings the window to the front with the keyboard focus, whatever
    // application is active now.
    virtual void activate(QWidget* window) = 0;

    // Asks the window manager to show the window on every desktop, as menus
    // and toasts follow the user. The desktop a window is put on is chosen
    // when it maps, so ask each time it is shown.
    static void showOnAllDesktops(QWidget* window);
};

class X11AppPresence final : public AppPresence {
    Q_OBJECT
public:
    void setActivationPolicy(ActivationPolicy policy) override;
    ActivationPolicy activationPolicy() const override { return m_policy; }
    void addAppWindow(QWidget* window) override;
    void activate(QWidget* window) override;

private:
    void apply(QWidget* window);
    ActivationPolicy m_policy = ActivationPolicy::accessory;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace quavelin
