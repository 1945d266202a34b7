/*
 * Turns the stored accent settings into a colour and back. current() reads an id and a hex text
 * and passes both to color(), which parses the text with hexValue() for a custom id and otherwise
 * searches the presets. setCustom() goes the other way through hexString(), whose output
 * hexValue() can read back.
 */
#include "shelf/KivDropAccent.h"

#include "platform/UserDefaults.h"

#include <QColorSpace>

#include <cmath>

namespace quavelin {

namespace {
constexpr quint32 auraBlue = 0x6CA4FE;

QColor fromRGB(quint32 v) { return QColor::fromRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)); }

int component(float c)
{
    // Clamped before scaling so each part fits 8 bits and cannot spill into its neighbour when
    // hexString() shifts them together; 0.5 gives 127.5 and so 128.
    const double clamped = std::clamp(double(c), 0.0, 1.0);
    return int(std::lround(clamped * 255)); // halves away from zero
}
} // namespace

const QList<KivDropAccent::Preset>& KivDropAccent::presets()
{
    static const QList<Preset> p = {
        {QStringLiteral("blue"), QStringLiteral("Aura Blue"), 0x6CA4FE}, {QStringLiteral("orange"), QStringLiteral("Orange"), 0xF0884E},
        {QStringLiteral("green"), QStringLiteral("Green"), 0x3DDC97},    {QStringLiteral("gold"), QStringLiteral("Gold"), 0xF2C94C},
        {QStringLiteral("red"), QStringLiteral("Red"), 0xFF4D57},        {QStringLiteral("purple"), QStringLiteral("Purple"), 0xA78BFA},
        {QStringLiteral("pink"), QStringLiteral("Pink"), 0xF472B6},      {QStringLiteral("teal"), QStringLiteral("Teal"), 0x2DD4BF},
        {QStringLiteral("silver"), QStringLiteral("Silver"), 0xD4D8DE},
    };
    return p;
}

QColor KivDropAccent::color(const QString& id, const QString& customHex)
{
    // An unusable custom text falls through the presets, none of which has this id, and ends at
    // the blue below.
    if (id == QLatin1String(customID))
        if (const auto v = hexValue(customHex))
            return fromRGB(*v);
    for (const Preset& p : presets())
        if (p.id == id)
            return fromRGB(p.rgb);
    return fromRGB(auraBlue);
}

std::optional<quint32> KivDropAccent::hexValue(const QString& text)
{
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    QString digits = text.mid(start, end - start);
    // Removed wherever it stands, so "3D#DC97" and "#3DDC97" both give 0x3DDC97.
    digits.remove(QLatin1Char('#'));
    if (digits.size() != 6)
        return std::nullopt;
    quint32 v = 0;
    for (const QChar c : digits) {
        // isDigit() also accepts digits of other scripts, so the code is held below 128 before '0'
        // is subtracted.
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
            : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')) ? c.toLower().unicode() - 'a' + 10
                                                                                   : -1;
        if (d < 0)
            return std::nullopt;
        v = v * 16 + quint32(d);
    }
    return v;
}

QString KivDropAccent::hexString(const QColor& color)
{
    QColor c = color;
    if (c.spec() != QColor::Rgb && c.spec() != QColor::ExtendedRgb)
        c = c.toRgb();
    // Extended colours may lie outside 0...1; what is stored stays in range.
    const quint32 v = quint32(component(c.redF())) << 16 | quint32(component(c.greenF())) << 8 | quint32(component(c.blueF()));
    // Padded to six digits, or 0x0000FF would become "#FF", which hexValue() rejects.
    return QStringLiteral("#%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
}

QColor KivDropAccent::current()
{
    const UserDefaults& d = UserDefaults::standard();
    return color(d.stringOr(QLatin1String(key), QStringLiteral("blue")), d.stringOr(QLatin1String(customKey), QLatin1String(viewCustomDefault)));
}

void KivDropAccent::setCustom(const QColor& color)
{
    UserDefaults& d = UserDefaults::standard();
    // The colour goes in before the id, so "custom" is not stored ahead of its text.
    d.set(QLatin1String(customKey), hexString(color));
    d.set(QLatin1String(key), QLatin1String(customID));
}

} // namespace quavelin
