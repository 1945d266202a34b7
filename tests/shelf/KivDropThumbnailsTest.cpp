/*
 * Checks thumbnails from two sides: the shared loader, which hands images to a callback and keeps
 * them by path, and the functions that size and paint cards and pictures without it. Loader tests
 * write real files and wait for the callback, then ask whether the result is a picture of the
 * content or just an icon. The sizing and painting tests need only numbers and a canvas in memory.
 */
#include "ShelfFixture.h"
#include "media/MediaFixtures.h"

#include "shelf/KivDropThumbnails.h"
#include "shelf/views/KivDropThumbView.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;
namespace N = KivDropNaturalThumb;

namespace {

class KivDropThumbnailsTest : public ShelfFixture {
protected:
    // The loader is shared by all tests, so it is emptied before and after each one to keep cached
    // images from leaking between them.
    void SetUp() override
    {
        ShelfFixture::SetUp();
        KivDropThumbnails::shared().clear();
    }
    void TearDown() override
    {
        KivDropThumbnails::shared().clear();
        ShelfFixture::TearDown();
    }
    // Turns the callback into a return value by waiting up to 15 s. An empty result means no image
    // came in that time.
    std::optional<QImage> load(const QString& path)
    {
        std::optional<QImage> got;
        KivDropThumbnails::shared().load(QUrl::fromLocalFile(path), [&](const QImage& i) { got = i; });
        waitFor([&] { return got.has_value(); }, 15000);
        return got;
    }
};

TEST_F(KivDropThumbnailsTest, contentPicturesForPhotosPdfPagesAndVideoFrames)
{
    const QString photo = writeImage(home() + "/wide.png", testPicture(1000, 500), "PNG");
    const QString pdf = writePDF(home() + "/doc.pdf", {"Page one", "Page two"}, QSizeF(200, 100));
    const QString clip = makeClip(home() + "/clip.mp4", {.seconds = 1.0, .width = 160, .height = 120, .sound = false});
    const int side = KivDropThumbnails::pixelSize();
    // Photo and page are twice as wide as high and reach the full thumbnail side. The clip is only
    // 160 by 120, so it keeps its width of 160 and its ratio of 4 to 3.
    for (const QString& path : {photo, pdf, clip}) {
        const auto image = load(path);
        ASSERT_TRUE(image) << path.toStdString();
        EXPECT_TRUE(KivDropThumbnails::shared().isPicture(path)) << path.toStdString();
        // Fitted into the thumbnail size, never enlarged.
        EXPECT_EQ(std::max(image->width(), image->height()), path == clip ? 160 : side) << path.toStdString();
        EXPECT_NEAR(double(image->width()) / image->height(), path == clip ? 4.0 / 3 : 2.0, 0.05) << path.toStdString();
        ASSERT_TRUE(KivDropThumbnails::shared().cached(path));
        EXPECT_EQ(KivDropThumbnails::shared().cached(path)->size(), image->size());
    }
}

TEST_F(KivDropThumbnailsTest, otherFilesGetTheirIconAndLoseAnEarlierPicture)
{
    const QString notes = writeFile("notes.txt", "hello");
    // An image arrives here too, the icon; only isPicture tells it from a picture of the content.
    ASSERT_TRUE(load(notes));
    EXPECT_FALSE(KivDropThumbnails::shared().isPicture(notes));

    // A photo that is no photo any more shows as an icon next time.
    const QString photo = writeImage(home() + "/p.png", testPicture(40, 40), "PNG");
    ASSERT_TRUE(load(photo));
    EXPECT_TRUE(KivDropThumbnails::shared().isPicture(photo));
    // Overwrites the photo at the same path, so the next load has to judge the file afresh and
    // drop the earlier picture mark.
    writeFile("p.png", "not a picture");
    ASSERT_TRUE(load(photo));
    EXPECT_FALSE(KivDropThumbnails::shared().isPicture(photo));

    bool called = false;
    KivDropThumbnails::shared().load(QUrl::fromLocalFile(home() + "/gone.png"), [&](const QImage&) { called = true; });
    // The condition is never true, so this simply waits 300 ms to give a wrong callback the chance
    // to arrive.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(called);
    EXPECT_FALSE(KivDropThumbnails::shared().cached(home() + "/gone.png"));
}

TEST(KivDropNaturalThumb, cardsAndPicturesFitTheirBox)
{
    // A card is 0.82 times as wide as its box is high, but no wider than the box: height 40 gives
    // 32.8, while a 50 by 100 box gives 50 instead of 82.
    EXPECT_DOUBLE_EQ(N::cardWidth({100, 100}), 82);
    // The radius is 8 % of the card's width and at least 4: 82 gives 6.56, and 32.8 would give
    // about 2.6.
    EXPECT_DOUBLE_EQ(N::cardRadius(82), 6.56);
    EXPECT_DOUBLE_EQ(KivDropThumb::textFontSize(82), 7) << "5.1 raised to 7";
    EXPECT_DOUBLE_EQ(N::cardWidth({40, 40}), 32.8);
    EXPECT_DOUBLE_EQ(N::cardRadius(32.8), 4);
    EXPECT_DOUBLE_EQ(N::cardWidth({50, 100}), 50);
    EXPECT_EQ(N::pictureSize({1000, 500}, {100, 100}), QSizeF(100, 50));
    EXPECT_DOUBLE_EQ(N::pictureRadius({100, 50}), 4) << "3.5 raised to 4";
    // The smaller of 100 / 20 and 100 / 40 is 2.5, which makes 50 by 100.
    EXPECT_EQ(N::pictureSize({20, 40}, {100, 100}), QSizeF(50, 100)) << "small pictures grow to touch the box";
    // With no width there is no ratio to keep, so the whole box is used.
    EXPECT_EQ(N::pictureSize({0, 40}, {100, 80}), QSizeF(100, 80));
    EXPECT_DOUBLE_EQ(KivDropThumb::hostFontSize(82), 9);
    EXPECT_DOUBLE_EQ(KivDropThumb::hostFontSize(200), 15);
}

TEST(KivDropNaturalThumb, aTextCardIsAWhitePageWithTheTextOnIt)
{
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    // Black all over, so the white page stands out from everything left unpainted.
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    N::paint(p, KivDropItem::make(KivDropItem::Text{"Hello\nworld"}), QRectF(50, 50, 100, 100), Qt::blue, 0);
    p.end();
    // The card is 82 wide and 100 tall, centred: x 59 to 141.
    EXPECT_EQ(canvas.pixelColor(100, 140), QColor(Qt::white)) << "page";
    // x = 55 lies inside the box, which starts at 50, but left of the card, which starts at 59.
    EXPECT_EQ(canvas.pixelColor(55, 100), QColor(Qt::black)) << "outside the card";
    // The area counted lies within the white card, so dark pixels there can only come from the
    // text.
    int dark = 0;
    for (int y = 55; y < 80; ++y)
        for (int x = 60; x < 110; ++x)
            dark += canvas.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 10) << "the text is written at the top left";
}

} // namespace
