/*
 * Reads an image's type and orientation with exiv2, and makes copies whose metadata is gone except
 * for what the picture needs to look right. The copy is made in two passes: the source is checked
 * and its orientation and colour profile remembered, then the file is duplicated and its duplicate
 * rewritten. exiv2 reports trouble by throwing, so each public function catches and turns that
 * into an empty value or a MediaError.
 */
#include "media/ImageMetadata.h"

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <QFile>

#include <mutex>

namespace quavelin::ImageMetadata {

namespace {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // The XMP parser has shared state that must be set up before several threads use it, hence
        // the call_once.
        Exiv2::XmpParser::initialize();
    });
}

std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// EXIF wins over XMP, and 0 means neither has a value. The number is returned unchecked, so
// callers test for 1 to 8 themselves. The metadata must have been read before.
long readOrientation(Exiv2::Image& image)
{
    const Exiv2::ExifData& exif = image.exifData();
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it != exif.end() && it->count() > 0)
        return it->toLong();
    const Exiv2::XmpData& xmp = image.xmpData();
    auto x = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (x != xmp.end() && x->count() > 0)
        return x->toLong();
    return 0;
}

} // namespace

QString mimeType(const QString& path)
{
    initialise();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(fileName(path));
        return image.get() ? QString::fromStdString(image->mimeType()) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

int orientation(const QString& path)
{
    initialise();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(fileName(path));
        if (!image.get())
            return 0;
        image->readMetadata();
        const long o = readOrientation(*image);
        return o >= 1 && o <= 8 ? int(o) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

MediaResult<> stripCopy(const QString& input, const QString& output)
{
    initialise();
    long keptOrientation = 0;
    // Both kept values live outside the block because `source` is gone when it ends.
    Exiv2::DataBuf profile;
    try {
        Exiv2::Image::AutoPtr source = Exiv2::ImageFactory::open(fileName(input));
        if (!source.get())
            return std::unexpected(MediaError{MediaError::Code::unreadable, QStringLiteral("Not a known image.")});
        const int type = Exiv2::ImageFactory::getType(fileName(input));
        const Exiv2::AccessMode mode = Exiv2::ImageFactory::checkMode(type, Exiv2::mdExif);
        // Tested before anything is copied, so an unsupported type leaves no output behind.
        if (mode != Exiv2::amWrite && mode != Exiv2::amReadWrite)
            return std::unexpected(MediaError{MediaError::Code::unsupported, QStringLiteral("This type is read-only.")});
        source->readMetadata();
        keptOrientation = readOrientation(*source);
        if (source->iccProfileDefined())
            profile = *source->iccProfile();
    } catch (const std::exception& e) {
        return std::unexpected(MediaError{MediaError::Code::unreadable, QString::fromLocal8Bit(e.what())});
    }

    // QFile::copy refuses to overwrite, so an existing output ends the call here, untouched.
    if (!QFile::copy(input, output))
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("The photo couldn't be copied.")});
    try {
        Exiv2::Image::AutoPtr copy = Exiv2::ImageFactory::open(fileName(output));
        copy->readMetadata();
        // Clearing drops the colour profile too, so what is kept must be put back after this. The
        // file on disk changes only at writeMetadata.
        copy->clearMetadata();
        if (profile.size_ > 0)
            copy->setIccProfile(profile, false);
        // The pixels are copied unturned: without the tag, a photo with orientation 6 would lie on
        // its side. A value found only in XMP comes back as EXIF.
        if (keptOrientation >= 1 && keptOrientation <= 8)
            copy->exifData()["Exif.Image.Orientation"] = uint16_t(keptOrientation);
        copy->writeMetadata();
    } catch (const std::exception& e) {
        QFile::remove(output);
        return std::unexpected(MediaError{MediaError::Code::failed, QString::fromLocal8Bit(e.what())});
    }
    return {};
}

} // namespace quavelin::ImageMetadata
