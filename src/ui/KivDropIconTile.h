#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>

class QPainter;

namespace quavelin {

// The fourteen colour schemes of icon tiles. The names do not all say the
// hue: cyan and purple are light-to-deep blues, pink is a peach ending in
// orange; the pink hue is magenta's and the purple one violet's.
enum class KivDropIconPalette { blue, cyan, purple, orange, gold, green, red, pink, graphite, brown, violet, teal, lime, magenta };

inline constexpr std::array<KivDropIconPalette, 14> allKivDropIconPalettes = {
    KivDropIconPalette::blue,   KivDropIconPalette::cyan,   KivDropIconPalette::purple,   KivDropIconPalette::orange,
    KivDropIconPalette::gold,   KivDropIconPalette::green,  KivDropIconPalette::red,      KivDropIconPalette::pink,
    KivDropIconPalette::graphite, KivDropIconPalette::brown, KivDropIconPalette::violet,  KivDropIconPalette::teal,
    KivDropIconPalette::lime,   KivDropIconPalette::magenta};

// The two opaque sRGB colours of a palette's gradient.
QColor kivPaletteTop(KivDropIconPalette palette);
QColor kivPaletteBottom(KivDropIconPalette palette);

// A symbol on a rounded square tile of its palette's gradient, with a soft
// glow at the top left, a gloss over the upper half, a rim and a drop
// shadow in the palette's deep colour, all inside a quarter of the tile's
// size around it.
class KivDropIconTile : public QWidget {
    Q_OBJECT
public:
    KivDropIconTile(const QString& symbol, KivDropIconPalette palette, double size, QWidget* parent = nullptr);

    // Draws a tile of `rect`'s size at `rect` (its shadow reaches past it).
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, KivDropIconPalette palette);
    // The tile with its shadow margin of 0.25 × size on every side, at
    // `scale` pixels per point.
    static QImage render(const QString& symbol, KivDropIconPalette palette, double size, double scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    KivDropIconPalette m_palette;
    double m_size;
};

} // namespace quavelin
