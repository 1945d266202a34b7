#pragma once

#include <QString>

namespace quavelin::SystemLog {

// One line to the system log (syslog, which the journal collects). Safe
// from any thread; dropped quietly when no log daemon listens.
void write(const QString& line);

} // namespace quavelin::SystemLog
