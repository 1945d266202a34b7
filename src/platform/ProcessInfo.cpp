#include "platform/ProcessInfo.h"

#include <QFile>

#include <unistd.h>

namespace quavelin::ProcessInfo {

namespace {

QDateTime computeStart()
{
    // Boot time from /proc/stat, plus the process's start in clock ticks after boot.
    qint64 bootSeconds = -1;
    QFile stat(QStringLiteral("/proc/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : stat.readAll().split('\n'))
            if (line.startsWith("btime "))
                bootSeconds = line.mid(6).trimmed().toLongLong();
    }
    QFile self(QStringLiteral("/proc/self/stat"));
    if (bootSeconds < 0 || !self.open(QIODevice::ReadOnly))
        return QDateTime::currentDateTimeUtc();
    const QByteArray all = self.readAll();
    const qsizetype close = all.lastIndexOf(')');
    const QList<QByteArray> fields = all.mid(close + 2).split(' ');
    // starttime is field 22 of the line, the 20th after the command and state.
    if (fields.size() < 20)
        return QDateTime::currentDateTimeUtc();
    const double ticks = double(fields[19].toLongLong());
    const double seconds = ticks / double(sysconf(_SC_CLK_TCK));
    return QDateTime::fromMSecsSinceEpoch(bootSeconds * 1000 + qint64(seconds * 1000), Qt::UTC);
}

} // namespace

QDateTime startTime()
{
    static const QDateTime start = computeStart();
    return start;
}

} // namespace quavelin::ProcessInfo
