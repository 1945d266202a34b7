/*
 * Checks the drawing helpers of the interface: colour blending, easing curves, fonts, icon glyphs,
 * blur and shadows, and two window widgets. Pure functions are compared with hand-computed values,
 * with small tolerances for rounding. Drawing code is painted into transparent images whose pixels
 * are then read back, so the tests judge coverage and position rather than exact pictures. The
 * widget tests at the end send events or render directly and need no window manager.
 */
#include "ui/KivBlur.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace quavelin;

TEST(KivTheme, lighterBlendsTowardWhite)
{
    struct Case {
        QColor in;
        double amount;
        QColor out;
    };
    // Each channel moves the given fraction of its way to 255. For pure red at 0.3, green and blue
    // become 0.3 × 255 = 76.5, hence 77 with a tolerance of 1. An amount of 2 acts as 1.
    const Case cases[] = {
        {KivTheme::blue, 0, KivTheme::blue},
        {KivTheme::blue, 1, Qt::white},
        {QColor(0, 0, 0), 0.5, QColor(128, 128, 128)},
        {QColor::fromHsv(0, 255, 255), 0.3, QColor(255, 77, 77)}, // converted from its own model first
        {QColor(100, 50, 0), 2, Qt::white},                        // fractions beyond 1 are clamped
    };
    for (const Case& c : cases) {
        const QColor got = lighter(c.in, c.amount);
        // The result is plain RGB even when the input was HSV.
        EXPECT_EQ(got.spec(), QColor::Rgb);
        EXPECT_NEAR(got.red(), c.out.red(), 1) << c.in.name().toStdString() << " " << c.amount;
        EXPECT_NEAR(got.green(), c.out.green(), 1);
        EXPECT_NEAR(got.blue(), c.out.blue(), 1);
    }
    // A colour beyond sRGB's range is blended in its own space.
    const QColor wide = QColor::fromRgbF(1.5f, 0.f, 0.f).convertTo(QColor::ExtendedRgb);
    const QColor half = lighter(wide, 0.5);
    EXPECT_EQ(half.spec(), QColor::ExtendedRgb);
    // Red moves from 1.5 halfway to 1, which is 1.25, and green from 0 to 0.5. Clamping the input
    // to 1 first would have left red at 1.
    EXPECT_NEAR(half.redF(), 1.25, 1e-3);
    EXPECT_NEAR(half.greenF(), 0.5, 1e-3);
}

TEST(KivTheme, curvesFollowTheirControlPoints)
{
    const KivCurve linear = KivCurve::linear(1);
    EXPECT_NEAR(linear.progress(0.3), 0.3, 1e-4);
    // Ease-in-out is symmetric about its middle, so half the time gives half the progress.
    EXPECT_NEAR(KivCurve::easeInOut(1).progress(0.5), 0.5, 1e-4);
    // easeCurve rises almost at once: its control points sit on y = 1.
    EXPECT_GT(KivTheme::easeCurve().progress(0.2), 0.6);
    // The end must be reached exactly, or an animation would stop just short of its target.
    EXPECT_DOUBLE_EQ(KivTheme::pillSlide().progress(1), 1.0);
    EXPECT_DOUBLE_EQ(KivTheme::pillSlide().duration, 0.58);
    // Our solver agrees with Qt's own reading of the same cubic.
    const QEasingCurve qt = KivTheme::onboardingPageTransition().easing();
    // Both sides solve the cubic numerically, so they are compared within 0.002 at points spread
    // over the run, not for equality.
    for (double t : {0.1, 0.35, 0.6, 0.9})
        EXPECT_NEAR(KivTheme::onboardingPageTransition().progress(t), qt.valueForProgress(t), 2e-3) << t;
}

TEST(KivTheme, textIsInterAtPointSizesInPixels)
{
    const QFont f = KivTheme::font(13, QFont::Bold);
    // QFontInfo reports the font that was actually matched, not the one requested, so a missing
    // Inter shows up here as another family.
    const QFontInfo info(f);
    EXPECT_EQ(info.family(), QStringLiteral("Inter"));
    EXPECT_EQ(info.pixelSize(), 13);
    EXPECT_TRUE(info.bold());
}

TEST(SFSymbol, everyMappedNameHasAGlyphInTheIconFont)
{
    const QRawFont raw = QRawFont::fromFont(QFont(SFSymbol::fontFamily()));
    ASSERT_TRUE(raw.isValid());
    // Guards against a silent fallback font, whose glyphs would make the loop below meaningless.
    EXPECT_EQ(raw.familyName(), QStringLiteral("Material Icons"));
    for (const QString& name : SFSymbol::knownNames()) {
        const QString g = SFSymbol::glyph(name);
        // An assertion rather than an expectation, because the next line takes the first code
        // point and needs a non-empty text. Going through UCS-4 keeps a surrogate pair together as
        // one code point.
        ASSERT_FALSE(g.isEmpty()) << name.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(g.toUcs4().first())) << name.toStdString();
    }
}

TEST(SFSymbol, unknownNameDrawsAnEmptySquareOfItsSize)
{
    // Counts the pixels that have any alpha. The square covers pixels 5 to 34, and one more on
    // each side is allowed for antialiasing.
    auto inked = [](const QString& name) {
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        SFSymbol::draw(p, name, QRectF(5, 5, 30, 30), Qt::white, QFont::Bold);
        p.end();
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (qAlpha(img.pixel(x, y)) > 0) {
                    ++ink;
                    EXPECT_TRUE(x >= 4 && x <= 35 && y >= 4 && y <= 35) << "ink outside the symbol's square";
                }
        return ink;
    };
    EXPECT_EQ(inked(QStringLiteral("no.such.symbol")), 0);
    EXPECT_GT(inked(QStringLiteral("checkmark.circle.fill")), 200);
    KivSymbolView view(QStringLiteral("no.such.symbol"), 17);
    // An unknown name still takes up its 17 points, so a layout does not shift when a symbol is
    // missing.
    EXPECT_EQ(view.sizeHint(), QSize(17, 17));
}

TEST(SFSymbol, heavierWeightsDrawMoreInk)
{
    // Sums alpha instead of counting pixels, so a stroke that grows by less than a pixel still
    // raises the total through its antialiased edge.
    auto ink = [](QFont::Weight w) {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        SFSymbol::draw(p, QStringLiteral("chevron.right"), QRectF(0, 0, 32, 32), Qt::white, w);
        p.end();
        long sum = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sum += qAlpha(img.pixel(x, y));
        return sum;
    };
    EXPECT_LT(ink(QFont::Normal), ink(QFont::DemiBold));
    EXPECT_LT(ink(QFont::DemiBold), ink(QFont::Bold));
}

TEST(KivBlur, spreadsAlphaSymmetricallyAndKeepsItsMass)
{
    QImage img(41, 41, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // One opaque pixel in the centre makes the output the blur kernel itself, with 20 pixels on
    // each side to spread into.
    img.setPixel(20, 20, qRgba(255, 255, 255, 255));
    const QImage out = KivBlur::gaussian(img, 3);
    long mass = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            mass += qAlpha(out.pixel(x, y));
    // Blurring should move alpha around without adding or losing any, so the sum stays near the
    // original 255. The margin of 30 covers the rounding of many faint pixels to whole numbers.
    EXPECT_NEAR(mass, 255, 30);
    EXPECT_EQ(qAlpha(out.pixel(17, 20)), qAlpha(out.pixel(23, 20)));
    EXPECT_EQ(qAlpha(out.pixel(20, 17)), qAlpha(out.pixel(20, 23)));
    EXPECT_GT(qAlpha(out.pixel(20, 20)), qAlpha(out.pixel(23, 20)));
}

TEST(KivBlur, cutOutShadowLeavesTheCasterClear)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 100, 40), 10, 10);
    const auto s = KivBlur::shapeShadow(shape, Qt::black, 16, QPointF(0, 8), 1.0, true, 60);
    ASSERT_FALSE(s.isNull());
    // Takes points in the shape's coordinates; subtracting the origin turns them into image
    // pixels.
    auto alphaAt = [&](QPointF p) { return qAlpha(s.image.pixel((p - s.origin).toPoint())); };
    EXPECT_EQ(alphaAt({50, 20}), 0);   // under the caster
    // The caster ends at y = 40 and its shadow, moved down by 8, at 48, so y = 44 is inside the
    // shadow but outside the cut-out. At y = -4 the point is 12 above the shadow's top at 8, hence
    // fainter.
    EXPECT_GT(alphaAt({50, 44}), 60);  // just below it, where the offset shadow is dense
    EXPECT_LT(alphaAt({50, -4}), alphaAt({50, 44}));
    // Never more than the clip's 60 points beyond the caster.
    EXPECT_GE(s.origin.y(), -60);
    // The caster's bottom at 40 plus the clip of 60 gives 100.
    EXPECT_LE(s.origin.y() + s.image.height(), 100);
}

#include "ui/KivVibrancyBackground.h"
#include "ui/NativeWindowDragArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

TEST(NativeWindowDragArea, takesTheClicksOverItAndMovesItsWindow)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto* behind = new QPushButton(QStringLiteral("Behind"), &window);
    behind->setGeometry(0, 0, 300, 40);
    auto* drag = new NativeWindowDragArea(&window);
    drag->setGeometry(0, 0, 300, 40);
    window.show();
    int clicks = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++clicks; });
    // Both children cover the same area; the drag area was created later and so lies on top and
    // receives the clicks.
    EXPECT_EQ(window.childAt(20, 20), drag);

    // No window manager here to move it: the area follows the pointer itself.
    auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, local, drag->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(drag, &e);
    };
    const QPoint start = window.pos();
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    send(QEvent::MouseMove, {70, 50}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {70, 50}, Qt::NoButton);
    // Press and move are sent at (20, 20) and (70, 50) of the area, a difference of (50, 30), and
    // the window shifts by just that.
    EXPECT_EQ(window.pos(), start + QPoint(50, 30));
    EXPECT_EQ(clicks, 0);
}

TEST(KivVibrancyBackground, isADarkGlassWhateverTheTheme)
{
    KivVibrancyBackground glass;
    glass.resize(40, 40);
    glass.show();
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // DrawChildren without the window background flag leaves the image transparent except for what
    // the widget paints itself, so the pixel's alpha can be compared with that of the tint.
    glass.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor c = QColor::fromRgba(img.pixel(20, 20));
    EXPECT_EQ(c.alpha(), KivVibrancyBackground::tint().alpha());
    EXPECT_LT(c.red(), 60);
    EXPECT_TRUE(glass.testAttribute(Qt::WA_TransparentForMouseEvents));
}
