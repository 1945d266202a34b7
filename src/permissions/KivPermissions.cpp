/*
 * Works out which permissions the session grants and can reopen the setup gate when a recommended
 * one is missing. probe() gathers the states, setStates() stores them and signals only if they
 * differ, and refresh() joins the two. Two separate timers call refresh(): a one-second one for
 * watchers and a twenty-second one for background checks, which then also consults the gate.
 */
#include "permissions/KivPermissions.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"

#include <QDir>
#include <QFileInfo>

namespace quavelin {

namespace {
// Indexed by the value of Kind, so both must keep the same order.
constexpr std::array<const char*, 7> raws = {"audio", "automation", "accessibility", "fullDisk", "screenCapture", "finderMenu", "network"};
}

QString KivPermissions::rawValue(Kind kind) { return QString::fromLatin1(raws[size_t(kind)]); }

std::optional<KivPermissions::Kind> KivPermissions::kindFromRaw(const QString& raw)
{
    for (size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return Kind(i);
    return std::nullopt;
}

KivPermissions& KivPermissions::shared()
{
    static KivPermissions* instance = new KivPermissions();
    return *instance;
}

// Stored directly rather than through refresh(), so the first states cause no signal.
KivPermissions::KivPermissions() { m_states = probe(); }

QMap<KivPermissions::Kind, KivPermissions::State> KivPermissions::probe() const
{
    QMap<Kind, State> s;
    // An X11 session lets any client read other windows and the screen; a
    // Wayland one does not.
    const bool x11 = X11Connection::shared() != nullptr;
    s[Kind::accessibility] = x11 ? State::granted : State::missing;
    s[Kind::screenCapture] = x11 ? State::granted : State::missing;
    s[Kind::audio] = State::granted;
    s[Kind::automation] = State::granted;
    s[Kind::fullDisk] = QFileInfo(Paths::home()).isReadable() ? State::granted : State::missing;
    const bool nautilus = QFileInfo::exists(QStringLiteral("/usr/bin/nautilus"));
    const bool extension = QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/nautilus/extensions-4/libpindrift.so"));
    // Without Nautilus there is no menu to extend, so this counts as granted; it is missing only
    // when Nautilus is installed without the extension.
    s[Kind::finderMenu] = (!nautilus || extension) ? State::granted : State::missing;
    s[Kind::network] = State::granted;
    return s;
}

void KivPermissions::setStates(const QMap<Kind, State>& states)
{
    if (states == m_states)
        return;
    m_states = states;
    emit statesChanged();
}

QList<KivPermissions::Kind> KivPermissions::missingRecommended() const
{
    QList<Kind> out;
    for (Kind k : allKinds) {
        if (k == Kind::network)
            continue;
        // A kind that has no entry in the map counts as missing.
        if (m_states.value(k, State::missing) != State::granted)
            out << k;
    }
    return out;
}

void KivPermissions::refresh() { setStates(probe()); }

void KivPermissions::startWatching()
{
    // Only the first watcher creates the timer; later ones just raise the count.
    if (++m_watchers == 1)
        m_watchTimer = MainQueue::shared().every(1, this, [this] { refresh(); });
}

void KivPermissions::setBackgroundChecks(bool on)
{
    // Testing m_timer as well makes repeated calls with the same value do nothing.
    if (on && !m_timer) {
        m_timer = MainQueue::shared().every(20, this, [this] {
            // Refreshed first, so the gate judges current states.
            refresh();
            KivPermissionsGate::shared().reopenIfPermissionMissing();
        }, 4);
    } else if (!on && m_timer) {
        MainQueue::shared().cancel(m_timer);
        m_timer = 0;
    }
}

KivPermissionsGate& KivPermissionsGate::shared()
{
    static KivPermissionsGate* instance = new KivPermissionsGate();
    return *instance;
}

void KivPermissionsGate::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    // Emitted before the change, so a slot that reads the state still gets the old one.
    emit willChange();
    m_showing = showing;
}

void KivPermissionsGate::reopenIfPermissionMissing()
{
    // Until setup has been completed once, the gate isn't reopened from here.
    if (!UserDefaults::standard().boolOr(QString::fromLatin1(setupCompleteKey), false))
        return;
    if (KivPermissions::shared().missingRecommended().isEmpty())
        return;
    // The states are checked again after 2.5 s, so a permission that a refresh finds restored in
    // the meantime doesn't bring the gate up.
    MainQueue::shared().after(2.5, this, [this] {
        if (!KivPermissions::shared().missingRecommended().isEmpty())
            setShowing(true);
    });
}

} // namespace quavelin
