#pragma once

#include <QDateTime>

namespace quavelin::ProcessInfo {

// When this process started, from the kernel's record of it.
QDateTime startTime();

} // namespace quavelin::ProcessInfo
