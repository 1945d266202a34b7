/*
 * Checks the tinted icon tile, the header with title and subtitle, and the dialog sheet with its
 * own header. Colours and sizes are read from the widgets where they can be; the rest is rendered
 * on a plain background and sampled at points worked out from the layout. Each test builds its own
 * widgets and none advances a clock, so their order does not matter.
 */
#include "KitFixture.h"

#include "ui/KivLabel.h"
#include "ui/KivPlatterHeader.h"
#include "ui/KivTheme.h"

#include <QVBoxLayout>

using namespace quavelin;
using namespace quavelin::test;

TEST(KivPlatterIcon, symbolColourFollowsTheTint)
{
    // An explicit symbol colour wins over the tint. Without one the symbol takes the tint itself,
    // as gold does, except that blue is swapped for the blue of its edge.
    EXPECT_EQ(KivPlatterIcon(QStringLiteral("wifi"), KivTheme::blue, std::nullopt, 32).symbolColor(), KivTheme::blueEdge);
    EXPECT_EQ(KivPlatterIcon(QStringLiteral("wifi"), KivTheme::gold, std::nullopt, 32).symbolColor(), KivTheme::gold);
    EXPECT_EQ(KivPlatterIcon(QStringLiteral("wifi"), KivTheme::blue, KivTheme::red, 32).symbolColor(), KivTheme::red);
}

TEST(KivPlatterIcon, drawsATintedTileWithTheSymbolAtHalfItsSize)
{
    QWidget root;
    root.resize(60, 60);
    auto* icon = new KivPlatterIcon(QStringLiteral("square.fill"), KivTheme::green, std::nullopt, 40, &root);
    icon->move(10, 10);
    root.show();
    const QImage img = render(root, Qt::black);
    // The tile at 22 % of the tint near its edge, the symbol (a filled square) in the tint at its centre.
    const QColor tile(img.pixel(10 + 6, 10 + 20));
    // Over black, a 22 % tint leaves 22 % of the green channel: 220 * 0.22 = 48.4. The 20-point
    // symbol covers 10 to 30 inside the 40-point tile, so a sample 6 from the left meets the tile
    // alone.
    EXPECT_NEAR(tile.green(), 220 * 0.22, 3);
    EXPECT_LE(colourDistance(img.pixel(10 + 20, 10 + 20), KivTheme::green), 4);
    // Outside the 20-point symbol square, no symbol ink.
    EXPECT_NEAR(QColor(img.pixel(10 + 20, 10 + 7)).green(), 220 * 0.22, 3);
}

TEST(KivPlatterHeader, longTitleStaysOnOneLineWhileTheSubtitleWraps)
{
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    col->setContentsMargins(0, 0, 0, 0);
    const QString longTitle = QStringLiteral("A title far too long for the narrow space this header is given");
    const QString longSubtitle = QStringLiteral("A subtitle that explains a great deal and needs several lines at this width to be read whole.");
    auto* header = new KivPlatterHeader(QStringLiteral("gearshape.fill"), longTitle, longSubtitle, KivTheme::blue, 14);
    col->addWidget(header);
    // The stretch takes up the spare height, so the header's labels are not pulled taller than
    // they need to be.
    col->addStretch(1);
    root.resize(260, 300);
    root.show();
    KivLabel* title = header->titleLabel();
    EXPECT_EQ(title->height(), title->sizeHint().height());
    // U+2026 is the ellipsis: the title is cut to the width it was given, while its height stays
    // that of a single line.
    EXPECT_TRUE(title->shownText(title->width()).endsWith(QChar(0x2026)));
    const int line = QFontMetrics(KivTheme::font(10.5)).height();
    EXPECT_GE(header->subtitleLabel()->height(), 3 * line);
    EXPECT_EQ(header->icon()->size(), QSize(32, 32));
    EXPECT_EQ(header->subtitleLabel()->labelFont().pointSizeF(), KivTheme::font(10.5).pointSizeF());
}

namespace {

// Content with a known natural height and a flat colour, so that layout results can be calculated
// and its pixels told apart from the sheet.
class Block : public QWidget {
public:
    Block(int h, QColor c) : m_h(h), m_c(c) {}
    QSize sizeHint() const override { return {100, m_h}; }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_c); }
    int m_h;
    QColor m_c;
};

} // namespace

TEST(KivDialogFoundation, growsWithItsContentOrKeepsItsFixedHeight)
{
    KivDialogFoundation grows(400, std::nullopt, KivTheme::orange, new Block(120, Qt::red));
    // The sheet adds 24 points of padding above and below the content: 120 + 48 = 168.
    EXPECT_EQ(grows.heightForWidth(400), 120 + 48);
    KivDialogFoundation fixed(400, 200.0, KivTheme::orange, new Block(500, Qt::red));
    EXPECT_EQ(fixed.height(), 200);
    fixed.show();
    // Centred in the room inside the padding, overflowing both ways.
    EXPECT_EQ(fixed.content()->geometry(), QRect(24, 24 + (152 - 500) / 2, 352, 500));
}

TEST(KivDialogFoundation, drawsItsSheetBorderAndShadowAndClipsItsCorners)
{
    QWidget root;
    // The sheet covers 50 to 450 across and 50 to 250 down, which leaves room in the image for the
    // shadow around it.
    root.resize(500, 360);
    auto* sheet = new KivDialogFoundation(400, 200.0, KivTheme::orange, new Block(500, Qt::red), &root);
    sheet->move(50, 50);
    root.show();
    const QImage img = render(root, Qt::white);
    EXPECT_LE(colourDistance(img.pixel(50 + 10, 50 + 100), KivTheme::bg0), 2);          // the sheet
    const QColor border(img.pixel(50, 50 + 100));                                        // its 2-point border
    EXPECT_GT(border.red(), border.blue() + 60);
    EXPECT_LE(colourDistance(img.pixel(50 + 200, 50 + 100), Qt::red), 2);               // the content
    EXPECT_LT(QColor(img.pixel(50 + 200, 50 + 200 + 14)).red(), 235);                    // shadow below, 12 down
    EXPECT_LE(colourDistance(img.pixel(50 + 1, 50 + 1), Qt::white), 8);                  // the corner is cut away (a trace of shadow)
    // The content column begins 24 points in and reaches above the sheet. Pure red has no green,
    // so green here means that the border is still visible and not painted over by the block.
    EXPECT_GT(QColor(img.pixel(50 + 24, 50)).green(), 60);                               // the overflowing content too
}

TEST(KivDialogHeader, titleTakesTheDialogsWhiteAndTheSubtitleIsOptional)
{
    KivDialogFoundation sheet(420, std::nullopt, KivTheme::blue);
    auto* header = new KivDialogHeader(QStringLiteral("archivebox.fill"), QStringLiteral("Make Archive"), std::nullopt, KivTheme::blue);
    sheet.setContent(header);
    sheet.show();
    EXPECT_FALSE(header->subtitleLabel());
    // An invalid colour means that the label sets none of its own; the white checked next comes
    // from the palette, which the header takes on by being inside the sheet.
    EXPECT_FALSE(header->titleLabel()->color().isValid());
    EXPECT_EQ(header->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(header->titleLabel()->labelFont().weight(), QFont::ExtraBold);
    KivDialogHeader withSub(QStringLiteral("archivebox.fill"), QStringLiteral("Make Archive"), QStringLiteral("Three files"), KivTheme::blue);
    ASSERT_TRUE(withSub.subtitleLabel());
    EXPECT_EQ(withSub.subtitleLabel()->color(), KivTheme::white(0.68));
}
