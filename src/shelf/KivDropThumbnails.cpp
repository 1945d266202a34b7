/*
 * Makes small pictures for files and keeps them in a cache keyed by path. load() renders the
 * content on a worker thread, then continues on this object's thread, where it falls back to a
 * file icon, stores the result and calls the completion. The cache and the set of picture paths
 * are touched only by member functions, not by the worker, so they need no lock as long as callers
 * stay on that one thread.
 */
#include "shelf/KivDropThumbnails.h"

#include "media/ImageCodec.h"
#include "media/MediaFrames.h"
#include "media/MediaProbe.h"
#include "media/PdfDocument.h"
#include "shelf/KivDropKind.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPointer>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quavelin {

namespace {

QImage fitted(const QImage& image, int maxSide)
{
    // Only shrinks: an image already within the limit on both sides is returned as it is.
    if (image.isNull() || (image.width() <= maxSide && image.height() <= maxSide))
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> photo(const QString& path, int maxSide)
{
    if (auto decoded = ImageCodec::load(path, maxSide); decoded && !decoded->isNull())
        return fitted(*decoded, maxSide);
    // Formats the codec does not read (icons, some animations) through Qt.
    QImageReader reader(path);
    // Applies the orientation stored in the file, so rotated photos come out upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling while reading avoids holding the full image: 4000 by 3000 with a limit of 200 is
    // read as 200 by 150. If the size is not known beforehand, fitted() shrinks the result
    // instead.
    if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? std::nullopt : std::optional(fitted(image, maxSide));
}

std::optional<QImage> pdfPage(const QString& path, int maxSide)
{
    const auto doc = PdfDocument::open(path);
    if (!doc || doc->pageCount() < 1)
        return std::nullopt;
    const QSizeF points = doc->pageSize(0);
    const double longest = std::max(points.width(), points.height());
    if (longest <= 0)
        return std::nullopt;
    // Page sizes are in points, 72 to the inch, so a page 792 long with a limit of 256 needs about
    // 23 dpi. The floor of 8 can make very long pages too large, which fitted() corrects.
    const auto page = doc->render(0, std::clamp(72.0 * maxSide / longest, 8.0, 600.0));
    return page && !page->isNull() ? std::optional(fitted(*page, maxSide)) : std::nullopt;
}

std::optional<QImage> videoFrame(const QString& path, int maxSide)
{
    // A frame a little way in: the very first is often black.
    double at = 0;
    // A quarter of the way in, at most 2 s: a 4 s clip is read at 1 s, a 60 s clip at 2 s.
    if (const auto info = MediaProbe::probe(path); info && info->duration > 0)
        at = std::min(info->duration * 0.25, 2.0);
    auto frame = MediaFrames::frameAt(path, at);
    // Falls back to the first frame when the later one cannot be read; at 0 a second try would be
    // the same request.
    if ((!frame || frame->isNull()) && at > 0)
        frame = MediaFrames::frameAt(path, 0);
    return frame && !frame->isNull() ? std::optional(fitted(*frame, maxSide)) : std::nullopt;
}

} // namespace

KivDropThumbnails& KivDropThumbnails::shared()
{
    // Allocated once and not deleted, so no destructor runs during static teardown at exit.
    static KivDropThumbnails* instance = new KivDropThumbnails;
    return *instance;
}

int KivDropThumbnails::pixelSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a ratio of 2 is assumed.
    return int(pointSize * (screen ? screen->devicePixelRatio() : 2.0));
}

// Runs on a worker thread when called by load(), so it must stay free of the cache and other
// shared members.
std::optional<QImage> KivDropThumbnails::contentPicture(const QString& path, int maxSide)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    switch (KivDropKind(QUrl::fromLocalFile(path))) {
    case KivDropKind::image:
        return photo(path, maxSide);
    case KivDropKind::pdf:
        return pdfPage(path, maxSide);
    case KivDropKind::video:
        return videoFrame(path, maxSide);
    default:
        return std::nullopt;
    }
}

QImage KivDropThumbnails::fileIcon(const QString& path, int side)
{
    static QFileIconProvider provider;
    const QFileInfo info(path);
    QIcon icon = info.exists() ? provider.icon(info) : QIcon();
    // Missing files and files without an icon of their own get the generic one.
    if (icon.isNull())
        icon = provider.icon(QFileIconProvider::File);
    return icon.pixmap(QSize(side, side)).toImage();
}

void KivDropThumbnails::load(const QUrl& url, std::function<void(const QImage&)> completion)
{
    const QString path = url.toLocalFile();
    const int side = pixelSize();
    QPointer<KivDropThumbnails> self(this);
    auto future = QtConcurrent::run([path, side] { return contentPicture(path, side); });
    // Passing this as context moves the continuation to this object's thread, where pixmaps for
    // the icon may be used and the cache changed.
    future.then(this, [self, path, side, completion = std::move(completion)](std::optional<QImage> picture) {
        if (!self)
            return;
        if (picture) {
            self->store(path, *picture, true);
            completion(*picture);
            return;
        }
        // A file that has vanished, or one with no usable icon, ends the load without calling the
        // completion, so callers must not wait for it.
        if (!QFileInfo::exists(path))
            return;
        const QImage icon = fileIcon(path, side);
        if (icon.isNull())
            return;
        self->store(path, icon, false);
        completion(icon);
    });
}

void KivDropThumbnails::store(const QString& path, const QImage& image, bool picture)
{
    // Records whether the cached image shows the content or is just an icon; storing the path
    // again switches it either way.
    if (picture)
        m_pictures.insert(path);
    else
        m_pictures.remove(path);
    // The cost is the size in bytes, at least 1. QCache owns the new image and may delete it at
    // once if it exceeds the cache's limit.
    m_cache.insert(path, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

std::optional<QImage> KivDropThumbnails::cached(const QString& path) const
{
    if (const QImage* image = m_cache.object(path))
        return *image;
    return std::nullopt;
}

void KivDropThumbnails::clear()
{
    m_cache.clear();
    m_pictures.clear();
}

} // namespace quavelin
