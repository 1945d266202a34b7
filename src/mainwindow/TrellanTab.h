/*
 * Declares the panel's tabs and their string conversions; the enum values start at 0 and index the
 * string table, so reordering them changes the mapping.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quavelin {

// The six sections of the main panel.
enum class TrellanTab { system, storage, volume, network, settings, tinkrels };

inline constexpr std::array<TrellanTab, 6> allTrellanTabs = {TrellanTab::system, TrellanTab::storage, TrellanTab::volume, TrellanTab::network, TrellanTab::settings, TrellanTab::tinkrels};

QString rawValue(TrellanTab tab);
std::optional<TrellanTab> trellanTabFromRaw(const QString& raw);

} // namespace quavelin
