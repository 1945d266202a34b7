/*
 * Draws a named symbol in a rectangle, either through SFSymbol or as a single glyph of its icon
 * font. A small constant table, built on first use, supplies code points for names SFSymbol does
 * not know.
 */
#include "shelf/views/KivDropSymbols.h"

#include "ui/SFSymbol.h"

#include <QFont>
#include <QHash>
#include <QPainter>

namespace quavelin {

namespace {
const QHash<QString, char32_t>& extra()
{
    // Both pin names map to the same glyph, so filled and outline pins look alike when drawn from
    // here.
    static const QHash<QString, char32_t> t = {
        {QStringLiteral("pin"), 0xf10d},                    {QStringLiteral("pin.fill"), 0xf10d},
        {QStringLiteral("sparkles"), 0xe65f},               {QStringLiteral("globe"), 0xe80b},
        {QStringLiteral("internaldrive.fill"), 0xe1db},     {QStringLiteral("photo.fill"), 0xe3f4},
        {QStringLiteral("film.fill"), 0xe02c},              {QStringLiteral("waveform"), 0xe1b8},
        {QStringLiteral("doc.richtext.fill"), 0xe415},      {QStringLiteral("doc.fill"), 0xe873},
        {QStringLiteral("folder.fill"), 0xe2c7},            {QStringLiteral("link"), 0xe157},
        {QStringLiteral("text.alignleft"), 0xe236},         {QStringLiteral("questionmark.circle.fill"), 0xe887},
        {QStringLiteral("envelope.fill"), 0xe0be},          {QStringLiteral("square.stack.3d.up.fill"), 0xe53b},
    };
    return t;
}
} // namespace

void kivDrawSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color)
{
    const auto it = extra().constFind(name);
    // SFSymbol wins when both know a name. It also gets the names neither knows, so the iterator
    // is valid whenever it is read below.
    if (SFSymbol::isKnown(name) || it == extra().constEnd()) {
        SFSymbol::draw(p, name, rect, color);
        return;
    }
    p.save();
    QFont f(SFSymbol::fontFamily());
    f.setPixelSize(std::max(1, int(rect.height())));
    p.setFont(f);
    p.setPen(color);
    const char32_t cp = *it;
    p.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
    p.restore();
}

} // namespace quavelin
