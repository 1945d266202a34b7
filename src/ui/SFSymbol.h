#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace quavelin {

// Symbols by the names the interface uses, drawn from the Material Design
// icon font. An unknown name draws an empty rounded square.
class SFSymbol {
public:
    // The font's glyph for the name, or an empty string when the table lacks it.
    static QString glyph(const QString& name);
    static bool isKnown(const QString& name);
    static QString fontFamily();

    static void draw(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
    static QPixmap pixmap(const QString& name, int size, const QColor& color = Qt::white, double scale = 1.0);
    static QIcon icon(const QString& name, int size, const QColor& color = Qt::white);
};

} // namespace quavelin
