/*
 * Paints the toast pieces that need no widget of their own: a pill button, an arc, a dark backdrop
 * and a soft outer shadow, plus a tooltip call and a feedback scale. The painting functions work
 * on the caller's painter and restore its state before returning. The shadow is the costly one: it
 * is rendered into an image, blurred, tinted, cut out and then kept in a static cache without a
 * lock, so it must stay on one thread.
 */
#include "ui/views/KivToastStandIns.h"

#include "ui/SFSymbol.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quavelin {

namespace {

QFont pillFont(double size)
{
    QFont f(QStringLiteral("Inter"));
    // Rounds to whole pixels and keeps at least 1, since Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Bold);
    return f;
}

// Three box blurs come close to a Gaussian blur of the alpha channel.
void blurAlpha(QImage& img, double sigma)
{
    if (sigma <= 0.3)
        return;
    const int w = img.width(), h = img.height();
    // Box widths for three passes (Kovesi).
    const double wIdeal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.0 * wl - 4);
    const int m = int(std::lround(mIdeal));
    std::vector<float> a(size_t(w) * h), tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    // Slides a window along each row or column: one pixel enters and one leaves the sum, so the
    // cost does not grow with r. Pixels beyond the border count as zero while the divisor stays 2r
    // + 1, which fades the result at the edges.
    auto pass = [&](int r, bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> float& { return horizontal ? a[size_t(l) * w + i] : a[size_t(i) * w + l]; };
            auto out = [&](int i) -> float& { return horizontal ? tmp[size_t(l) * w + i] : tmp[size_t(i) * w + l]; };
            double sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                out(i) = float(sum / (2 * r + 1));
                const int add = i + r + 1, drop = i - r;
                sum += (add < n ? at(add) : 0) - (drop >= 0 ? at(drop) : 0);
            }
        }
        // The output becomes the next pass's input, so the final result is in a again.
        std::swap(a, tmp);
    };
    for (int i = 0; i < 3; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        pass(r, true);
        pass(r, false);
    }
    // Only the alpha is carried over; the colour is reset to black and the caller tints it later.
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(a[size_t(y) * w + x])), 0, 255));
    }
}

} // namespace

QSizeF KivToastPillStandIn::idealSize() const
{
    // Without a title the pill is a circle, whether or not it has an icon.
    if (title.isEmpty())
        return {height, height};
    double w = 2 * horizontalPadding + QFontMetricsF(pillFont(fontSize)).horizontalAdvance(title);
    // The icon's square is as wide as the font size, and 7 is the gap to the title; paint() lays
    // out with the same numbers.
    if (!icon.isEmpty())
        w += fontSize + 7;
    return {std::ceil(w), height};
}

void KivToastPillStandIn::paint(QPainter& p, const QRectF& r) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(edge, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so insetting by 1 keeps the whole edge inside the
    // rectangle, and the radius shrinks with it.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    const QFont f = pillFont(fontSize);
    const double titleWidth = title.isEmpty() ? 0 : QFontMetricsF(f).horizontalAdvance(title);
    const double iconWidth = icon.isEmpty() ? 0 : fontSize;
    const double gap = (!icon.isEmpty() && !title.isEmpty()) ? 7 : 0;
    // Icon, gap and title are centred as one group, so a rectangle wider than idealSize() gains
    // equal room on both sides.
    double x = r.center().x() - (iconWidth + gap + titleWidth) / 2;
    if (!icon.isEmpty()) {
        SFSymbol::draw(p, icon, QRectF(x, r.center().y() - fontSize / 2, fontSize, fontSize), Qt::white);
        x += iconWidth + gap;
    }
    if (!title.isEmpty()) {
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(x, r.top(), titleWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    p.restore();
}

double kivToastFeedbackScale(bool hovered, bool pressed, double hoverScale)
{
    // Pressed wins over hovered, as a pressed control is usually under the pointer too.
    if (pressed)
        return 0.94;
    return hovered ? hoverScale : 1.0;
}

void kivToastPaintSpinningArc(QPainter& p, const QRectF& rect, const QColor& color, double lineWidth)
{
    // Qt measures arcs in sixteenths of a degree: 0.28 * 360 * 16 is 1612.8, rounded to 1613. The
    // start angle is fixed, so any turning must come from the painter's transform.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // From the rightmost point, counter-clockwise on screen, as the ellipse path runs.
    p.drawArc(rect, 0, int(std::lround(0.28 * 360 * 16)));
    p.restore();
}

void kivToastPaintVibrancy(QPainter& p, const QPainterPath& clip)
{
    // Without a compositor that blurs behind windows, a dark translucent grey
    // stands in for the heads-up material.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(clip, QColor(38, 38, 42, 200));
    p.restore();
}

void kivToastPaintBakedShadow(QPainter& p, const QPainterPath& shape, double opacity, double radius, double y,
                              const QColor& color, double deviceScale)
{
    // Leaves room for the blur and the offset on every side; radius 14 and y 6 give 28 + 6 + 10 =
    // 44.
    const double pad = 2 * radius + std::abs(y) + 10;
    const QRectF area = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    const double k = std::max(0.25, deviceScale);
    const QSize px(int(std::ceil(area.width() * k)), int(std::ceil(area.height() * k)));
    if (px.isEmpty())
        return;

    // Toasts redraw often; keep the last few shadows.
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6/%7")
                            .arg(area.width())
                            .arg(area.height())
                            .arg(k)
                            .arg(radius)
                            .arg(y)
                            .arg(opacity)
                            .arg(color.rgba());
    static QHash<QString, QImage> cache;
    QImage img = cache.value(key);
    if (img.isNull()) {
        img = QImage(px, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.scale(k, k);
            // Maps the area's corner to the image's origin and moves the shape by y, so only the
            // shadow is offset.
            ip.translate(-area.topLeft() + QPointF(0, y));
            ip.fillPath(shape, Qt::black);
        }
        // SwiftUI-style shadow radii are about twice the Gaussian deviation.
        blurAlpha(img, radius / 2 * k);
        QImage tinted(px, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        {
            QPainter ip(&tinted);
            ip.drawImage(0, 0, img);
            // SourceIn keeps the blurred alpha and replaces the colour; DestinationOut then erases
            // the shape at its own place, without the y offset.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QColor c = color;
            c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
            ip.fillRect(tinted.rect(), c);
            ip.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.scale(k, k);
            ip.translate(-area.topLeft());
            ip.fillPath(shape, Qt::black);
        }
        img = tinted;
        // The cache is emptied as a whole once it holds 17 images, then starts again with this
        // one.
        if (cache.size() > 16)
            cache.clear();
        cache.insert(key, img);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image has k pixels per point, so drawing it into the area scales it back to points.
    p.drawImage(area, img);
    p.restore();
}

void kivToastShowHelp(QWidget* owner, const QRectF& controlRect, const QString& text)
{
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The last argument below is in the owner's coordinates; Qt hides the tip when the pointer
    // leaves that rectangle.
    const QPoint at = owner->mapToGlobal(controlRect.topLeft().toPoint()) - QPoint(0, 28);
    QToolTip::showText(at, text, owner, controlRect.toAlignedRect());
}

} // namespace quavelin
