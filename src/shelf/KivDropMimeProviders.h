#pragma once

#include "shelf/KivDropItem.h"
#include "shelf/KivDropItemProvider.h"

#include <QList>

#include <memory>

class QMimeData;

namespace quavelin {

// Reads what a Qt drag carries as the drop intake's providers: one per
// address of text/uri-list (or text/x-moz-url), a web picture with its
// address, a file the source writes on request (XdndDirectSave0), picture
// data, text, or as a last resort whatever data it holds. Drags out of a
// shelf carry their contents in their own format and come back exactly.
// Build them while the drag's data is alive (in the drop handler); what
// they answer later comes from what was read then.
namespace KivDropMimeProviders {

inline constexpr const char* shelfContentsFormat = "application/x-quavelin-shelf-contents";
inline constexpr const char* directSaveFormat = "XdndDirectSave0";
inline constexpr const char* mozURLFormat = "text/x-moz-url";
// How long a drag source may take to write a file it offered.
inline constexpr double directSaveTimeout = 20;

KivDropProviders providers(const QMimeData& data);
std::shared_ptr<KivDropDragBoard> board(const QMimeData& data);

// The shelf's own format for the contents of a drag out of a shelf.
QByteArray encodeContents(const QList<KivDropItem::Content>& contents);
std::optional<QList<KivDropItem::Content>> decodeContents(const QByteArray& bytes);

} // namespace KivDropMimeProviders

} // namespace quavelin
