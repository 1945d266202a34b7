#pragma once

#include "shelf/KivDropItem.h"
#include "shelf/KivDropItemProvider.h"
#include "shelf/KivDropKind.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

// The drop intake: turns whatever was dropped on a shelf surface into an
// ordered list of shelf contents. Files stay where they are; what arrives
// without a file of its own (promised files, web images, image data) is
// written into a fresh folder of the shelf cache. Refusals and timings go to
// the shelf log. All members static; main thread unless noted.
struct KivDropReceiver {
    using Contents = QList<KivDropItem::Content>;
    using Completion = std::function<void(Contents)>;
    // Called exactly once, from any thread.
    using Finish = std::function<void(std::optional<KivDropItem::Content>)>;

    // Provider reads in flight; above 0 a drop is still being received.
    static inline qint64 loading = 0;
    // A drop whose providers have not all answered by then completes with
    // what arrived, so that a silent source cannot hold the shelves forever.
    static constexpr double providerTimeout = 10;

    // The types every shelf drop target accepts, in order.
    static const QStringList& types();
    static const QSet<QString>& selectionTextTypes();

    // `atDrop`: called while the drop is performed, so the drag board still
    // holds this drop. The completion runs once: before this returns when
    // the board confirms plain files, else later on the main queue.
    static void contents(const KivDropProviders& providers, bool atDrop, Completion completion);

    // What the drag under way carries: its addresses' kinds, else a picture,
    // else text, else something other. Never empty.
    static KivDropKinds currentDragKinds();

    // ---- Steps of the intake
    static std::optional<QList<QUrl>> droppedFileURLs(const KivDropProviders& providers);
    static void receive(const std::shared_ptr<KivDropItemProvider>& provider, Finish finish);
    static void fileFallback(const std::shared_ptr<KivDropItemProvider>& provider, Finish finish);
    static std::optional<QUrl> url(const QVariant& item);
    static std::optional<QString> webImageType(const QStringList& types);
    static std::optional<QString> promisedType(const KivDropItemProvider& provider);
    // Safe from any thread.
    static std::optional<QUrl> saveWebImage(const QByteArray& data, const QString& type, const std::optional<QUrl>& address,
                                            const std::optional<QString>& suggested);
    // A name from outside reduced to one file-name component (no slashes,
    // no control characters, never "." or ".."); empty when nothing usable is left.
    static QString safeFileName(const QString& name);
    // The promised file's name: the suggested name with the delivered file's
    // extension when it does not already end with it, else the delivered name.
    static QString promisedFileName(const std::optional<QString>& suggested, const QString& deliveredName);
};

} // namespace quavelin
