#include "shelf/KivDropFinder.h"

#include "platform/MainQueue.h"
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quavelin {

void KivDropFinder::reveal(const QList<QUrl>& urls, bool separately)
{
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

} // namespace quavelin
