/*
 * Turns Mac virtual key codes into display names by searching a fixed table, with a numbered
 * fallback.
 */
#include "ui/KeyNames.h"

#include <array>
#include <utility>

namespace quavelin {

QString KeyNames::name(qint64 keyCode)
{
    // The size is the exact number of entries, so adding one means raising it.
    static constexpr std::array<std::pair<int, const char*>, 46> names = {{
        {0, "A"},       {1, "S"},       {2, "D"},      {3, "F"},      {4, "H"},      {5, "G"},      {6, "Z"},
        {7, "X"},       {8, "C"},       {9, "V"},      {11, "B"},     {12, "Q"},     {13, "W"},     {14, "E"},
        {15, "R"},      {16, "Y"},      {17, "T"},     {31, "O"},     {32, "U"},     {34, "I"},     {35, "P"},
        {37, "L"},      {38, "J"},      {40, "K"},     {45, "N"},     {46, "M"},     {18, "1"},     {19, "2"},
        {20, "3"},      {21, "4"},      {22, "6"},     {23, "5"},     {25, "9"},     {26, "7"},     {28, "8"},
        {29, "0"},      {36, "Return"}, {48, "Tab"},   {49, "Space"}, {51, "Delete"}, {53, "Escape"}, {76, "Keypad Enter"},
        {123, "\u2190"}, {124, "\u2192"}, {125, "\u2193"}, {126, "\u2191"},
    }};
    // The table is not in numeric order, so the search compares entry by entry; 10 matches none
    // and gives "Key 10".
    for (const auto& [code, text] : names)
        if (code == keyCode)
            return QString::fromUtf8(text);
    return QStringLiteral("Key ") + QString::number(keyCode);
}

} // namespace quavelin
