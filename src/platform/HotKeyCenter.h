#pragma once

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quavelin {

class X11Connection;

// A hot key's identity: its owner's four-character signature and an id.
struct HotKeyID {
    quint32 signature = 0;
    quint32 id = 0;
    bool operator==(const HotKeyID&) const = default;
};

enum class HotKeyError {
    unavailable,  // no keyboard grabs on this desktop (no X display)
    unusable,     // no Command, Option or Control (Shift alone only on a function key)
    invalidKey,   // the key has no counterpart on this keyboard
    alreadyTaken, // another application (or another hot key) holds the combination
    rejected,     // the server refused for another reason
};
QString describe(HotKeyError error);

// System-wide key combinations: while registered, pressing one anywhere
// calls the installed handlers with its id. Key codes are Mac virtual key
// codes, modifiers Carbon modifier bits (MacKeyCodes). Main thread only.
class HotKeyCenter : public QObject {
    Q_OBJECT
public:
    using Ref = quint64;
    // Returns true when it handled the event; otherwise the next handler gets it.
    using Handler = std::function<bool(const HotKeyID&)>;

    static HotKeyCenter& shared();
    static std::unique_ptr<HotKeyCenter> makeDefault();

    // False when no handler can receive hot keys here.
    virtual bool installHandler(Handler handler) = 0;
    virtual std::expected<Ref, HotKeyError> registerHotKey(quint32 keyCode, quint32 carbonModifiers, HotKeyID id) = 0;
    virtual void unregisterHotKey(Ref ref) = 0;
};

// XGrabKey on the root window through our own xcb connection. Every
// combination is grabbed four times, with and without Caps Lock and Num
// Lock, so that those locks do not hide it; key repeat does not fire it again.
class X11HotKeyCenter final : public HotKeyCenter {
    Q_OBJECT
public:
    // Null: no display, every registration is unavailable.
    explicit X11HotKeyCenter(X11Connection* connection);
    ~X11HotKeyCenter() override;

    bool installHandler(Handler handler) override;
    std::expected<Ref, HotKeyError> registerHotKey(quint32 keyCode, quint32 carbonModifiers, HotKeyID id) override;
    void unregisterHotKey(Ref ref) override;

private:
    struct Grab {
        quint32 macKeyCode;
        quint32 carbonModifiers;
        HotKeyID id;
        quint8 keycode = 0;     // 0 when the current keymap has no such key
        quint16 modifiers = 0;  // X modifier mask
        quint32 lastRelease = 0;
    };
    struct Masks {
        quint16 alt = 0x08, super = 0x40, numLock = 0x10;
    };

    void readKeymap();
    std::expected<void, HotKeyError> grab(Grab& g);
    void ungrab(const Grab& g);
    void onEvent(void* event);
    void regrabAll();

    X11Connection* m_conn = nullptr;
    void* m_symbols = nullptr; // xcb_key_symbols_t
    Masks m_masks;
    int m_listener = 0;
    Ref m_next = 1;
    std::map<Ref, Grab> m_grabs;
    std::vector<Handler> m_handlers;
};

} // namespace quavelin
