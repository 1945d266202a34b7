#pragma once

#include "shelf/KivDropItem.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

namespace quavelin {

// A link's globe card and a text's page card, drawn for a card `size`
// points wide; a file shows its thumbnail fitted into the frame.
namespace KivDropThumb {

inline const QColor ink{37, 37, 43};
double globeSize(double size);
double hostFontSize(double size);
double textFontSize(double size);
void paint(QPainter& painter, const KivDropItem& item, const QRectF& frame, double size, const QColor& edge,
           const std::optional<QImage>& image);

} // namespace KivDropThumb

// An item placed in a box: a picture keeps its aspect ratio and gets
// rounded corners, an icon is fitted as it is, links and texts become
// upright cards like a page. The content is centred in the box.
namespace KivDropNaturalThumb {

// Link and text cards: s = min(0.82 × box height, box width) wide and as tall as the box.
double cardWidth(QSizeF box);
double cardRadius(double cardWidth);
// A picture scaled to touch the box; the box itself for an image without size.
QSizeF pictureSize(QSizeF image, QSizeF box);
double pictureRadius(QSizeF drawn);

// What a file shows now: the loaded image, else the cached one, else the
// file's icon; and whether it is a picture of the content.
struct FileImage {
    QImage image;
    bool picture = false;
};
FileImage fileImage(const QString& path, const std::optional<QImage>& loaded, std::optional<bool> loadedIsPicture);

// `loaded`: the image a view holds for a file item, if any. `repaint` is
// called when a thumbnail that was not cached yet arrives.
void paint(QPainter& painter, const KivDropItem& item, const QRectF& box, const QColor& edge, double shadow,
           const std::function<void()>& repaint = {});

} // namespace KivDropNaturalThumb

} // namespace quavelin
