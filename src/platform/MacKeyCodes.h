#pragma once

#include <QtGlobal>

#include <optional>

namespace quavelin {

// Shortcuts are stored as the hardware virtual key codes of a Mac keyboard
// and its device-independent modifier mask; these helpers translate them
// for the X server.
namespace MacKeyCodes {

// The modifier bits of the stored mask.
inline constexpr qint64 shiftMask = 0x20000;
inline constexpr qint64 controlMask = 0x40000;
inline constexpr qint64 optionMask = 0x80000;
inline constexpr qint64 commandMask = 0x100000;
inline constexpr qint64 deviceIndependentMask = shiftMask | controlMask | optionMask | commandMask;

// Carbon's modifier bits, the form a hot key is registered with.
inline constexpr quint32 cmdKey = 0x100;
inline constexpr quint32 shiftKey = 0x200;
inline constexpr quint32 optionKey = 0x800;
inline constexpr quint32 controlKey = 0x1000;

// The X keysym the key produces on its own, or none for keys a shortcut
// cannot use (modifier keys, keys without a PC counterpart).
std::optional<quint32> keysym(quint32 macKeyCode);
// The Mac key code of a keysym (either case of a letter, the keypad and
// the shifted forms of the US layout's punctuation), or none.
std::optional<quint32> fromKeysym(quint32 keysym);

// F1 to F20: the keys that may form a global shortcut with Shift alone.
bool isFunctionKey(quint32 macKeyCode);

} // namespace MacKeyCodes

} // namespace quavelin
