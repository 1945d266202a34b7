/*
 * Works out the wording and figures for a job's report: a name for its inputs, the bytes a file or
 * folder tree holds, and those bytes as text.
 */
#include "shelf/KivDropJobStory.h"

#include "platform/ByteCount.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

#include <sys/stat.h>

namespace quavelin {

QString KivDropJobStory::files(const QList<QUrl>& urls, const QString& noun)
{
    // One input is named, more are counted: "a.jpg" alone, but "3 files" for three with the noun
    // "files".
    if (urls.size() == 1)
        return QFileInfo(urls.first().toLocalFile()).fileName();
    return QString::number(urls.size()) + QLatin1Char(' ') + noun;
}

qint64 KivDropJobStory::byteSize(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // Zero stands for a missing local path or a failed lookup as well as an empty file, so callers
    // can't tell these apart.
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    qint64 total = 0;
    // Hidden items count too; links are counted, not followed.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat entry {};
        if (::lstat(QFile::encodeName(it.next()).constData(), &entry) == 0 && S_ISREG(entry.st_mode))
            total += qint64(entry.st_size);
    }
    return total;
}

QString KivDropJobStory::formatBytes(qint64 bytes)
{
    return quavelin::byteCountText(bytes);
}

} // namespace quavelin
