/*
 * Holds at most one QSystemTrayIcon, made on request and deleted on removal or destruction. A null
 * pointer stands for no item. Activations of the icon become the clicked signal, and its place is
 * converted from Qt coordinates through the current screen layout.
 */
#include "platform/StatusItemHost.h"

#include "platform/LogFile.h"
#include "platform/Platform.h"
#include "platform/Screens.h"

#include <QSystemTrayIcon>

namespace quavelin {

StatusItemHost& StatusItemHost::shared() { return Platform::current().service<StatusItemHost>(); }

std::unique_ptr<StatusItemHost> StatusItemHost::makeDefault() { return std::make_unique<QtStatusItemHost>(); }

QtStatusItemHost::~QtStatusItemHost() { delete m_icon; }

bool QtStatusItemHost::isTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtStatusItemHost::exists() const { return m_icon != nullptr; }

void QtStatusItemHost::create(const QIcon& icon, const QString& toolTip)
{
    // A second call keeps the existing icon and tool tip; to change them, remove the item first.
    if (m_icon)
        return;
    // Only logs and carries on, because Qt adds a shown icon by itself once a tray becomes
    // available.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        LogFile::platform(QStringLiteral("No system tray is running; the status item will appear when one starts"));
    m_icon = new QSystemTrayIcon(icon);
    m_icon->setToolTip(toolTip);
    // A single and a double click both report false, a context request reports true, and other
    // reasons such as a middle click emit nothing.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            emit clicked(false);
            break;
        case QSystemTrayIcon::Context:
            emit clicked(true);
            break;
        default:
            break;
        }
    });
    m_icon->show();
}

void QtStatusItemHost::remove()
{
    delete m_icon;
    // Without the reset, exists would stay true and the destructor would delete the icon again.
    m_icon = nullptr;
}

std::optional<QRectF> QtStatusItemHost::buttonScreenFrame() const
{
    if (!m_icon || !QSystemTrayIcon::isSystemTrayAvailable())
        return std::nullopt;
    const QRect g = m_icon->geometry();
    // A tray that embeds nothing reports an empty place at the origin.
    if (g.isEmpty() || (g.x() == 0 && g.y() == 0))
        return std::nullopt;
    return Screens::shared().geometry().fromQt(QRectF(g));
}

} // namespace quavelin
