/*
 * Turns Mac key codes and Carbon modifier bits into X11 key grabs on the root window, and key
 * presses into handler calls. registerHotKey() has grab() translate and claim a combination, then
 * files it in m_grabs; onEvent() matches presses against that map and offers the id to m_handlers.
 * Both depend on m_masks, which readKeymap() takes from the server's modifier mapping, so a keymap
 * change makes regrabAll() release, reread and claim again. Without a connection, registration
 * reports unavailable.
 */
#include "platform/HotKeyCenter.h"

#include "platform/LogFile.h"
#include "platform/MacKeyCodes.h"
#include "platform/Platform.h"
#include "platform/X11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace quavelin {

QString describe(HotKeyError error)
{
    switch (error) {
    case HotKeyError::unavailable:
        return QStringLiteral("Global shortcuts need an X11 session");
    case HotKeyError::unusable:
        return QStringLiteral("Add Command, Option or Control to this shortcut");
    case HotKeyError::invalidKey:
        return QStringLiteral("This key is not on the keyboard");
    case HotKeyError::alreadyTaken:
        return QStringLiteral("Another app already uses this shortcut");
    case HotKeyError::rejected:
        return QStringLiteral("The shortcut could not be registered");
    }
    return {};
}

HotKeyCenter& HotKeyCenter::shared() { return Platform::current().service<HotKeyCenter>(); }

std::unique_ptr<HotKeyCenter> HotKeyCenter::makeDefault() { return std::make_unique<X11HotKeyCenter>(X11Connection::shared()); }

namespace {

constexpr quint16 shiftBit = XCB_MOD_MASK_SHIFT;
constexpr quint16 lockBit = XCB_MOD_MASK_LOCK;
constexpr quint16 controlBit = XCB_MOD_MASK_CONTROL;

xcb_key_symbols_t* symbols(void* p) { return static_cast<xcb_key_symbols_t*>(p); }

} // namespace

// A null connection leaves the object inert, without a listener. m_symbols must exist before
// readKeymap(), which looks keysyms up in it.
X11HotKeyCenter::X11HotKeyCenter(X11Connection* connection) : m_conn(connection)
{
    if (!m_conn)
        return;
    m_symbols = xcb_key_symbols_alloc(m_conn->connection());
    readKeymap();
    m_listener = m_conn->addListener([this](xcb_generic_event_t* e) { onEvent(e); });
}

X11HotKeyCenter::~X11HotKeyCenter()
{
    if (!m_conn)
        return;
    // The listener goes first, since its lambda holds this. xcb only buffers the ungrabs until the
    // flush below.
    m_conn->removeListener(m_listener);
    for (const auto& [ref, g] : m_grabs)
        ungrab(g);
    m_conn->flush();
    if (m_symbols)
        xcb_key_symbols_free(symbols(m_symbols));
}

void X11HotKeyCenter::readKeymap()
{
    xcb_connection_t* c = m_conn->connection();
    // Waits for a server round trip. Without a reply the masks keep their defaults or the previous
    // keymap's values.
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    Masks found{0, 0, 0};
    // Mod1 ... Mod5 are indexes 3 to 7.
    for (int mod = 3; mod < 8; ++mod) {
        for (int k = 0; k < perModifier; ++k) {
            // The reply is a flat table with perModifier slots per modifier: with 2 slots, Mod4
            // (index 6) owns entries 12 and 13. A zero slot is empty. The index also gives the
            // mask bit, 1 << 6 = 0x40.
            const xcb_keycode_t kc = codes[mod * perModifier + k];
            if (!kc)
                continue;
            const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols(m_symbols), kc, 0);
            const quint16 bit = quint16(1u << mod);
            if ((sym == 0xffe9 || sym == 0xffea || sym == 0xffe7) && !found.alt) // Alt_L, Alt_R, Meta_L
                found.alt = bit;
            else if ((sym == 0xffeb || sym == 0xffec) && !found.super) // Super_L, Super_R
                found.super = bit;
            else if (sym == 0xff7f && !found.numLock) // Num_Lock
                found.numLock = bit;
        }
    }
    free(reply);
    // The usual places when the keymap does not say.
    m_masks.alt = found.alt ? found.alt : quint16(XCB_MOD_MASK_1);
    m_masks.super = found.super ? found.super : quint16(XCB_MOD_MASK_4);
    // No fallback here: 0 means no modifier carries Num Lock, and grab() and ungrab() then use two
    // variants, not four.
    m_masks.numLock = found.numLock;
}

bool X11HotKeyCenter::installHandler(Handler handler)
{
    if (!m_conn)
        return false;
    m_handlers.push_back(std::move(handler));
    return true;
}

// Fills in g.keycode and g.modifiers and claims the combination in its lock variants, all or
// nothing. When the keymap lacks the key or the server refuses, keycode is set to 0, which
// ungrab() and onEvent() read as not held.
std::expected<void, HotKeyError> X11HotKeyCenter::grab(Grab& g)
{
    const std::optional<quint32> sym = MacKeyCodes::keysym(g.macKeyCode);
    if (!sym)
        return std::unexpected(HotKeyError::invalidKey);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols(m_symbols), *sym);
    const xcb_keycode_t keycode = codes ? codes[0] : XCB_NO_SYMBOL;
    free(codes);
    if (keycode == XCB_NO_SYMBOL) {
        g.keycode = 0;
        return std::unexpected(HotKeyError::invalidKey);
    }
    // Carbon 0x300 (Shift and Command) becomes 0x01 | 0x40 = 0x41 when Super is on Mod4.
    quint16 mods = 0;
    if (g.carbonModifiers & MacKeyCodes::shiftKey)
        mods |= shiftBit;
    if (g.carbonModifiers & MacKeyCodes::controlKey)
        mods |= controlBit;
    if (g.carbonModifiers & MacKeyCodes::optionKey)
        mods |= m_masks.alt;
    if (g.carbonModifiers & MacKeyCodes::cmdKey)
        mods |= m_masks.super;
    g.keycode = keycode;
    g.modifiers = mods;

    // Two hot keys of ours on one combination: the server would merge them.
    for (const auto& [ref, other] : m_grabs)
        if (&other != &g && other.keycode == keycode && other.modifiers == mods)
            return std::unexpected(HotKeyError::alreadyTaken);

    xcb_connection_t* c = m_conn->connection();
    // An X grab matches the modifier state exactly, so the lock states need grabs of their own:
    // for 0x41 with Num Lock on 0x10 these are 0x41, 0x43, 0x51 and 0x53. Without a Num Lock bit
    // the last two would repeat the first two.
    const quint16 locks[] = {0, lockBit, m_masks.numLock, quint16(lockBit | m_masks.numLock)};
    const int variants = m_masks.numLock ? 4 : 2;
    for (int i = 0; i < variants; ++i) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 0, m_conn->root(), quint16(mods | locks[i]), keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            const bool taken = error->error_code == XCB_ACCESS;
            free(error);
            // Variants 0 to i - 1 were already granted; giving them back avoids holding half a
            // combination.
            for (int j = 0; j < i; ++j)
                xcb_ungrab_key(c, keycode, m_conn->root(), quint16(mods | locks[j]));
            m_conn->flush();
            g.keycode = 0;
            return std::unexpected(taken ? HotKeyError::alreadyTaken : HotKeyError::rejected);
        }
    }
    return {};
}

// Must run with the same m_masks.numLock that grab() used, or some variants would stay grabbed.
// Flushing is left to the callers.
void X11HotKeyCenter::ungrab(const Grab& g)
{
    if (!g.keycode)
        return;
    xcb_connection_t* c = m_conn->connection();
    const quint16 locks[] = {0, lockBit, m_masks.numLock, quint16(lockBit | m_masks.numLock)};
    const int variants = m_masks.numLock ? 4 : 2;
    for (int i = 0; i < variants; ++i)
        xcb_ungrab_key(c, g.keycode, m_conn->root(), quint16(g.modifiers | locks[i]));
}

std::expected<HotKeyCenter::Ref, HotKeyError> X11HotKeyCenter::registerHotKey(quint32 keyCode, quint32 carbonModifiers, HotKeyID id)
{
    if (!m_conn)
        return std::unexpected(HotKeyError::unavailable);
    Grab g{keyCode, carbonModifiers, id};
    if (auto made = grab(g); !made)
        return std::unexpected(made.error());
    const Ref ref = m_next++;
    m_grabs.emplace(ref, g);
    return ref;
}

void X11HotKeyCenter::unregisterHotKey(Ref ref)
{
    auto it = m_grabs.find(ref);
    if (it == m_grabs.end())
        return;
    ungrab(it->second);
    m_conn->flush();
    m_grabs.erase(it);
}

void X11HotKeyCenter::regrabAll()
{
    // Release while the keycodes and the Num Lock bit still describe the old grabs; readKeymap()
    // overwrites that bit.
    for (auto& [ref, g] : m_grabs)
        ungrab(g);
    readKeymap();
    for (auto& [ref, g] : m_grabs) {
        // A lost hot key keeps its entry and Ref, so the next keyboard change tries it again.
        if (auto made = grab(g); !made)
            LogFile::platform(QStringLiteral("Hot key %1 lost after a keyboard change: %2").arg(g.id.id).arg(describe(made.error())));
    }
    m_conn->flush();
}

void X11HotKeyCenter::onEvent(void* event)
{
    auto* e = static_cast<xcb_generic_event_t*>(event);
    const quint8 type = e->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(e);
        // grab() finds keycodes through this table, so it is refreshed before the regrab.
        xcb_refresh_keyboard_mapping(symbols(m_symbols), m);
        if (m->request == XCB_MAPPING_KEYBOARD || m->request == XCB_MAPPING_MODIFIER)
            regrabAll();
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
    if (k->event != m_conn->root())
        return;
    // Locks and pointer buttons do not take part in the combination.
    const quint16 relevant = quint16(0xff & ~lockBit & ~m_masks.numLock);
    // Control (0x04) with Caps Lock (0x02) and Num Lock on 0x10 arrives as 0x16; the mask 0xed
    // leaves 0x04 to compare with g.modifiers.
    const quint16 state = k->state & relevant;
    for (auto& [ref, g] : m_grabs) {
        if (!g.keycode || g.keycode != k->detail)
            continue;
        if (type == XCB_KEY_RELEASE) {
            // A release may come with the modifiers already let go.
            g.lastRelease = k->time;
            continue;
        }
        if (state != g.modifiers)
            continue;
        // Key repeat sends a release and a press with the same time.
        if (g.lastRelease != 0 && g.lastRelease == k->time)
            return;
        const HotKeyID id = g.id;
        // A handler may register or unregister: copy first.
        const std::vector<Handler> handlers = m_handlers;
        // The newest handler is asked first, and the first to return true ends the search.
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
            if ((*it)(id))
                return;
        return;
    }
}

} // namespace quavelin
