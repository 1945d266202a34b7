#include "platform/MacKeyCodes.h"

#include <array>
#include <utility>

namespace quavelin::MacKeyCodes {

namespace {

// Mac virtual key code -> X keysym (from X11/keysymdef.h and XF86keysym.h).
constexpr std::array<std::pair<quint32, quint32>, 113> table = {{
    {0, 0x0061},   {1, 0x0073},   {2, 0x0064},   {3, 0x0066},   {4, 0x0068},   {5, 0x0067},   {6, 0x007a},   {7, 0x0078},
    {8, 0x0063},   {9, 0x0076},   {11, 0x0062},  {12, 0x0071},  {13, 0x0077},  {14, 0x0065},  {15, 0x0072},  {16, 0x0079},
    {17, 0x0074},  {18, 0x0031},  {19, 0x0032},  {20, 0x0033},  {21, 0x0034},  {22, 0x0036},  {23, 0x0035},  {24, 0x003d},
    {25, 0x0039},  {26, 0x0037},  {27, 0x002d},  {28, 0x0038},  {29, 0x0030},  {30, 0x005d},  {31, 0x006f},  {32, 0x0075},
    {33, 0x005b},  {34, 0x0069},  {35, 0x0070},  {36, 0xff0d},  {37, 0x006c},  {38, 0x006a},  {39, 0x0027},  {40, 0x006b},
    {41, 0x003b},  {42, 0x005c},  {43, 0x002c},  {44, 0x002f},  {45, 0x006e},  {46, 0x006d},  {47, 0x002e},  {48, 0xff09},
    {49, 0x0020},  {50, 0x0060},  {51, 0xff08},  {53, 0xff1b},
    // Function keys
    {122, 0xffbe}, {120, 0xffbf}, {99, 0xffc0},  {118, 0xffc1}, {96, 0xffc2},  {97, 0xffc3},  {98, 0xffc4},  {100, 0xffc5},
    {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9}, {105, 0xffca}, {107, 0xffcb}, {113, 0xffcc}, {106, 0xffcd},
    {64, 0xffce},  {79, 0xffcf},  {80, 0xffd0},  {90, 0xffd1},
    // Keypad
    {65, 0xffae},  {67, 0xffaa},  {69, 0xffab},  {75, 0xffaf},  {76, 0xff8d},  {78, 0xffad},  {81, 0xffbd},  {82, 0xffb0},
    {83, 0xffb1},  {84, 0xffb2},  {85, 0xffb3},  {86, 0xffb4},  {87, 0xffb5},  {88, 0xffb6},  {89, 0xffb7},  {91, 0xffb8},
    {92, 0xffb9},
    // Navigation: Help sits where a PC keyboard has Insert.
    {114, 0xff63}, {115, 0xff50}, {116, 0xff55}, {117, 0xffff}, {119, 0xff57}, {121, 0xff56},
    {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52},
    // Media keys
    {72, 0x1008ff13}, {73, 0x1008ff11}, {74, 0x1008ff12},
    // The keypad's keys as they read with Num Lock off, for the reverse look-up.
    {82, 0xff9e},  {83, 0xff9c},  {84, 0xff99},  {85, 0xff9b},  {86, 0xff96},  {87, 0xff9d},  {88, 0xff98},  {89, 0xff95},
    {91, 0xff97},  {92, 0xff9a},  {65, 0xff9f},
}};

// Shifted punctuation of the US layout -> the key that types it.
constexpr std::array<std::pair<quint32, quint32>, 21> shifted = {{
    {0x0021, 18}, {0x0040, 19}, {0x0023, 20}, {0x0024, 21}, {0x0025, 23}, {0x005e, 22}, {0x0026, 26},
    {0x002a, 28}, {0x0028, 25}, {0x0029, 29}, {0x005f, 27}, {0x002b, 24}, {0x007b, 33}, {0x007d, 30},
    {0x007c, 42}, {0x003a, 41}, {0x0022, 39}, {0x003c, 43}, {0x003e, 47}, {0x003f, 44}, {0x007e, 50},
}};

} // namespace

std::optional<quint32> keysym(quint32 macKeyCode)
{
    // The first entry of a code is its primary keysym.
    for (const auto& [mac, sym] : table)
        if (mac == macKeyCode)
            return sym;
    return std::nullopt;
}

std::optional<quint32> fromKeysym(quint32 sym)
{
    if (sym >= 0x0041 && sym <= 0x005a)
        sym += 0x20; // upper-case letters
    for (const auto& [mac, s] : table)
        if (s == sym)
            return mac;
    for (const auto& [s, mac] : shifted)
        if (s == sym)
            return mac;
    if (sym == 0xfe20) // ISO_Left_Tab, what Shift+Tab reads as
        return 48;
    return std::nullopt;
}

bool isFunctionKey(quint32 macKeyCode)
{
    static constexpr std::array<quint32, 20> codes = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                                      103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
    for (quint32 c : codes)
        if (c == macKeyCode)
            return true;
    return false;
}

} // namespace quavelin::MacKeyCodes
