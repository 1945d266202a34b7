#include "shelf/KivDropJobStory.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

#include <sys/stat.h>

namespace quavelin {

QString KivDropJobStory::files(const QList<QUrl>& urls, const QString& noun)
{
    if (urls.size() == 1)
        return QFileInfo(urls.first().toLocalFile()).fileName();
    return QString::number(urls.size()) + QLatin1Char(' ') + noun;
}

qint64 KivDropJobStory::byteSize(const QUrl& url)
{
    const QString path = url.toLocalFile();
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
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (std::llabs(bytes) < 1000)
        return std::llabs(bytes) == 1 ? QStringLiteral("1 byte") : QString::number(bytes) + QStringLiteral(" bytes");
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double v = double(bytes) / 1000.0;
    int unit = 0;
    while (std::fabs(v) >= 999.995 && unit < 5) {
        v /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, megabytes to one place, the rest to two; no trailing zeros.
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString n = QString::number(v, 'f', decimals);
    if (n.contains(QLatin1Char('.'))) {
        while (n.endsWith(QLatin1Char('0')))
            n.chop(1);
        if (n.endsWith(QLatin1Char('.')))
            n.chop(1);
    }
    return n + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace quavelin
