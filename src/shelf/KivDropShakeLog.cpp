#include "shelf/KivDropShakeLog.h"

#include "platform/LogFile.h"

#include <QDateTime>

namespace quavelin {

namespace {
LogFile shakeLog() { return LogFile(QString::fromLatin1(KivDropShakeLog::fileName), LogFile::Stamp::none, KivDropShakeLog::keepLines); }
} // namespace

void KivDropShakeLog::write(const QString& text)
{
    shakeLog().append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") + text);
}

QString KivDropShakeLog::path() { return shakeLog().path(); }

} // namespace quavelin
