#pragma once

// Small media files the tests make for themselves: photos, clips, PDFs and
// folder trees. Header-only, so both the media and the shelf tests use it.

#include "media/ImageCodec.h"
#include "platform/ProcessRunner.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quavelin::test {

inline QString ffmpegTool() { return QStringLiteral("/usr/bin/ffmpeg"); }

// Runs the ffmpeg tool with the arguments; true when it made its output.
inline bool runFfmpeg(const QStringList& arguments)
{
    LinuxProcessRunner runner;
    auto r = runner.run(ProcessRequest(ffmpegTool(), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments));
    if (!r || !r->succeeded()) {
        ADD_FAILURE() << "ffmpeg failed: " << (r ? r->standardError.toStdString() : describe(r.error()).toStdString());
        return false;
    }
    return true;
}

struct ClipSpec {
    double seconds = 1.0;
    int width = 320;
    int height = 240;
    bool sound = true;
    int soundChannels = 2;
    int rotate = 0;               // display rotation written into the container
    bool brightnessIsTime = false; // luma = 100 × t, to tell frames apart by time
};

// A generated video (H.264 and AAC) with an optional display rotation.
inline QString makeClip(const QString& path, const ClipSpec& spec = {})
{
    const QString size = QStringLiteral("%1x%2").arg(spec.width).arg(spec.height);
    const QString seconds = QString::number(spec.seconds);
    QStringList args;
    if (spec.brightnessIsTime)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("nullsrc=s=%1:r=25:d=%2,geq=lum='clip(T*100,0,255)':cb=128:cr=128").arg(size, seconds);
    else
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size, seconds);
    if (spec.sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds) << QStringLiteral("-ac")
             << QString::number(spec.soundChannels) << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-shortest");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (spec.rotate == 0) {
        runFfmpeg(args << path);
        return path;
    }
    // The rotation tag only reaches the container on a stream copy.
    const QString plain = path + QStringLiteral(".plain.mp4");
    runFfmpeg(args << plain);
    runFfmpeg({QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
               QStringLiteral("rotate=%1").arg(spec.rotate), QStringLiteral("-f"),
               QFileInfo(path).suffix().toLower() == QLatin1String("mov") ? QStringLiteral("mov") : QStringLiteral("mp4"), path});
    QFile::remove(plain);
    return path;
}

// A sound file of a tone, in whatever format the extension names.
inline QString makeTone(const QString& path, double seconds = 1.0, int channels = 2, int rate = 48000, QStringList codec = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                          QStringLiteral("-ac"), QString::number(channels)} +
              codec + QStringList{path});
    return path;
}

// A picture with a coloured gradient and shapes, so every encoder has work to do.
inline QImage testPicture(int width, int height, bool noisy = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 128));
    if (noisy) {
        QRandomGenerator rng(42);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    }
    return image;
}

inline QString writeImage(const QString& path, const QImage& image, const char* format, int quality = 90)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Qt has no TIFF, HEIC or GIF writer of its own here.
    if (QByteArray(format) == "TIFF") {
        EXPECT_TRUE(ImageCodec::save(image, path, ImageEncoding::tiff, 1.0)) << path.toStdString();
    } else if (QByteArray(format) == "HEIC") {
        EXPECT_TRUE(ImageCodec::save(image, path, ImageEncoding::heic, 0.9)) << path.toStdString();
    } else if (QByteArray(format) == "GIF") {
        const QString png = path + QStringLiteral(".png");
        image.save(png, "PNG");
        runFfmpeg({QStringLiteral("-i"), png, QStringLiteral("-f"), QStringLiteral("gif"), path});
        QFile::remove(png);
    } else
        EXPECT_TRUE(image.save(path, format, quality)) << path.toStdString();
    return path;
}

// A JPEG whose pixels are stored sideways with an EXIF orientation, plus a
// camera name, a location and XMP to be removed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
inline QString writeCameraJPEG(const QString& path, int storedWidth, int storedHeight, int orientation)
{
    writeImage(path, testPicture(storedWidth, storedHeight), "JPEG", 92);
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Glimmer Camera";
    exif["Exif.Image.Model"] = "Model One";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "52/1 31/1 0/1";
    image->xmpData()["Xmp.dc.creator"] = "Someone";
    image->writeMetadata();
    return path;
}
#pragma GCC diagnostic pop

// A PDF whose pages each hold one line of text, each page of its own size in points.
inline QString writePDF(const QString& path, const QStringList& pageTexts, const QList<QSizeF>& pagePoints)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!pagePoints.isEmpty())
        writer.setPageSize(QPageSize(pagePoints.first(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(18);
    painter.setFont(font);
    for (qsizetype i = 0; i < pageTexts.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pagePoints.value(i, pagePoints.value(0)), QPageSize::Point, QString(),
                                         QPageSize::ExactMatch));
            writer.newPage();
        }
        painter.drawText(QPointF(10, 40), pageTexts[i]);
    }
    painter.end();
    return path;
}

// A PDF whose pages each hold one line of text, all of one size.
inline QString writePDF(const QString& path, const QStringList& pageTexts, QSizeF pagePoints = QSizeF(200, 100))
{
    return writePDF(path, pageTexts, QList<QSizeF>(pageTexts.size(), pagePoints));
}

// Black lines of large text on white, as in a screenshot.
inline QImage textPicture(const QStringList& lines)
{
    QImage image(900, 80 + 90 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(40, 100 + 90 * double(i)), lines[i]);
    return image;
}

// The files below a folder, relative to it, sorted.
inline QStringList listTree(const QString& root)
{
    QStringList out;
    QDir dir(root);
    const auto walk = [&](auto&& self, const QString& rel) -> void {
        const QDir d(rel.isEmpty() ? root : root + QLatin1Char('/') + rel);
        for (const QFileInfo& e : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString name = rel.isEmpty() ? e.fileName() : rel + QLatin1Char('/') + e.fileName();
            out << (e.isDir() && !e.isSymLink() ? name + QLatin1Char('/') : name);
            if (e.isDir() && !e.isSymLink())
                self(self, name);
        }
    };
    walk(walk, QString());
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace quavelin::test
