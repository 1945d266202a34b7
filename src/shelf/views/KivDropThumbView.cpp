/*
 * Paints the thumbnail of a shelf item: a file as its picture or icon, a link as a globe above its
 * host, a text as its opening words. KivDropNaturalThumb::paint fits the item into a box and adds
 * the shadow, handing links and texts to KivDropThumb::paint for the face of the card. For a file
 * it draws what fileImage can give at once and, with no thumbnail cached, starts a load whose
 * callback asks for a repaint.
 */
#include "shelf/views/KivDropThumbView.h"

#include "shelf/KivDropThumbnails.h"
#include "ui/KivBlur.h"
#include "ui/SFSymbol.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>

namespace quavelin {

namespace {

// Paths whose thumbnail is on its way, so one paint asks only once.
QSet<QString>& requested()
{
    // One set serves all paints and has no lock, so paints and load callbacks must run on the same
    // thread.
    static QSet<QString> s;
    return s;
}

// Lays the shadow down first so the content covers its inner part. A radius of 0 skips the shadow
// but still draws the content. The opacity is cut down to an 8-bit alpha: 0.38 gives 96.
void drawShadowed(QPainter& p, const QPainterPath& shape, double radius, double dy, double opacity,
                  const std::function<void()>& content)
{
    if (radius > 0) {
        const KivBlur::Shadow shadow = KivBlur::shapeShadow(shape, QColor(0, 0, 0, int(255 * opacity)), radius, QPointF(0, dy),
                                                            p.device() ? p.device()->devicePixelRatioF() : 1.0);
        if (!shadow.isNull())
            p.drawImage(shadow.origin, shadow.image);
    }
    content();
}

QFont systemFont(double pixelSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    // QFont needs a pixel size above 0, hence the floor of 1.
    f.setPixelSize(std::max(1, int(std::round(pixelSize))));
    f.setWeight(weight);
    return f;
}

} // namespace

// ---- KivDropThumb

double KivDropThumb::globeSize(double size) { return 0.26 * size; }
double KivDropThumb::hostFontSize(double size) { return std::max(0.075 * size, 9.0); }
double KivDropThumb::textFontSize(double size) { return std::max(0.062 * size, 7.0); }

void KivDropThumb::paint(QPainter& p, const KivDropItem& item, const QRectF& frame, double size, const QColor& edge,
                         const std::optional<QImage>& image)
{
    p.save();
    if (const auto url = item.fileURL()) {
        const auto shown = KivDropNaturalThumb::fileImage(url->toLocalFile(), image, std::nullopt);
        const QSizeF fit = QSizeF(shown.image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(frame.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), shown.image);
        p.restore();
        return;
    }
    p.fillRect(frame, Qt::white);
    const double pad = 0.08 * size;
    const QRectF inner = frame.adjusted(pad, pad, -pad, -pad);
    if (item.isLink()) {
        const QUrl url = std::get<KivDropItem::Link>(item.content).url;
        // A URL without a host, such as a mailto link, shows its whole address instead.
        const QString host = url.host().isEmpty() ? url.toString(QUrl::FullyEncoded) : url.host();
        const double globe = globeSize(size);
        const QFont font = systemFont(hostFontSize(size), QFont::DemiBold);
        const QFontMetricsF fm(font);
        const double textHeight = std::min(fm.height() * 2, fm.boundingRect(inner, Qt::TextWordWrap | Qt::AlignHCenter, host).height());
        // Globe, gap and text are centred as one block: at size 100 with text 11 high, 26 + 6 + 11
        // = 43, so it starts 21.5 above the centre.
        const double total = globe + 6 + textHeight;
        const double top = inner.center().y() - total / 2;
        SFSymbol::draw(p, QStringLiteral("globe"), QRectF(inner.center().x() - globe / 2, top, globe, globe), edge, QFont::Medium);
        p.setFont(font);
        p.setPen(ink);
        const QRectF textRect(inner.left(), top + globe + 6, inner.width(), textHeight);
        // At most two lines, the second cut short with an ellipsis.
        const QString shownHost = fm.horizontalAdvance(host) > inner.width() * 2
            ? fm.elidedText(host, Qt::ElideRight, inner.width() * 1.9)
            : host;
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, shownHost);
    } else {
        p.setFont(systemFont(textFontSize(size), QFont::Medium));
        p.setPen(ink);
        // Cuts long text off at the padding. This replaces the rounded clip set by
        // KivDropNaturalThumb::paint, but from size 50 up the padding equals the corner radius, so
        // the text still keeps inside the corners.
        p.setClipRect(inner);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, std::get<KivDropItem::Text>(item.content).text);
    }
    p.restore();
}

// ---- KivDropNaturalThumb

double KivDropNaturalThumb::cardWidth(QSizeF box) { return std::min(0.82 * box.height(), box.width()); }

double KivDropNaturalThumb::cardRadius(double s) { return std::max(0.08 * s, 4.0); }

// Fits the image into the box by the tighter side, enlarging small ones too: 400 x 200 in 100 x
// 100 takes k = 0.25 and gives 100 x 50. An empty image fills the box, which also avoids dividing
// by zero.
QSizeF KivDropNaturalThumb::pictureSize(QSizeF image, QSizeF box)
{
    if (image.width() <= 0 || image.height() <= 0)
        return box;
    const double k = std::min(box.width() / image.width(), box.height() / image.height());
    return {image.width() * k, image.height() * k};
}

double KivDropNaturalThumb::pictureRadius(QSizeF drawn) { return std::max(0.07 * std::min(drawn.width(), drawn.height()), 4.0); }

// Takes the first image at hand: the caller's, then the cached thumbnail, then the file's icon.
// The icon is never marked as a picture, so paint gives it no rounded corners.
KivDropNaturalThumb::FileImage KivDropNaturalThumb::fileImage(const QString& path, const std::optional<QImage>& loaded,
                                                             std::optional<bool> loadedIsPicture)
{
    KivDropThumbnails& thumbs = KivDropThumbnails::shared();
    if (loaded)
        return {*loaded, loadedIsPicture.value_or(thumbs.isPicture(path))};
    if (auto c = thumbs.cached(path))
        return {*c, thumbs.isPicture(path)};
    return {KivDropThumbnails::fileIcon(path, 128), false};
}

void KivDropNaturalThumb::paint(QPainter& p, const KivDropItem& item, const QRectF& box, const QColor& edge, double shadow,
                                const std::function<void()>& repaint)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto url = item.fileURL();
    if (!url) {
        // The card keeps the full height of the box and is centred across it: a 100 x 100 box
        // gives a width of 82, from 9 to 91.
        const double s = cardWidth(box.size());
        const QRectF card(box.center().x() - s / 2, box.top(), s, box.height());
        QPainterPath shape;
        shape.addRoundedRect(card, cardRadius(s), cardRadius(s));
        drawShadowed(p, shape, shadow, 0.6 * shadow, 0.38, [&] {
            p.save();
            p.setClipPath(shape);
            KivDropThumb::paint(p, item, card, s, edge, std::nullopt);
            p.restore();
        });
        p.restore();
        return;
    }

    const QString path = url->toLocalFile();
    KivDropThumbnails& thumbs = KivDropThumbnails::shared();
    if (!thumbs.cached(path) && !requested().contains(path) && QFileInfo::exists(path)) {
        requested().insert(path);
        // The path is marked before the load starts and unmarked before the repaint, so that paint
        // may ask again if nothing was cached. The callback copies path and repaint because it can
        // outlive this call.
        thumbs.load(*url, [path, repaint](const QImage&) {
            requested().remove(path);
            if (repaint)
                repaint();
        });
    }
    const FileImage shown = fileImage(path, std::nullopt, std::nullopt);
    if (shown.picture) {
        const QSizeF drawn = pictureSize(QSizeF(shown.image.size()) / shown.image.devicePixelRatioF(), box.size());
        const QRectF frame(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        QPainterPath shape;
        shape.addRoundedRect(frame, pictureRadius(drawn), pictureRadius(drawn));
        drawShadowed(p, shape, shadow, 0.6 * shadow, 0.38, [&] {
            p.save();
            p.setClipPath(shape);
            p.drawImage(frame, shown.image);
            p.restore();
        });
    } else {
        const QSizeF fit = (QSizeF(shown.image.size()) / shown.image.devicePixelRatioF()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF frame(box.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
        // An icon's shadow follows its drawn outline, not a box.
        if (shadow > 0) {
            // The shadow is made from the alpha of this offscreen copy, so it must start fully
            // transparent; a new QImage holds undefined pixels.
            QImage content(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            content.fill(Qt::transparent);
            {
                // The scope ends the painter before the image is read for its shadow.
                QPainter c(&content);
                c.setRenderHint(QPainter::SmoothPixmapTransform);
                c.drawImage(QRectF(QPointF(0, 0), frame.size()), shown.image);
            }
            const auto sh = KivBlur::alphaShadow(content, frame.topLeft(), QColor(0, 0, 0, 97), 0.75 * shadow, QPointF(0, 0.5 * shadow));
            if (!sh.isNull())
                p.drawImage(sh.origin, sh.image);
        }
        p.drawImage(frame, shown.image);
    }
    p.restore();
}

} // namespace quavelin
