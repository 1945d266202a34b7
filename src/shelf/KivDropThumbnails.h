#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quavelin {

// The shared loader and memory cache of file thumbnails, keyed by path:
// a picture of the content where one can be made (photos through the
// media codecs, a PDF's first page, a video's frame), else the file's icon
// from the icon theme. Remembers which cached images are such pictures.
// Main thread; the pictures are made on worker threads.
class KivDropThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr int pointSize = 320;

    static KivDropThumbnails& shared();

    // Makes the file's thumbnail, caches it and hands it over on the main
    // thread; nothing is called when not even an icon can be had.
    void load(const QUrl& url, std::function<void(const QImage&)> completion);
    std::optional<QImage> cached(const QString& path) const;
    bool isPicture(const QString& path) const { return m_pictures.contains(path); }
    // Forgets everything (tests).
    void clear();

    // The picture of a file's content in at most `maxSide` pixels, or none
    // when it has none (folders, text, unknown types). Any thread.
    static std::optional<QImage> contentPicture(const QString& path, int maxSide);
    // The icon the icon theme shows for the file, as a picture. Main thread.
    static QImage fileIcon(const QString& path, int side);
    // Pixels of the requested size on the main screen (twice the points without one).
    static int pixelSize();

private:
    void store(const QString& path, const QImage& image, bool picture);

    QCache<QString, QImage> m_cache{256 * 1024 * 1024};
    QSet<QString> m_pictures;
};

} // namespace quavelin
