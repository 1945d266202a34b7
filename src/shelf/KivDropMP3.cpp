/*
 * Finds the LAME program by testing a list of paths in order, so an earlier path wins over a later
 * one. The list is built anew on each call, and a list set for testing replaces all of it.
 */
#include "shelf/KivDropMP3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace quavelin {

namespace {

QMutex testingMutex;
std::optional<QStringList> testingCandidates;

} // namespace

QStringList KivDropMP3::candidates()
{
    {
        QMutexLocker lock(&testingMutex);
        // An empty list still counts as set, so encoder() then finds nothing.
        if (testingCandidates)
            return *testingCandidates;
    }
    QStringList paths;
    // The application's resource folder: <prefix>/share/quavelin beside <prefix>/bin.
    if (QCoreApplication::instance()) {
        // With the program in /opt/q/bin this gives /opt/q/share/quavelin. The application object
        // must exist before its folder can be asked for.
        const QString resources =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quavelin"));
        if (QFileInfo(resources).isDir())
            paths << resources + QStringLiteral("/ThirdParty/lame");
    }
    paths << QStringLiteral("/usr/local/bin/lame") << QStringLiteral("/usr/bin/lame");
    return paths;
}

std::optional<QString> KivDropMP3::encoder()
{
    for (const QString& path : candidates()) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return std::nullopt;
}

void KivDropMP3::setCandidatesForTesting(std::optional<QStringList> paths)
{
    QMutexLocker lock(&testingMutex);
    testingCandidates = std::move(paths);
}

} // namespace quavelin
