/*
 * Maps window actions to stored names and back, and holds a shared controller. The enabled setting
 * lives in the user defaults, apart from the running flag that start() and shutdown() switch, and
 * perform() picks its status text by that setting.
 */
#include "windows/KivWindowsController.h"

#include "platform/UserDefaults.h"

#include <array>

namespace quavelin {

namespace {
// Indexed by the action's numeric value, so the order must follow the enum: value 2 gives
// "topHalf".
constexpr std::array<const char*, 15> names = {"left", "right", "topHalf", "bottomHalf", "upperLeft", "upperRight", "lowerLeft", "lowerRight", "maximize", "center", "restore", "nextDisplay", "previousDisplay", "hideOthers", "hideAll"};
}

QString rawValue(KivWindowsAction action) { return QString::fromLatin1(names[size_t(action)]); }

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<KivWindowsAction> kivWindowsActionFromRaw(const QString& raw)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (raw == QLatin1String(names[i]))
            return KivWindowsAction(i);
    return std::nullopt;
}

KivWindowsController& KivWindowsController::shared()
{
    static KivWindowsController* instance = new KivWindowsController();
    return *instance;
}

void KivWindowsController::start() { m_running = true; }

void KivWindowsController::shutdown() { m_running = false; }

// Counts as off until a value has been stored.
bool KivWindowsController::enabled() const { return UserDefaults::standard().boolOr(QString::fromLatin1(enabledKey), false); }

void KivWindowsController::setEnabled(bool on) { UserDefaults::standard().set(QString::fromLatin1(enabledKey), on); }

void KivWindowsController::perform(KivWindowsAction)
{
    m_status = enabled() ? QStringLiteral("No adjustable window is selected") : QStringLiteral("Turn KivWindows on first");
    emit statusChanged(m_status);
}

} // namespace quavelin
