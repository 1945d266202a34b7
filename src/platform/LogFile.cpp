/*
 * Appends stamped lines to text files in the log folder and can trim a file to its newest lines.
 * append() builds the text, then writes and trims under one mutex shared by every LogFile, so
 * threads cannot interleave between the two steps. A file that cannot be opened ends the call
 * quietly.
 */
#include "platform/LogFile.h"

#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace quavelin {

namespace {
QMutex& logMutex()
{
    static QMutex m;
    return m;
}
} // namespace

LogFile::LogFile(QString fileName, Stamp stamp, int keepNewestLines)
    : m_fileName(std::move(fileName)), m_stamp(stamp), m_keep(keepNewestLines)
{
}

QString LogFile::path() const { return Paths::logs() + QLatin1Char('/') + m_fileName; }

void LogFile::append(const QString& line) const
{
    QString text;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    switch (m_stamp) {
    case Stamp::none:
        text = line;
        break;
    case Stamp::iso8601:
        text = now.toString(Qt::ISODate) + QLatin1Char(' ') + line;
        break;
    case Stamp::dateTime:
        text = now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + line;
        break;
    }
    // One call must stay one line, because trimming counts newlines.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += QLatin1Char('\n');

    QMutexLocker lock(&logMutex());
    QDir().mkpath(Paths::logs());
    const QString p = path();
    {
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        f.write(text.toUtf8());
    }
    if (m_keep <= 0)
        return;
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    f.close();
    // The final newline yields an empty last piece that is not a line: "a\nb\n" splits into a, b
    // and an empty one.
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() <= m_keep)
        return;
    // QSaveFile replaces the log at commit(), so a failed rewrite leaves the old file. With 2001
    // lines and m_keep 2000, copying starts at index 1.
    QSaveFile out(p);
    if (!out.open(QIODevice::WriteOnly))
        return;
    for (qsizetype i = lines.size() - m_keep; i < lines.size(); ++i) {
        out.write(lines[i]);
        out.write("\n");
    }
    out.commit();
}

void LogFile::platform(const QString& line)
{
    static const LogFile log(QStringLiteral("Platform.log"), Stamp::iso8601, 2000);
    log.append(line);
}

} // namespace quavelin
