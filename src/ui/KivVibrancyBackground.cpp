/*
 * Fills a widget, or a shape in another view's painter, with one translucent dark tint.
 */
#include "ui/KivVibrancyBackground.h"

#include <QPainter>

namespace quavelin {

KivVibrancyBackground::KivVibrancyBackground(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QColor KivVibrancyBackground::tint() { return QColor(30, 30, 32, 214); }

void KivVibrancyBackground::paint(QPainter& p, const QPainterPath& shape)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, tint());
    p.restore();
}

void KivVibrancyBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode replaces the pixels, alpha included; blending would add the tint to what is
    // already there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), tint());
}

} // namespace quavelin
