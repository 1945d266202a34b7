#pragma once

#include <QString>

#include <optional>

namespace quavelin {

// The resize presets; the raw values are also what delivery recipes store.
class KivDropResize {
public:
    enum Case { half, quarter, max2048, max1080 };

    constexpr KivDropResize(Case c) : m_case(c) {}
    constexpr operator Case() const { return m_case; }

    static std::optional<KivDropResize> fromRawValue(const QString& raw)
    {
        for (Case c : {half, quarter, max2048, max1080})
            if (KivDropResize(c).rawValue() == raw)
                return KivDropResize(c);
        return std::nullopt;
    }

    QString rawValue() const
    {
        switch (m_case) {
        case half: return QStringLiteral("half");
        case quarter: return QStringLiteral("quarter");
        case max2048: return QStringLiteral("max2048");
        case max1080: return QStringLiteral("max1080");
        }
        return {};
    }

    // The longest side a photo whose longest side is `longest` gets.
    constexpr int targetLongestSide(int longest) const
    {
        switch (m_case) {
        case half: return longest / 2 > 1 ? longest / 2 : 1;
        case quarter: return longest / 4 > 1 ? longest / 4 : 1;
        case max2048: return 2048;
        case max1080: return 1080;
        }
        return longest;
    }

private:
    Case m_case;
};

} // namespace quavelin
