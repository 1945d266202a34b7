/*
 * Tests the photo actions of KivDropProcessor on real files: reducing, converting, resizing,
 * removing metadata, cutting out a subject and reading text. A test writes an input into Work,
 * calls the action and then checks the name of the new file, its first bytes and its decoded size,
 * or else the exact message of the refusal. The output lands beside the input, so several tests
 * also check that the original is unchanged and that nothing is left over. The format convert()
 * aims at comes from the user defaults, which the fixture replaces with an empty in-memory set.
 */
#include "KivDropProcessorFixture.h"

#include "media/ImageCodec.h"
#include "media/ImageMetadata.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QColorSpace>
#include <QPainter>

#include <array>
#include <latch>
#include <thread>
#include <vector>

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropProcessorImage : public KivDropProcessorFixture {
protected:
    void SetUp() override
    {
        KivDropProcessorFixture::SetUp();
        // Keeps the tests away from real settings, and a format set by one test can't reach the
        // next.
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
    }
    void setConvertFormat(const char* raw)
    {
        // convert() takes no format argument, so a test chooses one through this setting.
        UserDefaults::standard().set(QString::fromLatin1(KivDropImageFormat::convertFormatKey), QString::fromLatin1(raw));
    }
    static QSize sizeOf(const QString& path)
    {
        // An unreadable file gives an invalid QSize, which differs from the sizes the tests
        // expect.
        const auto info = ImageCodec::info(path);
        return info ? QSize(info->width, info->height) : QSize();
    }
};

// A red disc on a light, slightly uneven background.
QImage discPhoto()
{
    // Red varies from 225 to 235 and green from 228 to 234, so the background isn't one flat
    // colour. The disc is 140 across, from x 170 to 310 and y 70 to 210, and touches no border.
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(225 + (x * 7 + y * 3) % 11, 228 + (x + y) % 7, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    p.drawEllipse(QPointF(240, 140), 70, 70);
    return image;
}

} // namespace

TEST_F(KivDropProcessorImage, reduceSizeWritesASmallerJPEGOrNothing)
{
    const KivDropResult shot = KivDropProcessor::compress(image(QStringLiteral("screen.png"), testPicture(800, 600), "PNG"),
                                                          KivDropCompressLevel::balanced);
    ASSERT_TRUE(shot) << why(shot);
    EXPECT_EQ(nameOf(shot), QStringLiteral("screen-smaller.jpg"));
    // FF D8 opens a JPEG file: the PNG really was encoded anew and not just renamed.
    EXPECT_EQ(readAll(pathOf(shot)).left(2), QByteArray("\xFF\xD8"));

    // Noise at low quality cannot get smaller at a higher one.
    const KivDropResult noisy =
        KivDropProcessor::compress(image(QStringLiteral("noise.jpg"), testPicture(200, 200, true), "JPEG", 20), KivDropCompressLevel::best);
    ASSERT_FALSE(noisy);
    EXPECT_EQ(noisy.error().message(), QStringLiteral("This photo is already as small as it gets."));
    // The larger attempt has to be discarded, not left beside the original.
    EXPECT_FALSE(workFiles().contains(QStringLiteral("noise-smaller.jpg")));
}

TEST_F(KivDropProcessorImage, reduceSizeComparesWithThePhotoALinkPointsTo)
{
    // Noise stored at quality 97 is large, so the balanced level has plenty to save.
    const QUrl photo = image(QStringLiteral("photo.jpg"), testPicture(600, 400, true), "JPEG", 97);
    const QString link = inWork(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(photo.toLocalFile(), link));
    // A link's own size is tiny. Measured against that, no result would count as smaller and the
    // action would refuse. The name, though, still follows the link.
    const KivDropResult r = KivDropProcessor::compress(QUrl::fromLocalFile(link), KivDropCompressLevel::balanced);
    ASSERT_TRUE(r) << why(r);
    EXPECT_EQ(nameOf(r), QStringLiteral("link-smaller.jpg"));
    EXPECT_LT(QFileInfo(pathOf(r)).size(), QFileInfo(photo.toLocalFile()).size());
}

TEST_F(KivDropProcessorImage, runsOnTheSameInputAtOnceNeverShareAnOutput)
{
    const QUrl photo = image(QStringLiteral("photo.jpg"), testPicture(900, 600, true), "JPEG");
    constexpr int runs = 4;
    std::array<KivDropResult, runs> results;
    // Holds the threads until all four have arrived, so that they look for a free name at nearly
    // the same moment.
    std::latch start(runs);
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; ++i)
        threads.emplace_back([&, i] {
            // i was captured by value because the loop goes on changing it. A thread writes only
            // its own slot of the array, so no lock is needed.
            start.arrive_and_wait();
            results[i] = KivDropProcessor::convertImage(photo, KivDropImageFormat::png);
        });
    // The results may be read only after the joins.
    for (std::thread& t : threads)
        t.join();
    QStringList names;
    for (const KivDropResult& r : results) {
        ASSERT_TRUE(r) << why(r);
        names << nameOf(r);
        // Decoding at full size shows that no other run wrote over this file or cut it off.
        EXPECT_EQ(QImage(pathOf(r)).size(), QSize(900, 600)) << nameOf(r).toStdString() << " was overwritten or cut short";
    }
    // Which run gets which name is chance, so the names are compared as a sorted list. A space
    // sorts before a dot, which puts "photo 2.png" ahead of "photo.png".
    names.sort();
    EXPECT_EQ(names, (QStringList{"photo 2.png", "photo 3.png", "photo 4.png", "photo.png"}));
    EXPECT_EQ(workFiles(), (QStringList{"photo 2.png", "photo 3.png", "photo 4.png", "photo.jpg", "photo.png"}))
        << "nothing staged is left behind";
}

TEST_F(KivDropProcessorImage, reduceSizeTurnsPhotosUprightAndKeepsTheirSizeAtBest)
{
    // Stored 3000 × 1200 on its side: upright it is 1200 × 3000.
    const QUrl photo = QUrl::fromLocalFile(writeCameraJPEG(inWork(QStringLiteral("tall.jpg")), 3000, 1200, 6));
    const KivDropResult smallest = KivDropProcessor::compress(photo, KivDropCompressLevel::smallest);
    ASSERT_TRUE(smallest) << why(smallest);
    // The longer side is limited to 2048: 1200 × 2048 / 3000 = 819.2, so 819. A result of 2048 ×
    // 819 would mean that the orientation was ignored.
    EXPECT_EQ(sizeOf(pathOf(smallest)), QSize(819, 2048));
    const KivDropResult best = KivDropProcessor::compress(photo, KivDropCompressLevel::best);
    // At best the new file may come out no smaller than the original. Both outcomes are right, but
    // a written file must have the full upright size.
    if (best)
        EXPECT_EQ(sizeOf(pathOf(best)), QSize(1200, 3000));
    else
        EXPECT_EQ(best.error().message(), QStringLiteral("This photo is already as small as it gets."));
    // Nothing hidden comes along: no orientation left to apply twice.
    EXPECT_EQ(ImageMetadata::orientation(pathOf(smallest)), 0);
}

TEST_F(KivDropProcessorImage, reduceSizeAndConvertRefuseWhatTheyDoNotWorkWith)
{
    QDir().mkpath(inWork(QStringLiteral("Folder")));
    // The slash at the end marks the URL as a folder's.
    const QUrl folder = QUrl::fromLocalFile(inWork(QStringLiteral("Folder")) + QLatin1Char('/'));
    const QUrl archive = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/stuff.zip"), "PK"));
    // This is a real PNG, but without an extension. Both actions go by the name and refuse it,
    // while convertImage() below accepts such a file.
    const QUrl unnamed = image(QStringLiteral("picture"), testPicture(8, 8), "PNG");
    for (const QUrl& input : {folder, archive, unnamed}) {
        const KivDropResult reduce = KivDropProcessor::compress(input, KivDropCompressLevel::balanced);
        ASSERT_FALSE(reduce);
        EXPECT_EQ(reduce.error().kind(), KivDropActionError::Kind::unsupported);
        EXPECT_EQ(reduce.error().message(), QStringLiteral("Reduce Size works with videos, photos and PDFs."));
        const KivDropResult convert = KivDropProcessor::convert(input);
        ASSERT_FALSE(convert);
        EXPECT_EQ(convert.error().kind(), KivDropActionError::Kind::unsupported);
        EXPECT_EQ(convert.error().message(), QStringLiteral("Convert works with photos, videos and audio."));
    }
}

TEST_F(KivDropProcessorImage, convertPicksTheChosenFormatOrTheOtherOneWhenAlreadyThere)
{
    const struct {
        const char* target;
        const char* input;
        const char* output;
        const char* magic;
    } cases[] = {
        {"png", "a.png", "a.jpg", "\xFF\xD8"},
        {"jpeg", "b.jpeg", "b.png", "\x89PNG"},
        {"heic", "c.png", "c.heic", nullptr},
        {"tiff", "d.png", "d.tiff", "II*"},
    };
    for (const auto& c : cases) {
        setConvertFormat(c.target);
        // The bytes must match the name, so that b.jpeg counts as a photo that is JPEG already.
        // The chosen format then gives way to PNG, just as a.png turns into a JPEG.
        const char* format = QByteArray(c.input).endsWith(".jpeg") ? "JPEG" : "PNG";
        const KivDropResult r = KivDropProcessor::convert(image(QString::fromLatin1(c.input), testPicture(64, 48), format));
        ASSERT_TRUE(r) << c.input << ": " << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.output));
        if (c.magic)
            EXPECT_TRUE(readAll(pathOf(r)).startsWith(c.magic)) << c.output;
        else
            EXPECT_EQ(readAll(pathOf(r)).mid(4, 8), QByteArray("ftypheic")) << c.output;
        EXPECT_EQ(sizeOf(pathOf(r)), QSize(64, 48)) << c.output;
    }
}

TEST_F(KivDropProcessorImage, convertImageRefusesTheFormatAPhotoHasAndNumbersClashes)
{
    const QUrl photo = image(QStringLiteral("photo.jpg"), testPicture(40, 30), "JPEG");
    const KivDropResult same = KivDropProcessor::convertImage(photo, KivDropImageFormat::jpeg);
    ASSERT_FALSE(same);
    EXPECT_EQ(same.error().message(), QStringLiteral("This photo is already JPEG."));
    // It isn't a picture, but it holds the name. The new file has to take the next free one, and
    // these bytes must survive.
    writeFile(QStringLiteral("Work/photo.png"), "taken");
    const KivDropResult png = KivDropProcessor::convertImage(photo, KivDropImageFormat::png);
    ASSERT_TRUE(png) << why(png);
    EXPECT_EQ(nameOf(png), QStringLiteral("photo 2.png"));
    EXPECT_EQ(readAll(inWork(QStringLiteral("photo.png"))), QByteArray("taken"));
    // A name that tells no type is always converted.
    const KivDropResult unnamed =
        KivDropProcessor::convertImage(image(QStringLiteral("noext"), testPicture(40, 30), "JPEG"), KivDropImageFormat::jpeg);
    ASSERT_TRUE(unnamed) << why(unnamed);
    EXPECT_EQ(nameOf(unnamed), QStringLiteral("noext.jpg"));
    // The upright picture, never the stored one.
    const QUrl sideways = QUrl::fromLocalFile(writeCameraJPEG(inWork(QStringLiteral("side.jpg")), 60, 20, 8));
    const KivDropResult tiff = KivDropProcessor::convertImage(sideways, KivDropImageFormat::tiff);
    ASSERT_TRUE(tiff) << why(tiff);
    EXPECT_EQ(sizeOf(pathOf(tiff)), QSize(20, 60));
}

TEST_F(KivDropProcessorImage, wideGamutColoursAreMadeSRGBBeforeTheProfileGoes)
{
    QImage wide(16, 16, QImage::Format_RGB32);
    wide.fill(qRgb(60, 170, 60));
    // Only labels the numbers as Adobe RGB, it doesn't change them. The conversion to sRGB on the
    // copy below does.
    wide.setColorSpace(QColorSpace::AdobeRgb);
    QImage expected = wide;
    expected.convertToColorSpace(QColorSpace::SRgb);
    const QRgb want = expected.pixel(8, 8);
    // The colour must differ enough between the spaces for this to mean anything.
    ASSERT_GT(std::abs(qRed(want) - 60) + std::abs(qGreen(want) - 170) + std::abs(qBlue(want) - 60), 30);

    // The input is a PNG already, so the result is the other format, a JPEG. Its loss is one
    // reason for the tolerance of 6 below.
    setConvertFormat("png");
    const KivDropResult r = KivDropProcessor::convert(image(QStringLiteral("wide.png"), wide, "PNG"));
    ASSERT_TRUE(r) << why(r);
    // pixel() returns the stored numbers without applying a profile, which is what a viewer that
    // ignores profiles would show.
    const QRgb got = QImage(pathOf(r)).pixel(8, 8);
    EXPECT_NEAR(qRed(got), qRed(want), 6);
    EXPECT_NEAR(qGreen(got), qGreen(want), 6);
    EXPECT_NEAR(qBlue(got), qBlue(want), 6);
}

TEST_F(KivDropProcessorImage, resizeTable)
{
    // A row has either an output name and size or a message. A quarter of 3 × 2 is 0.75 × 0.5 and
    // becomes 1 × 1, so no side drops to zero. 2049 × 16 shrinks to 2048 × 15.99, so 16. The
    // refusal names the smaller of the limit and the photo's longest side: 400 for scan.tif,
    // although the preset is 1080.
    const struct {
        const char* name;
        QSize stored;
        KivDropResize preset;
        const char* output;
        QSize size;
        const char* message;
    } cases[] = {
        {"dot.png", {1, 1}, KivDropResize::half, nullptr, {}, "This photo is already 1 pixels or smaller."},
        {"tiny.png", {3, 2}, KivDropResize::quarter, "tiny-25%.png", {1, 1}, nullptr},
        {"edge.png", {2048, 16}, KivDropResize::max2048, nullptr, {}, "This photo is already 2048 pixels or smaller."},
        {"over.png", {2049, 16}, KivDropResize::max2048, "over-2048px.png", {2048, 16}, nullptr},
        {"IMG_1.JPG", {400, 200}, KivDropResize::half, "IMG_1-50%.JPG", {200, 100}, nullptr},
        {"scan.tif", {400, 200}, KivDropResize::max1080, nullptr, {}, "This photo is already 400 pixels or smaller."},
        {"anim.gif", {400, 200}, KivDropResize::quarter, "anim-25%.png", {100, 50}, nullptr},
        {"paint.bmp", {400, 200}, KivDropResize::half, "paint-50%.png", {200, 100}, nullptr},
        {"shot.heic", {400, 200}, KivDropResize::half, "shot-50%.heic", {200, 100}, nullptr},
    };
    for (const auto& c : cases) {
        const QByteArray suffix = QFileInfo(QString::fromLatin1(c.name)).suffix().toUpper().toLatin1();
        // The image writer wants the full format names. constData() points into suffix, which
        // lives until the end of this pass.
        const char* format = suffix == "JPG" ? "JPEG" : suffix == "TIF" ? "TIFF" : suffix.constData();
        const QUrl in = image(QString::fromLatin1(c.name), testPicture(c.stored.width(), c.stored.height()), format);
        // Stops here if the input couldn't be written, which would otherwise look like a failure
        // of resize().
        ASSERT_TRUE(QFileInfo::exists(in.toLocalFile())) << c.name;
        const KivDropResult r = KivDropProcessor::resize(in, c.preset);
        if (c.message) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error().message(), QString::fromLatin1(c.message));
            continue;
        }
        ASSERT_TRUE(r) << c.name << ": " << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.output));
        EXPECT_EQ(sizeOf(pathOf(r)), c.size) << c.name;
    }
    // The resized copy has the type of the original's name.
    EXPECT_TRUE(readAll(inWork(QStringLiteral("IMG_1-50%.JPG"))).startsWith("\xFF\xD8"));
    EXPECT_TRUE(readAll(inWork(QStringLiteral("anim-25%.png"))).startsWith("\x89PNG"));
    EXPECT_EQ(readAll(inWork(QStringLiteral("shot-50%.heic"))).mid(4, 8), QByteArray("ftypheic"));
    // These paths don't exist, so the type is taken from the name alone. A raw photo falls back to
    // PNG, while HEIF is kept.
    EXPECT_EQ(KivDropProcessor::writableType(QUrl::fromLocalFile(QStringLiteral("/x/raw.dng"))), QStringLiteral("image/png"));
    EXPECT_EQ(KivDropProcessor::writableType(QUrl::fromLocalFile(QStringLiteral("/x/a.heif"))), QStringLiteral("image/heif"));
}

TEST_F(KivDropProcessorImage, removeMetadataCopiesThePictureAndKeepsOnlyItsOrientation)
{
    const QString original = writeCameraJPEG(inWork(QStringLiteral("IMG_7.jpg")), 120, 80, 6);
    const KivDropResult r = KivDropProcessor::removeMetadata(QUrl::fromLocalFile(original));
    ASSERT_TRUE(r) << why(r);
    EXPECT_EQ(nameOf(r), QStringLiteral("IMG_7-clean.jpg"));
    const QByteArray clean = readAll(pathOf(r));
    // These strings stand for the camera, the author and the place. They are searched for in the
    // raw bytes, so a block left anywhere in the file would show.
    EXPECT_FALSE(clean.contains("Glimmer Camera"));
    EXPECT_FALSE(clean.contains("Someone"));
    EXPECT_FALSE(clean.contains("GPS"));
    // The pixels are still stored on their side, so this one value has to stay or the copy would
    // appear turned.
    EXPECT_EQ(ImageMetadata::orientation(pathOf(r)), 6);
    // Nothing was recompressed: the scan data is the original's, byte for byte.
    const QByteArray before = readAll(original);
    // FF DA starts the scan in a JPEG. From there to the end both files must be equal, which
    // encoding the picture again would break.
    EXPECT_EQ(clean.mid(clean.indexOf("\xFF\xDA")), before.mid(before.indexOf("\xFF\xDA")));
    EXPECT_EQ(readAll(original), before);
}

TEST_F(KivDropProcessorImage, removeMetadataNamesItsCopyByWhatItHoldsAndRefusesReadOnlyTypes)
{
    // The copy keeps the bytes, so its extension must tell their type.
    const struct {
        const char* name;
        const char* format;
        const char* output;
        QByteArray magic;
    } cases[] = {
        {"picture", "PNG", "picture-clean.png", "\x89PNG"},
        {"photo", "JPEG", "photo-clean.jpg", "\xFF\xD8"},
        {"shot.jpg", "PNG", "shot-clean.png", "\x89PNG"},
        {"IMG_2.JPEG", "JPEG", "IMG_2-clean.JPEG", "\xFF\xD8"},
        {"scan.tif", "TIFF", "scan-clean.tif", "II*"},
    };
    for (const auto& c : cases) {
        const QString input = inWork(QString::fromLatin1(c.name));
        // Writes the bytes in the given format whatever the name says, which is how the mismatched
        // shot.jpg comes about.
        writeImage(input, testPicture(30, 20), c.format);
        const KivDropResult r = KivDropProcessor::removeMetadata(QUrl::fromLocalFile(input));
        ASSERT_TRUE(r) << c.name << ": " << why(r);
        EXPECT_EQ(nameOf(r), QString::fromLatin1(c.output));
        EXPECT_TRUE(readAll(pathOf(r)).startsWith(c.magic)) << c.output;
    }

    setConvertFormat("heic");
    // A HEIC input is made with convert() itself, so the refusal concerns a file the processor can
    // write in other ways.
    const KivDropResult heic = KivDropProcessor::convert(image(QStringLiteral("h.png"), testPicture(32, 32), "PNG"));
    ASSERT_TRUE(heic) << why(heic);
    const KivDropResult refused = KivDropProcessor::removeMetadata(QUrl::fromLocalFile(pathOf(heic)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), QStringLiteral("This image type can't be saved without its metadata."));

    const KivDropResult unreadable = KivDropProcessor::removeMetadata(QUrl::fromLocalFile(writeFile(QStringLiteral("Work/fake.jpg"), "not a photo")));
    ASSERT_FALSE(unreadable);
    // A supported name with unreadable contents has its own message, different from that for a
    // type that can't be saved.
    EXPECT_EQ(unreadable.error().message(), QStringLiteral("This image couldn't be read."));
}

TEST_F(KivDropProcessorImage, removeBackgroundCutsOutTheSubject)
{
    const QUrl photo = image(QStringLiteral("ball.png"), discPhoto(), "PNG");
    const KivDropResult cutout = KivDropProcessor::removeBackground(photo, false);
    ASSERT_TRUE(cutout) << why(cutout);
    EXPECT_EQ(nameOf(cutout), QStringLiteral("ball-cutout.png"));
    const QImage cut(pathOf(cutout));
    // The result is cropped to the subject, so its size is the disc's 140 and not the photo's 400
    // × 300. The 8 points allow for the soft edge.
    EXPECT_NEAR(cut.width(), 140, 8);
    EXPECT_NEAR(cut.height(), 140, 8);
    // The disc's centre is near (70, 70), about 96 pixels from this point and so well beyond its
    // radius of 70.
    EXPECT_EQ(qAlpha(cut.pixel(2, 2)), 0) << "the corners are background";
    const QRgb centre = cut.pixel(cut.width() / 2, cut.height() / 2);
    EXPECT_EQ(qAlpha(centre), 255);
    // The disc is 200, 30, 40 and the background has a green of at least 228, so these limits tell
    // the two apart.
    EXPECT_GT(qRed(centre), 150);
    EXPECT_LT(qGreen(centre), 80);

    const KivDropResult white = KivDropProcessor::removeBackground(photo, true);
    ASSERT_TRUE(white) << why(white);
    EXPECT_EQ(nameOf(white), QStringLiteral("ball-on-white.png"));
    const QImage onWhite(pathOf(white));
    EXPECT_FALSE(onWhite.hasAlphaChannel());
    // Exact white, with no tolerance: the corner has been filled, since the photo's background is
    // slightly grey.
    EXPECT_EQ(onWhite.pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(KivDropProcessorImage, removeBackgroundFindsNoSubjectInAnEvenPhoto)
{
    QImage sky(300, 200, QImage::Format_RGB32);
    sky.fill(qRgb(90, 140, 200));
    // Noise has plenty of contrast but no object, so the refusal can't rest on flatness alone.
    const QImage noise = testPicture(300, 200, true);
    for (const QImage& picture : {sky, noise}) {
        const KivDropResult r = KivDropProcessor::removeBackground(image(QStringLiteral("plain.png"), picture, "PNG"), false);
        ASSERT_FALSE(r) << (picture == sky ? "sky" : "noise");
        EXPECT_EQ(r.error().message(), QStringLiteral("Couldn't find a clear subject in this photo."));
        // Both pictures use the same name, so the first is cleared away before the second is
        // written.
        QFile::remove(inWork(QStringLiteral("plain.png")));
    }
}

TEST_F(KivDropProcessorImage, extractTextReadsLinesInOrder)
{
    const QStringList lines{QStringLiteral("Meeting at noon"), QStringLiteral("Bring the blue folder"), QStringLiteral("Room 42")};
    const QUrl shot = image(QStringLiteral("note.png"), textPicture(lines), "PNG");
    const KivDropResult text = KivDropProcessor::extractText(shot, false);
    ASSERT_TRUE(text) << why(text);
    ASSERT_TRUE(std::holds_alternative<KivDropItem::Text>(*text));
    // The lines are joined by single line breaks, from top to bottom, with none after the last.
    EXPECT_EQ(std::get<KivDropItem::Text>(*text).text, lines.join(QLatin1Char('\n')));

    // true asks for a text file beside the photo instead of text contents. It holds the same words
    // in UTF-8.
    const KivDropResult file = KivDropProcessor::extractText(shot, true);
    ASSERT_TRUE(file) << why(file);
    EXPECT_EQ(nameOf(file), QStringLiteral("note-text.txt"));
    EXPECT_EQ(QString::fromUtf8(readAll(pathOf(file))), lines.join(QLatin1Char('\n')));

    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const KivDropResult none = KivDropProcessor::extractText(image(QStringLiteral("blank.png"), blank, "PNG"), false);
    // A picture without words is a failure with its own message, not an empty text.
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), QStringLiteral("No text found in this image."));

    // A PDF is read for its own text, not recognised.
    const QUrl doc = QUrl::fromLocalFile(writePDF(inWork(QStringLiteral("doc.pdf")), {QStringLiteral("Typed words")}));
    const KivDropResult typed = KivDropProcessor::extractText(doc, false);
    ASSERT_TRUE(typed) << why(typed);
    // The match is exact, so nothing may be added around the words, not even a line break at the
    // end of the page.
    EXPECT_EQ(std::get<KivDropItem::Text>(*typed).text, QStringLiteral("Typed words"));
}
