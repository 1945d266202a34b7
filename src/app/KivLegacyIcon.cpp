#include "app/KivLegacyIcon.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace quavelin {

QImage KivLegacyIcon::appIcon()
{
    QSvgRenderer svg(QStringLiteral(":/quavelin/AppIcon.svg"));
    if (!svg.isValid())
        return {};
    QImage img(824, 824, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    return img;
}

QImage KivLegacyIcon::padded(const QImage& source)
{
    QImage out(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (source.isNull())
        return out;
    // The canvas is drawn top-left; the rectangle sits 100 from the left and,
    // raised 6 points above centre, 94 from the top.
    const QRectF target(100, 1024 - 106 - 824, 824, 824);
    QGraphicsScene scene;
    auto* item = scene.addPixmap(QPixmap::fromImage(source.scaled(824, 824, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(20);
    item->setGraphicsEffect(shadow);
    item->setPos(target.topLeft());
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    scene.render(&p, QRectF(0, 0, 1024, 1024), QRectF(0, 0, 1024, 1024));
    return out;
}

void KivLegacyIcon::applyIfNeeded()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QImage source = appIcon();
    if (source.isNull()) {
        const QIcon current = QApplication::windowIcon();
        if (current.isNull())
            return;
        source = current.pixmap(824, 824).toImage();
    }
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(padded(source))));
}

} // namespace quavelin
