#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quavelin {

// The shelf's accent: one of nine presets or a custom colour kept as "#RRGGBB".
struct KivDropAccent {
    static constexpr const char* key = "quavelinKivDropAccent";
    static constexpr const char* customKey = "quavelinKivDropCustomAccent";
    static constexpr const char* customID = "custom";
    static constexpr const char* viewCustomDefault = "#6CA4FE";

    struct Preset {
        QString id;
        QString name;
        quint32 rgb;
    };
    static const QList<Preset>& presets();

    // The preset, or the custom colour for "custom" with a usable text; Aura Blue otherwise.
    static QColor color(const QString& id, const QString& customHex);
    // The 24-bit value of six hex digits, after trimming spaces and tabs and dropping every "#".
    static std::optional<quint32> hexValue(const QString& text);
    // "#RRGGBB" in upper case, of the sRGB components clamped to 0...1.
    static QString hexString(const QColor& color);
    // The colour the current settings name, as a shelf view reads them.
    static QColor current();
    // Stores a custom colour and selects it.
    static void setCustom(const QColor& color);
};

} // namespace quavelin
