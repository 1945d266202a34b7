#pragma once

#include "platform/HotKeyCenter.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quavelin {

// The one registry of system-wide keyboard shortcuts. Each feature owns
// fixed slots; it registers a key code, a modifier mask (the stored Mac
// form, MacKeyCodes) and an action per slot, and the action runs on the
// main queue whenever the combination is pressed anywhere. Main thread only.
class GlobalHotKeys {
public:
    enum class Slot : quint32 {
        cycleOutputs = 1,
        muteMicrophone = 2,
        kivDropNewShelf = 3,
        kivXDRToggle = 4,
        kivXDRDim = 5,
        kivXDRBrighter = 6,
        kivXDRDimmer = 7,
        kivWindowsLeft = 20,
        kivWindowsRight = 21,
        kivWindowsCenter = 22,
        kivWindowsMaximize = 23,
        kivWindowsRestore = 24,
        kivWindowsNextDisplay = 25,
        kivWindowsHideOthers = 26,
        kivWindowsHideAll = 27,
        kivWindowsUpperLeft = 28,
        kivWindowsUpperRight = 29,
        kivWindowsLowerLeft = 30,
        kivWindowsLowerRight = 31,
        kivWindowsTopHalf = 32,
        kivWindowsBottomHalf = 33,
        kivWindowsPreviousDisplay = 34,
        kivWindowsOverview = 35,
        kivSelectShow = 40,
    };
    // "QVLN", the first character in the most significant byte.
    static constexpr quint32 signature = (quint32('Q') << 24) | (quint32('V') << 16) | (quint32('L') << 8) | quint32('N');

    static GlobalHotKeys& shared();
    static std::unique_ptr<GlobalHotKeys> makeDefault();

    // Uses the platform's hot-key center, looked up when first needed.
    GlobalHotKeys();
    explicit GlobalHotKeys(HotKeyCenter& center);
    ~GlobalHotKeys();
    GlobalHotKeys(const GlobalHotKeys&) = delete;
    GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

    // Releases what the slot held, then registers the combination for it.
    // True when it is now registered and its presses will reach the action;
    // false leaves the slot empty (unusable or invalid combination, taken
    // by another application, or no way to receive hot keys here).
    bool registerSlot(Slot slot, qint64 keyCode, qint64 modifiers, std::function<void()> action);
    void unregister(Slot slot);
    bool isRegistered(Slot slot) const { return m_references.contains(quint32(slot)); }
    // Why the slot's last registration failed; none after a success.
    std::optional<HotKeyError> lastError(Slot slot) const;

    // A combination with Command, Option or Control, or with Shift alone
    // on a function key, from a stored key code in 0...2^32-1 and a
    // non-negative mask. Shift alone on any other key would type a
    // character everywhere, so it is refused.
    static bool isUsable(qint64 keyCode, qint64 modifiers);
    // The mask's Command, Shift, Option and Control as Carbon bits; other bits are dropped.
    static quint32 carbonModifiers(qint64 modifiers);
    static std::optional<Slot> slotFromId(quint32 id);

private:
    HotKeyCenter& center();
    bool installHandlerIfNeeded();
    bool handle(const HotKeyID& id);

    HotKeyCenter* m_center = nullptr;
    std::map<quint32, HotKeyCenter::Ref> m_references;
    std::map<quint32, std::function<void()>> m_actions;
    std::map<quint32, HotKeyError> m_errors;
    bool m_handlerInstalled = false;
    // Lets the installed handler and queued presses outlive this registry safely.
    std::shared_ptr<GlobalHotKeys*> m_self;
};

} // namespace quavelin
