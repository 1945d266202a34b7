/*
 * Keeps a grabbed combination and an action for each registered slot, in maps keyed by the slot's
 * number, while a HotKeyCenter does the grabbing. registerSlot empties the slot, checks the
 * combination, makes sure the one shared handler is installed and only then grabs. A press comes
 * back as a HotKeyID; handle checks its signature and posts its id to the main queue, where the
 * action is looked up and run. The handler and the posted blocks hold m_self weakly, and the
 * destructor nulls what it points to, so late presses do nothing.
 */
#include "platform/GlobalHotKeys.h"

#include "platform/MacKeyCodes.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <limits>

namespace quavelin {

GlobalHotKeys& GlobalHotKeys::shared() { return Platform::current().service<GlobalHotKeys>(); }

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::makeDefault() { return std::make_unique<GlobalHotKeys>(); }

GlobalHotKeys::GlobalHotKeys() : m_self(std::make_shared<GlobalHotKeys*>(this)) {}

GlobalHotKeys::GlobalHotKeys(HotKeyCenter& center) : m_center(&center), m_self(std::make_shared<GlobalHotKeys*>(this)) {}

// Nothing is released: at quit the process ends with its grabs.
GlobalHotKeys::~GlobalHotKeys() { *m_self = nullptr; }

HotKeyCenter& GlobalHotKeys::center()
{
    if (!m_center)
        m_center = &HotKeyCenter::shared();
    return *m_center;
}

std::optional<GlobalHotKeys::Slot> GlobalHotKeys::slotFromId(quint32 id)
{
    // Has to match the numbers in Slot: a new slot outside 1 to 7, 20 to 35 and 40 needs its range
    // added here. An id such as 8 gives none.
    if ((id >= 1 && id <= 7) || (id >= 20 && id <= 35) || id == 40)
        return Slot(id);
    return std::nullopt;
}

quint32 GlobalHotKeys::carbonModifiers(qint64 m)
{
    quint32 bits = 0;
    if (m & MacKeyCodes::commandMask)
        bits |= MacKeyCodes::cmdKey;
    if (m & MacKeyCodes::shiftMask)
        bits |= MacKeyCodes::shiftKey;
    if (m & MacKeyCodes::optionMask)
        bits |= MacKeyCodes::optionKey;
    if (m & MacKeyCodes::controlMask)
        bits |= MacKeyCodes::controlKey;
    return bits;
}

bool GlobalHotKeys::isUsable(qint64 keyCode, qint64 modifiers)
{
    // The upper bound protects the later cast to quint32, where 2^32 would turn into key code 0.
    if (keyCode < 0 || keyCode > qint64(std::numeric_limits<quint32>::max()) || modifiers < 0)
        return false;
    if (modifiers & (MacKeyCodes::commandMask | MacKeyCodes::optionMask | MacKeyCodes::controlMask))
        return true;
    return (modifiers & MacKeyCodes::shiftMask) && MacKeyCodes::isFunctionKey(quint32(keyCode));
}

std::optional<HotKeyError> GlobalHotKeys::lastError(Slot slot) const
{
    auto it = m_errors.find(quint32(slot));
    return it == m_errors.end() ? std::nullopt : std::optional(it->second);
}

bool GlobalHotKeys::registerSlot(Slot slot, qint64 keyCode, qint64 modifiers, std::function<void()> action)
{
    const quint32 id = quint32(slot);
    // Comes before the checks, so a refused combination leaves the slot empty too, and a slot
    // given its own combination again doesn't clash with its old grab.
    unregister(slot);
    if (!isUsable(keyCode, modifiers)) {
        m_errors[id] = HotKeyError::unusable;
        return false;
    }
    // Without a handler no press would ever arrive: not registered.
    if (!installHandlerIfNeeded()) {
        m_errors[id] = HotKeyError::unavailable;
        return false;
    }
    const auto ref = center().registerHotKey(quint32(keyCode), carbonModifiers(modifiers), HotKeyID{signature, id});
    if (!ref) {
        m_errors[id] = ref.error();
        return false;
    }
    m_errors.erase(id);
    m_references[id] = *ref;
    m_actions[id] = std::move(action);
    return true;
}

void GlobalHotKeys::unregister(Slot slot)
{
    const quint32 id = quint32(slot);
    if (auto it = m_references.find(id); it != m_references.end()) {
        center().unregisterHotKey(it->second);
        m_references.erase(it);
    }
    // m_errors is left alone, so lastError still answers after a release.
    m_actions.erase(id);
}

bool GlobalHotKeys::installHandlerIfNeeded()
{
    if (m_handlerInstalled)
        return true;
    // A failed installation is tried again with the next registration.
    std::weak_ptr<GlobalHotKeys*> weak = m_self;
    // One handler serves all the slots; the id in each press tells them apart.
    m_handlerInstalled = center().installHandler([weak](const HotKeyID& id) {
        auto self = weak.lock();
        return self && *self && (*self)->handle(id);
    });
    return m_handlerInstalled;
}

bool GlobalHotKeys::handle(const HotKeyID& id)
{
    // A press with another signature isn't ours, and false tells the center so.
    if (id.signature != signature)
        return false;
    // The action is looked up when the block runs, so a slot released in
    // between runs nothing.
    std::weak_ptr<GlobalHotKeys*> weak = m_self;
    MainQueue::shared().post([weak, key = id.id] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        auto& actions = (*self)->m_actions;
        auto it = actions.find(key);
        if (it == actions.end() || !it->second)
            return;
        const std::function<void()> action = it->second; // it may unregister itself
        action();
    });
    return true;
}

} // namespace quavelin
