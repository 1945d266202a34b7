/*
 * Maps each tab to a fixed string and back by position, so raws must keep the enum's order; an
 * unknown string gives nullopt.
 */
#include "mainwindow/TrellanTab.h"

namespace quavelin {

namespace {
constexpr std::array<const char*, 6> raws = {"system", "storage", "volume", "network", "settings", "tinkrels"};
}

QString rawValue(TrellanTab tab) { return QString::fromLatin1(raws[size_t(tab)]); }

std::optional<TrellanTab> trellanTabFromRaw(const QString& raw)
{
    for (size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return TrellanTab(i);
    return std::nullopt;
}

} // namespace quavelin
