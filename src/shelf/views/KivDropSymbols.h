#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace quavelin {

// Draws a symbol through SFSymbol, with glyphs of the icon font for the
// names these views use that its table does not know yet.
void kivDrawSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

} // namespace quavelin
