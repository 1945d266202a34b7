/*
 * Renders the bundled SVG, lays it out with a shadow on a transparent square and installs the
 * result as the window icon. applyIfNeeded drives this: appIcon supplies the picture, the current
 * window icon stands in when that comes back null, and padded does the layout. A QApplication must
 * exist first, and with no picture at all the icon stays as it is.
 */
#include "app/KivLegacyIcon.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace quavelin {

namespace {
// Window icons travel to the window manager as raw pixels on every window;
// this side is plenty for any taskbar.
constexpr int windowIconSide = 128;
} // namespace

QImage KivLegacyIcon::appIcon(int side)
{
    QSvgRenderer svg(QStringLiteral(":/quavelin/AppIcon.svg"));
    if (!svg.isValid())
        return {};
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    return img;
}

QImage KivLegacyIcon::padded(const QImage& source, int side)
{
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (source.isNull() || side <= 0)
        return out;
    // At side 128, k is 0.125, so the icon is 103 x 103 at (12.5, 11.75).
    const double k = double(side) / canvas;
    // In top-left terms the icon's top is 1024 - 106 - 824 = 94 from the top.
    const QRectF target(100 * k, 94 * k, 824 * k, 824 * k);
    QGraphicsScene scene;
    const QSize iconSize = target.size().toSize();
    auto* item = scene.addPixmap(QPixmap::fromImage(source.scaled(iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setOffset(0, 10 * k);
    shadow->setBlurRadius(20 * k);
    item->setGraphicsEffect(shadow);
    item->setPos(target.topLeft());
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Equal source and target rectangles draw the scene one to one; by default its own bounds
    // would be stretched to fit.
    scene.render(&p, QRectF(0, 0, side, side), QRectF(0, 0, side, side));
    return out;
}

void KivLegacyIcon::applyIfNeeded()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // 128 * 824 / 1024 = 103, the size padded draws at.
    const int iconSide = int(windowIconSide * 824.0 / canvas);
    QImage source = appIcon(iconSide);
    if (source.isNull()) {
        const QIcon current = QApplication::windowIcon();
        if (current.isNull())
            return;
        source = current.pixmap(iconSide, iconSide).toImage();
    }
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(padded(source, windowIconSide))));
}

} // namespace quavelin
