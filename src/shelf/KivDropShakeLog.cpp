/*
 * Appends a stamped line to a small text log by reading the old lines, dropping the oldest beyond
 * the limit and writing the file again. A single lock covers the whole read and rewrite.
 */
#include "shelf/KivDropShakeLog.h"

#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>

namespace quavelin {

namespace {

// Each write reads and rewrites the whole file; one lock keeps writers
// from different threads from losing each other's lines.
QMutex& writeLock()
{
    static QMutex m;
    return m;
}

QString readExisting(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Stateless decoding also reports a character cut off at the end of the file as an error.
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    // A file that is not valid UTF-8 starts over.
    return decode.hasError() ? QString() : text;
}

QString trimmedNewlines(QString s)
{
    auto isBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85); };
    while (!s.isEmpty() && isBreak(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && isBreak(s.back()))
        s.chop(1);
    return s;
}

} // namespace

QString KivDropShakeLog::path() { return Paths::logs() + QLatin1Char('/') + QLatin1String(fileName); }

void KivDropShakeLog::write(const QString& message)
{
    const QString line = QDateTime::currentDateTime().toString(QLatin1String(stampFormat)) + QStringLiteral("  ") + message;

    QMutexLocker lock(&writeLock());
    QDir().mkpath(Paths::logs());
    const QString file = path();
    // The file ends with a newline, so a plain split would add an empty last line each time.
    QStringList lines = readExisting(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines << trimmedNewlines(line);
    // With 401 lines, one is skipped from the front.
    if (lines.size() > keepLines)
        lines = lines.mid(lines.size() - keepLines);

    // QSaveFile replaces the log only on commit, so a failed write leaves the old lines in place.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    out.commit();
}

} // namespace quavelin
