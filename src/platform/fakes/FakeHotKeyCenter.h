/*
 * Stands in for the system's hot keys in memory, so a test can take combinations, refuse handlers
 * and fire events. Registrations live in a map keyed by a growing ref; press() looks a combination
 * up there and passes its id to deliver(), which offers it to the installed handlers.
 * installAttempts and registerCalls also count refused calls, so they can exceed what is stored.
 */
#pragma once

#include "platform/HotKeyCenter.h"

#include <QPair>
#include <QSet>

namespace quavelin {

// Records registrations; a test presses a combination with press() or
// delivers any hot-key event with deliver().
class FakeHotKeyCenter final : public HotKeyCenter {
    Q_OBJECT
public:
    struct Registration {
        quint32 keyCode;
        quint32 modifiers;
        HotKeyID id;
    };

    bool installHandler(Handler handler) override
    {
        ++installAttempts;
        if (!installSucceeds)
            return false;
        handlers.push_back(std::move(handler));
        return true;
    }
    std::expected<Ref, HotKeyError> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) override
    {
        ++registerCalls;
        if (taken.contains({keyCode, modifiers}))
            return std::unexpected(HotKeyError::alreadyTaken);
        // A combination already registered here is refused too, so that press() has one match to
        // find.
        for (const auto& [ref, r] : registrations)
            if (r.keyCode == keyCode && r.modifiers == modifiers)
                return std::unexpected(HotKeyError::alreadyTaken);
        const Ref ref = next++;
        registrations.emplace(ref, Registration{keyCode, modifiers, id});
        return ref;
    }
    void unregisterHotKey(Ref ref) override
    {
        // An unknown ref erases nothing but still counts.
        registrations.erase(ref);
        ++unregisterCalls;
    }

    // Presses the combination; false when no hot key holds it or no handler took it.
    bool press(quint32 keyCode, quint32 modifiers)
    {
        for (const auto& [ref, r] : registrations)
            if (r.keyCode == keyCode && r.modifiers == modifiers)
                return deliver(r.id);
        return false;
    }
    bool deliver(HotKeyID id)
    {
        // Newest handler first, stopping at the first that returns true; the loop runs over a copy
        // so a handler may install another meanwhile.
        const auto copy = handlers;
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            if ((*it)(id))
                return true;
        return false;
    }
    std::optional<Registration> registrationFor(quint32 id) const
    {
        for (const auto& [ref, r] : registrations)
            if (r.id.id == id)
                return r;
        return std::nullopt;
    }

    bool installSucceeds = true;
    int installAttempts = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;
    QSet<QPair<quint32, quint32>> taken;
    std::map<Ref, Registration> registrations;
    std::vector<Handler> handlers;
    Ref next = 1;
};

} // namespace quavelin
