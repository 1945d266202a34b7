#include "ui/SFSymbol.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace quavelin {

namespace {

// Symbol name to Material Icons code point.
const QHash<QString, char32_t>& table()
{
    static const QHash<QString, char32_t> t = {
        {QStringLiteral("gearshape.2.fill"), 0xe8b8},      // settings
        {QStringLiteral("gearshape.fill"), 0xe8b8},
        {QStringLiteral("hand.raised.fill"), 0xe9f4},      // pan_tool
        {QStringLiteral("checkmark.shield.fill"), 0xe8e8}, // verified_user
        {QStringLiteral("xmark"), 0xe5cd},                 // close
        {QStringLiteral("power"), 0xe8ac},                 // power_settings_new
        {QStringLiteral("cpu"), 0xe322},                   // memory
        {QStringLiteral("internaldrive"), 0xe1db},         // storage
        {QStringLiteral("speaker.wave.2.fill"), 0xe050},   // volume_up
        {QStringLiteral("network"), 0xe80b},               // public
        {QStringLiteral("slider.horizontal.3"), 0xe429},   // tune
        {QStringLiteral("square.grid.2x2.fill"), 0xe5c3},  // apps
        {QStringLiteral("checkmark.circle.fill"), 0xe86c}, // check_circle
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002}, // warning
        {QStringLiteral("arrow.uturn.backward"), 0xe166},  // undo
        {QStringLiteral("folder"), 0xe2c7},
        {QStringLiteral("doc.text.magnifyingglass"), 0xe8b6}, // search
    };
    return t;
}

} // namespace

QString SFSymbol::fontFamily()
{
    static const QString family = [] {
        const QStringList candidates = {QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
                                        QStringLiteral("/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf"),
                                        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.otf")};
        for (const QString& path : candidates) {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    return families.first();
            }
        }
        return QStringLiteral("Material Icons");
    }();
    return family;
}

QString SFSymbol::glyph(const QString& name)
{
    auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    return QString::fromUcs4(&*it, 1);
}

bool SFSymbol::isKnown(const QString& name) { return table().contains(name); }

void SFSymbol::draw(QPainter& p, const QString& name, const QRectF& rect, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QString g = glyph(name);
    if (g.isEmpty()) {
        const double side = std::min(rect.width(), rect.height()) * 0.7;
        QRectF sq(0, 0, side, side);
        sq.moveCenter(rect.center());
        QPen pen(color, std::max(1.0, side / 10));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(sq, side * 0.2, side * 0.2);
    } else {
        QFont f(fontFamily());
        f.setPixelSize(int(std::min(rect.width(), rect.height())));
        p.setFont(f);
        p.setPen(color);
        p.drawText(rect, Qt::AlignCenter, g);
    }
    p.restore();
}

QPixmap SFSymbol::pixmap(const QString& name, int size, const QColor& color, double scale)
{
    QPixmap pm(int(size * scale), int(size * scale));
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, name, QRectF(0, 0, size, size), color);
    return pm;
}

QIcon SFSymbol::icon(const QString& name, int size, const QColor& color)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

} // namespace quavelin
