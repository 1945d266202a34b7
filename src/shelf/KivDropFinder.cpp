#include "shelf/KivDropFinder.h"

#include "platform/FileManager.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"

namespace quavelin {

void KivDropFinder::reveal(const QList<QUrl>& urls, bool separately)
{
    if (urls.isEmpty())
        return;
    // The file manager raises the window it shows; there is no separate
    // step that brings it to the front.
    if (!separately) {
        Workspace::shared().reveal(urls);
        return;
    }
    // One window each, a little apart, so the file manager opens them in order.
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QUrl url = urls[i];
        MainQueue::shared().after(double(i) * 0.18, [url] { Workspace::shared().reveal({url}); });
    }
}

void KivDropFinder::showInfo(const QList<QUrl>& urls, std::function<void(bool)> done)
{
    FileManager::shared().showItemProperties(urls, std::move(done));
}

} // namespace quavelin
