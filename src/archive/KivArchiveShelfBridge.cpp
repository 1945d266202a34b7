/*
 * Tells the archive code whether a scripted shelf test runs, an atomic override taking precedence,
 * and passes local paths on as URLs to be phrased.
 */
#include "archive/KivArchiveShelfBridge.h"

#include "shelf/KivDropJobStory.h"
#include "shelf/KivDropPreviewTest.h"

#include <atomic>

namespace quavelin {

namespace {
// -1: not overridden, 0: off, 1: on
std::atomic_int testOverride{-1};
} // namespace

bool KivArchiveShelfBridge::testMode()
{
    if (const int o = testOverride.load(); o >= 0)
        return o == 1;
    return KivDropPreviewTest::running();
}

// An absent value restores -1, so testMode() asks the shelf again.
void KivArchiveShelfBridge::setTestModeForTesting(std::optional<bool> on) { testOverride = on ? int(*on) : -1; }

QString KivArchiveShelfBridge::files(const QStringList& paths, const QString& noun)
{
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    return KivDropJobStory::files(urls, noun);
}

} // namespace quavelin
