/*
 * Holds the application that hangs, and can kill it and report the outcome in a toast. forceQuit()
 * reads it through app(), so one whose process has already gone is dropped without a toast.
 */
#include "notify/KivHangPopup.h"

#include "ui/KivDropActionToast.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>

namespace quavelin {

KivHangPopup& KivHangPopup::shared()
{
    static KivHangPopup* instance = new KivHangPopup();
    return *instance;
}

// The process is looked up on each call; when it is gone, m_app keeps its value and appChanged()
// isn't emitted.
std::optional<KivHangPopup::App> KivHangPopup::app() const
{
    // A terminated application is no longer offered.
    if (m_app && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(m_app->pid)))
        return std::nullopt;
    return m_app;
}

void KivHangPopup::setApp(std::optional<App> app)
{
    m_app = std::move(app);
    emit appChanged();
}

void KivHangPopup::forceQuit()
{
    const std::optional<App> a = app();
    // kill() takes 0 and negative numbers as process groups or every process, and 1 is the init
    // process, so only larger ids go through.
    if (!a || a->pid <= 1)
        return;
    const QString name = a->localizedName.isEmpty() ? QStringLiteral("the App") : a->localizedName;
    KivToastResult toast;
    if (::kill(pid_t(a->pid), SIGKILL) == 0) {
        toast.title = name + QStringLiteral(" was force quit");
        toast.icon = QStringLiteral("xmark.octagon.fill");
        setApp(std::nullopt);
    } else {
        toast.success = false;
        toast.title = name + QStringLiteral(" couldn't be force quit");
        toast.detail = QStringLiteral("Try Force Quit from the Apple menu.");
        toast.icon = QStringLiteral("exclamationmark.triangle.fill");
    }
    KivDropActionToast::shared().show(toast);
}

} // namespace quavelin
