/*
 * Sends lines to syslog, opening it once on the first write; the fixed "%s" keeps percent signs
 * literal.
 */
#include "platform/SystemLog.h"

#include <mutex>

#include <syslog.h>

namespace quavelin::SystemLog {

void write(const QString& line)
{
    static std::once_flag opened;
    std::call_once(opened, [] { ::openlog("quavelin", LOG_PID, LOG_USER); });
    ::syslog(LOG_INFO, "%s", line.toUtf8().constData());
}

} // namespace quavelin::SystemLog
