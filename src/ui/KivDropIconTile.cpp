/*
 * Draws rounded icon tiles with a gradient, glow, gloss, white symbol, rim and coloured shadow.
 * renderFace builds the tile at k pixels per point; render sets it with its shadow on a larger
 * canvas and caches the result; paint picks the pixel scale and draws that image. The widget
 * paints through a surface layer that calls paint. The margin of 0.25 of the size is written in
 * render, paint and the constructor, and must stay equal in all three.
 */
#include "ui/KivDropIconTile.h"

#include "ui/KivBlur.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

namespace {

struct Pair {
    QColor top;
    QColor bottom;
};

Pair colours(KivDropIconPalette p)
{
    switch (p) {
    case KivDropIconPalette::blue:
        return {KivTheme::blueEdge, KivTheme::blue};
    case KivDropIconPalette::cyan:
        return {QColor(156, 195, 255), QColor(79, 142, 247)};
    case KivDropIconPalette::purple:
        return {QColor(127, 168, 248), QColor(36, 87, 197)};
    case KivDropIconPalette::orange:
        return {KivTheme::orangeLight, KivTheme::orange};
    case KivDropIconPalette::gold:
        return {QColor(247, 215, 116), QColor(217, 162, 27)};
    case KivDropIconPalette::green:
        return {QColor(107, 230, 176), QColor(31, 169, 113)};
    case KivDropIconPalette::red:
        return {QColor(255, 122, 128), QColor(217, 45, 58)};
    case KivDropIconPalette::pink:
        return {QColor(245, 160, 108), KivTheme::orange};
    case KivDropIconPalette::graphite:
        return {QColor(185, 190, 199), QColor(93, 100, 112)};
    case KivDropIconPalette::brown:
        return {QColor(217, 168, 119), QColor(143, 91, 50)};
    case KivDropIconPalette::violet:
        return {QColor(194, 162, 255), QColor(123, 79, 224)};
    case KivDropIconPalette::teal:
        return {QColor(94, 230, 210), QColor(18, 160, 141)};
    case KivDropIconPalette::lime:
        return {QColor(198, 238, 106), QColor(111, 165, 28)};
    case KivDropIconPalette::magenta:
        return {QColor(245, 138, 200), QColor(194, 60, 140)};
    }
    // Reached only by a value outside the enum, which gets the blue pair.
    return {KivTheme::blueEdge, KivTheme::blue};
}

QPainterPath tileShape(const QRectF& r)
{
    QPainterPath path;
    const double radius = 0.3 * r.width();
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The tile itself, s × s points, clipped to its rounded square.
QImage renderFace(const QString& symbol, KivDropIconPalette palette, double s, double k)
{
    const Pair c = colours(palette);
    // Rounded up so that a fractional size is not cut off: 22 points at 1.25 make 27.5, so 28
    // pixels.
    const QSize px(int(std::ceil(s * k)), int(std::ceil(s * k)));
    QImage face(px, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(k, k);
    const QRectF r(0, 0, s, s);
    const QPainterPath shape = tileShape(r);
    // Keeps the glow, which is centred near the top left corner and reaches past the tile, inside
    // the rounded square.
    p.setClipPath(shape);

    QLinearGradient base(r.topLeft(), r.bottomRight());
    base.setColorAt(0, c.top);
    base.setColorAt(1, c.bottom);
    p.fillPath(shape, base);

    // A soft glow of the light colour, up and to the left.
    const double d = 0.9 * s, blur = 0.22 * s;
    // Clear space around the circle, so the blur can spread without being cut at the image's edge.
    const double reach = KivBlur::shadowReach(blur);
    const QSize glowPx(int(std::ceil((d + 2 * reach) * k)), int(std::ceil((d + 2 * reach) * k)));
    QImage glow(glowPx, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        QPainter g(&glow);
        g.setRenderHint(QPainter::Antialiasing);
        g.scale(k, k);
        g.setPen(Qt::NoPen);
        g.setBrush(KivTheme::withOpacity(c.top, 0.75));
        g.drawEllipse(QRectF(reach, reach, d, d));
    }
    // The image is in pixels, so the blur, given in points, is multiplied by k.
    glow = KivBlur::gaussian(glow, KivBlur::sigmaForShadowRadius(blur) * k);
    glow.setDevicePixelRatio(k);
    const QPointF centre = r.center() + QPointF(-0.32 * s, -0.34 * s);
    // Takes off half the circle and the clear space, so the circle's middle lands on centre. For a
    // 40 point tile that is (7.2, 6.4).
    p.drawImage(centre - QPointF(d / 2 + reach, d / 2 + reach), glow);

    QLinearGradient gloss(r.topLeft(), r.bottomLeft());
    gloss.setColorAt(0, KivTheme::white(0.26));
    // The highlight fades to almost nothing just above the middle and is gone at 0.5, leaving the
    // lower half untouched.
    gloss.setColorAt(0.48, KivTheme::white(0.04));
    gloss.setColorAt(0.5, Qt::transparent);
    gloss.setColorAt(1, Qt::transparent);
    p.fillPath(shape, gloss);

    // The symbol with its small fixed shadow.
    const double glyph = 0.52 * s;
    QRectF symbolRect(0, 0, glyph, glyph);
    symbolRect.moveCenter(r.center());
    // Leaves 2.2 points clear on each side of the symbol. markOrigin subtracts the same amount,
    // which keeps the symbol centred.
    const double sr = 0.8 * 1.5 + 1;
    const QSize symbolPx(int(std::ceil((glyph + 2 * sr) * k)), int(std::ceil((glyph + 2 * sr) * k)));
    QImage mark(symbolPx, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter m(&mark);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(k, k);
        SFSymbol::draw(m, symbol, QRectF(sr, sr, glyph, glyph), Qt::white, QFont::Bold);
    }
    mark.setDevicePixelRatio(k);
    const QPointF markOrigin = symbolRect.topLeft() - QPointF(sr, sr);
    const KivBlur::Shadow markShadow = KivBlur::alphaShadow(mark, markOrigin, KivTheme::black(0.35), 0.8, QPointF(0, 0.8));
    p.drawImage(markShadow.origin, markShadow.image);
    p.drawImage(markOrigin, mark);

    p.setClipping(false);
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, KivTheme::white(0.55));
    rim.setColorAt(1, KivTheme::white(0.06));
    // The inset of 0.4 is half the pen width, so the outer edge of the rim meets the edge of the
    // tile.
    p.strokePath(tileShape(r.adjusted(0.4, 0.4, -0.4, -0.4)), QPen(QBrush(rim), 0.8));
    p.end();
    // Set only after drawing: on an image that already had this ratio, QPainter would apply it on
    // top of scale(k, k).
    face.setDevicePixelRatio(k);
    return face;
}

} // namespace

QColor kivPaletteTop(KivDropIconPalette palette) { return colours(palette).top; }
QColor kivPaletteBottom(KivDropIconPalette palette) { return colours(palette).bottom; }

QImage KivDropIconTile::render(const QString& symbol, KivDropIconPalette palette, double size, double scale)
{
    // Tiles sit in lists and menus that redraw while hovered.
    static QHash<QString, QImage> cache;
    // Every input that changes the picture must be part of the key. The cache has no lock, so
    // calls must stay on one thread.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(symbol).arg(int(palette)).arg(size).arg(scale);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    // Room for the shadow on each side. A 40 point tile gets 10 points, so at scale 2 the image is
    // 60 points or 120 pixels wide.
    const double margin = 0.25 * size;
    const double k = std::max(0.25, scale);
    const QImage face = renderFace(symbol, palette, size, k);
    const QSize px(int(std::ceil((size + 2 * margin) * k)), int(std::ceil((size + 2 * margin) * k)));
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(k, k);
        const KivBlur::Shadow shadow =
            KivBlur::alphaShadow(face, QPointF(margin, margin), KivTheme::withOpacity(kivPaletteBottom(palette), 0.5), 4, QPointF(0, 2));
        p.drawImage(shadow.origin, shadow.image);
        p.drawImage(QPointF(margin, margin), face);
    }
    out.setDevicePixelRatio(k);
    // The whole cache is dropped rather than single entries, so it never holds more than 129
    // images.
    if (cache.size() > 128)
        cache.clear();
    cache.insert(key, out);
    return out;
}

void KivDropIconTile::paint(QPainter& p, const QRectF& rect, const QString& symbol, KivDropIconPalette palette)
{
    // The root of the determinant is the mean scale and ignores rotation: scaling by 2 both ways
    // gives 4, so k is 2. The limits bound the size of the cached images.
    const double k = std::clamp(std::sqrt(std::abs(p.deviceTransform().determinant())), 0.25, 8.0);
    const double size = rect.width();
    const QImage tile = render(symbol, palette, size, k);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves back by the margin so that the tile itself, not its shadow, starts at the corner of
    // rect. Only the width of rect sets the size, and the shadow falls outside it.
    p.drawImage(rect.topLeft() - QPointF(0.25 * size, 0.25 * size), tile);
    p.restore();
}

KivDropIconTile::KivDropIconTile(const QString& symbol, KivDropIconPalette palette, double size, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_palette(palette), m_size(size)
{
    // The tile is decoration: pointer events pass to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    const double reach = 0.25 * size;
    // The shadow reaches past the tile's own square.
    KivSurfaceEffect::of(this)->setLayer(
        KivSurfaceSlot::control,
        {[this](QPainter& p, const QRectF& bounds) { paint(p, QRectF(bounds.topLeft(), QSizeF(m_size, m_size)), m_symbol, m_palette); },
         {},
         QMarginsF(reach, reach, reach, reach)});
}

// A fractional size is rounded up, 22.5 to 23, while the layer still draws the tile at its exact
// size.
QSize KivDropIconTile::sizeHint() const { return {int(std::ceil(m_size)), int(std::ceil(m_size))}; }

// Left empty because the layer set in the constructor draws the tile, including the shadow beyond
// the widget's own bounds.
void KivDropIconTile::paintEvent(QPaintEvent*) {}

} // namespace quavelin
