#include "media/ImageCodec.h"

// glib names a struct member `signals`, which Qt defines away.
#pragma push_macro("signals")
#undef signals
#include <vips/vips.h>
#pragma pop_macro("signals")

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace quavelin::ImageCodec {

namespace {

constexpr int maxWorkers = 4;
// Optimised Huffman tables make libjpeg hold every coefficient of the picture
// (two bytes a sample) until the end; past this the copy is written in one pass.
constexpr double maxOptimisedCoefficientBytes = 80.0 * 1024 * 1024;

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VIPS_INIT("quavelin");
        // Loads are cached by file name; a file changed on disk must be read again.
        vips_cache_set_max(0);
        vips_leak_set(FALSE);
        // Decoding and encoding a photo are serial at heart: past a few
        // workers the pipeline only holds more strips in memory, no faster.
        if (qEnvironmentVariableIsEmpty("VIPS_CONCURRENCY"))
            vips_concurrency_set(std::min(maxWorkers, std::max(1, vips_concurrency_get())));
    });
}

// Owns one reference to a vips image.
class Image {
public:
    Image() = default;
    explicit Image(VipsImage* image) : m_image(image) {}
    ~Image() { reset(); }
    Image(Image&& o) noexcept : m_image(o.m_image) { o.m_image = nullptr; }
    Image& operator=(Image&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_image = o.m_image;
            o.m_image = nullptr;
        }
        return *this;
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    VipsImage* get() const { return m_image; }
    VipsImage** out()
    {
        reset();
        return &m_image;
    }
    explicit operator bool() const { return m_image != nullptr; }

private:
    void reset()
    {
        if (m_image)
            g_object_unref(m_image);
        m_image = nullptr;
    }
    VipsImage* m_image = nullptr;
};

QString takeError()
{
    QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    return text.isEmpty() ? QStringLiteral("The image library gave no reason.") : text;
}

MediaError error(MediaError::Code code) { return {code, takeError()}; }

// Random access decodes the whole picture into memory at the first read; a
// sequential one streams it through in strips, which is all a copy that is
// not turned needs.
Image open(const QString& path, VipsAccess access = VIPS_ACCESS_RANDOM)
{
    const QByteArray name = QFile::encodeName(path);
    return Image(vips_image_new_from_file(name.constData(), "access", access, nullptr));
}

bool needsTurn(VipsImage* image)
{
    const int o = vips_image_get_orientation(image);
    return o >= 2 && o <= 8;
}

MediaResult<Image> upright(const QString& path, int maxSide)
{
    initialise();
    Image source = open(path, VIPS_ACCESS_SEQUENTIAL);
    if (!source)
        return std::unexpected(error(MediaError::Code::unreadable));
    Image result;
    if (maxSide > 0) {
        const QByteArray name = QFile::encodeName(path);
        if (vips_thumbnail(name.constData(), result.out(), maxSide, "height", maxSide, "size", VIPS_SIZE_DOWN, nullptr) != 0)
            return std::unexpected(error(MediaError::Code::failed));
    } else if (needsTurn(source.get())) {
        // Turning reads the picture out of order.
        Image whole = open(path);
        if (!whole)
            return std::unexpected(error(MediaError::Code::unreadable));
        if (vips_autorot(whole.get(), result.out(), nullptr) != 0)
            return std::unexpected(error(MediaError::Code::failed));
    } else {
        result = std::move(source);
    }
    // The profile goes with the metadata, so the colours are made sRGB first;
    // a wide-gamut photo would look faded otherwise. A broken profile is ignored.
    if (vips_image_get_typeof(result.get(), VIPS_META_ICC_NAME) != 0) {
        Image srgb;
        if (vips_icc_transform(result.get(), srgb.out(), "srgb", "embedded", TRUE, "intent", VIPS_INTENT_RELATIVE, nullptr) == 0)
            result = std::move(srgb);
        else
            vips_error_clear();
    }
    return result;
}

// 8-bit sRGB with four bands.
MediaResult<Image> asRGBA(Image image)
{
    Image srgb;
    if (vips_colourspace(image.get(), srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr) != 0)
        return std::unexpected(error(MediaError::Code::failed));
    Image bytes;
    if (vips_cast_uchar(srgb.get(), bytes.out(), nullptr) != 0)
        return std::unexpected(error(MediaError::Code::failed));
    Image four;
    const int bands = vips_image_get_bands(bytes.get());
    int rc = 0;
    if (bands >= 4)
        rc = vips_extract_band(bytes.get(), four.out(), 0, "n", 4, nullptr);
    else if (bands == 3)
        rc = vips_bandjoin_const1(bytes.get(), four.out(), 255.0, nullptr);
    else
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("Unexpected band count.")});
    if (rc != 0)
        return std::unexpected(error(MediaError::Code::failed));
    return four;
}

MediaResult<> write(VipsImage* image, const QString& output, ImageEncoding encoding, double quality)
{
    const QByteArray name = QFile::encodeName(output);
    const int q = std::clamp(int(std::lround(quality * 100)), 1, 100);
    Image flat;
    VipsImage* toSave = image;
    if (encoding == ImageEncoding::jpeg && vips_image_hasalpha(image)) {
        // JPEG has no transparency; see-through parts turn white, as on a page.
        const VipsInterpretation kind = vips_image_get_interpretation(image);
        const double white = kind == VIPS_INTERPRETATION_RGB16 || kind == VIPS_INTERPRETATION_GREY16 ? 65535.0
                             : kind == VIPS_INTERPRETATION_scRGB                                     ? 1.0
                                                                                                      : 255.0;
        VipsArrayDouble* background = vips_array_double_newv(3, white, white, white);
        const int rc = vips_flatten(image, flat.out(), "background", background, nullptr);
        vips_area_unref(VIPS_AREA(background));
        if (rc != 0)
            return std::unexpected(error(MediaError::Code::failed));
        toSave = flat.get();
    }
    int rc = 0;
    switch (encoding) {
    case ImageEncoding::png:
        rc = vips_pngsave(toSave, name.constData(), "strip", TRUE, nullptr);
        break;
    case ImageEncoding::jpeg: {
        // Below quality 90 libvips subsamples the colour to a quarter.
        const double perPixel = vips_image_get_bands(toSave) < 3 ? 1.0 : q >= 90 ? 3.0 : 1.5;
        const double samples = double(vips_image_get_width(toSave)) * vips_image_get_height(toSave) * perPixel;
        const gboolean optimise = samples * 2 <= maxOptimisedCoefficientBytes;
        rc = vips_jpegsave(toSave, name.constData(), "Q", q, "strip", TRUE, "optimize_coding", optimise, nullptr);
        break;
    }
    case ImageEncoding::heic:
        rc = vips_heifsave(toSave, name.constData(), "Q", q, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, "strip",
                           TRUE, nullptr);
        break;
    case ImageEncoding::tiff:
        rc = vips_tiffsave(toSave, name.constData(), "compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW, "strip", TRUE,
                           nullptr);
        break;
    }
    if (rc != 0) {
        QFile::remove(output);
        return std::unexpected(error(MediaError::Code::writeFailed));
    }
    return {};
}

} // namespace

MediaResult<ImageInfo> info(const QString& path)
{
    initialise();
    Image image = open(path);
    if (!image)
        return std::unexpected(error(MediaError::Code::unreadable));
    ImageInfo i;
    i.width = vips_image_get_width(image.get());
    i.height = vips_image_get_height(image.get());
    i.orientation = vips_image_get_orientation(image.get());
    i.hasAlpha = vips_image_hasalpha(image.get());
    return i;
}

MediaResult<> reencode(const QString& input, const QString& output, ImageEncoding encoding, double quality, int maxSide)
{
    auto image = upright(input, maxSide);
    if (!image)
        return std::unexpected(image.error());
    return write(image->get(), output, encoding, quality);
}

MediaResult<QImage> load(const QString& path, int maxSide)
{
    auto image = upright(path, maxSide);
    if (!image)
        return std::unexpected(image.error());
    auto rgba = asRGBA(std::move(*image));
    if (!rgba)
        return std::unexpected(rgba.error());
    size_t size = 0;
    void* bytes = vips_image_write_to_memory(rgba->get(), &size);
    if (!bytes)
        return std::unexpected(error(MediaError::Code::unreadable));
    const int w = vips_image_get_width(rgba->get());
    const int h = vips_image_get_height(rgba->get());
    QImage result(w, h, QImage::Format_RGBA8888);
    if (result.isNull() || size_t(result.sizeInBytes()) != size) {
        g_free(bytes);
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("The picture is too large.")});
    }
    std::memcpy(result.bits(), bytes, size);
    g_free(bytes);
    return result;
}

MediaResult<> save(const QImage& image, const QString& output, ImageEncoding encoding, double quality)
{
    initialise();
    const QImage rgba = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // The pixels are borrowed, not copied: `rgba` outlives every use of them here.
    Image four(vips_image_new_from_memory(rgba.constBits(), size_t(rgba.sizeInBytes()), rgba.width(), rgba.height(), 4,
                                          VIPS_FORMAT_UCHAR));
    if (!four)
        return std::unexpected(error(MediaError::Code::failed));
    Image tagged;
    if (vips_copy(four.get(), tagged.out(), "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
        return std::unexpected(error(MediaError::Code::failed));
    if (image.hasAlphaChannel())
        return write(tagged.get(), output, encoding, quality);
    Image three;
    if (vips_extract_band(tagged.get(), three.out(), 0, "n", 3, nullptr) != 0)
        return std::unexpected(error(MediaError::Code::failed));
    return write(three.get(), output, encoding, quality);
}

} // namespace quavelin::ImageCodec
