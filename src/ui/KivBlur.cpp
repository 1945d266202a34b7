/*
 * Blurs images with a Gaussian split into a row pass and a column pass, and builds shadows on top
 * of it. One shadow function fills a path, the other recolours an image's alpha; both leave room
 * for the blur to spread, then return the image with the point where it is to be drawn. Sigma is
 * in device pixels, so callers multiply by their scale.
 */
#include "ui/KivBlur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quavelin::KivBlur {

namespace {

std::vector<float> kernel(double sigma)
{
    // Three sigmas to each side: sigma 2 gives r = 6 and 13 weights.
    const int r = std::max(1, int(std::ceil(sigma * 3.0)));
    std::vector<float> k(size_t(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) {
        const double v = std::exp(-(i * i) / (2.0 * sigma * sigma));
        k[size_t(i + r)] = float(v);
        sum += v;
    }
    // Weights that add up to 1 keep an evenly filled area at its own level.
    for (float& v : k)
        v = float(v / sum);
    return k;
}

// One pass along rows (horizontal) or columns, clamping to transparent at the edges.
void pass(const QImage& src, QImage& dst, const std::vector<float>& k, bool horizontal)
{
    const int w = src.width(), h = src.height();
    const int r = int(k.size() / 2);
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Four sums per pixel of the line: alpha, red, green and blue.
    std::vector<float> acc(size_t(length) * 4);
    for (int line = 0; line < lines; ++line) {
        std::fill(acc.begin(), acc.end(), 0.f);
        for (int i = 0; i < length; ++i) {
            const int x = horizontal ? i : line, y = horizontal ? line : i;
            const QRgb px = reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
            // A premultiplied zero pixel adds nothing, so empty areas are skipped cheaply.
            if (px == 0)
                continue;
            const float a = float(qAlpha(px)), rr = float(qRed(px)), g = float(qGreen(px)), b = float(qBlue(px));
            // Each source pixel is spread over its neighbours, cut at the line's ends. The weight
            // that falls outside is lost, so content near an edge fades; callers pad the image to
            // avoid that.
            const int lo = std::max(0, i - r), hi = std::min(length - 1, i + r);
            for (int j = lo; j <= hi; ++j) {
                const float wgt = k[size_t(j - i + r)];
                float* o = &acc[size_t(j) * 4];
                o[0] += a * wgt;
                o[1] += rr * wgt;
                o[2] += g * wgt;
                o[3] += b * wgt;
            }
        }
        for (int i = 0; i < length; ++i) {
            const int x = horizontal ? i : line, y = horizontal ? line : i;
            const float* o = &acc[size_t(i) * 4];
            auto c = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
            const int a = c(o[0]);
            // The channels are rounded separately, so a colour could end above its alpha, which
            // the premultiplied format does not allow.
            reinterpret_cast<QRgb*>(dst.scanLine(y))[x] = qRgba(std::min(c(o[1]), a), std::min(c(o[2]), a), std::min(c(o[3]), a), a);
        }
    }
}

} // namespace

QImage gaussian(const QImage& image, double sigma)
{
    // Blurring premultiplied values keeps the colour of transparent pixels from bleeding in.
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0.05 || src.isNull())
        return src;
    const auto k = kernel(sigma);
    QImage tmp(src.size(), QImage::Format_ARGB32_Premultiplied);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    pass(src, tmp, k, true);
    pass(tmp, out, k, false);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

Shadow shapeShadow(const QPainterPath& shape, const QColor& color, double radius, QPointF offset, double scale,
                   bool cutOut, double clipGrow)
{
    const QRectF bounds = shape.boundingRect();
    if (bounds.isEmpty())
        return {};
    const double reach = shadowReach(radius);
    QRectF area = bounds.translated(offset).adjusted(-reach, -reach, reach, reach);
    // A negative clipGrow means no clipping; otherwise the image is limited to the shape's bounds
    // grown by that amount.
    if (cutOut && clipGrow >= 0)
        area = area.intersected(bounds.adjusted(-clipGrow, -clipGrow, clipGrow, clipGrow));
    // Growing to whole points keeps the returned origin on integers.
    area = area.toAlignedRect();
    if (area.isEmpty())
        return {};
    QImage img(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.topLeft() + offset);
        p.fillPath(shape, color);
    }
    img = gaussian(img, sigmaForShadowRadius(radius) * scale);
    if (cutOut) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // No offset here, unlike the fill above: the hole belongs where the shape itself is, so a
        // translucent shape does not show its shadow through.
        p.translate(-area.topLeft());
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(shape, Qt::black);
    }
    img.setDevicePixelRatio(scale);
    return {img, area.topLeft()};
}

Shadow alphaShadow(const QImage& content, QPointF contentOrigin, const QColor& color, double radius, QPointF offset)
{
    if (content.isNull())
        return {};
    const double dpr = content.devicePixelRatio();
    const int pad = int(std::ceil(shadowReach(radius) * dpr));
    QImage img(content.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        QImage plain = content;
        // At ratio 1 the content is copied pixel for pixel, which matches the padding counted in
        // pixels.
        plain.setDevicePixelRatio(1);
        p.drawImage(pad, pad, plain);
        // Keeps the content's alpha, multiplied by that of the colour, and replaces its colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    img = gaussian(img, sigmaForShadowRadius(radius) * dpr);
    img.setDevicePixelRatio(dpr);
    // Turns the padding back into points: 20 pixels at ratio 2 move the origin by 10.
    return {img, contentOrigin + offset - QPointF(pad / dpr, pad / dpr)};
}

} // namespace quavelin::KivBlur
