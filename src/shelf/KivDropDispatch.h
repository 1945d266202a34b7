#pragma once

#include "platform/SharingService.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropItem.h"
#include "shelf/KivDropLauncher.h"
#include "shelf/KivDropSideOption.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace quavelin {

class KivDropShelf;

// What happens when the user asks a shelf to do something with items: the
// one entry for side buttons, bar tools, corner drops and item menus, and
// the hover choices of each action.
struct KivDropDispatch {
    using Contents = QList<KivDropItem::Content>;

    static void perform(KivDropShelf& shelf, KivDropAction action, const Contents& contents);
    // The choices of an action for these contents; none when it has none.
    static std::optional<QList<KivDropSideOption>> sideOptions(KivDropAction action, const Contents& contents);

    // The plain jobs: Reduce Size, Extract Audio, Convert, Extract Text,
    // Remove Background and Remove Metadata, one input per fitting file.
    static KivDropLaunch processingJob(KivDropAction action, const QList<QUrl>& files);
    // Make ZIP, Create PDF and Merge PDFs: one file out of several.
    static KivDropLaunch combinedJob(KivDropAction action, const QList<QUrl>& files);

    static void copyPaths(KivDropShelf& shelf, const QList<QUrl>& files);
    // Shares the items (made for the contents, or the shelf's own when it has them).
    static void share(KivDropShelf& shelf, SharingService::Target target, const Contents& contents);
    static void beginShare(KivDropShelf& shelf, SharingService::Target target, const QList<KivDropItem>& items);
};

} // namespace quavelin
