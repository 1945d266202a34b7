#pragma once

#include <QString>

#include <optional>
#include <source_location>

namespace quavelin {

// The twelve kinds of result toast, each behind its own switch.
enum class KivToastKind { shelves, sendToMac, storage, drives, tinkrels, preventSleep, selectionToolbar, windows, brightness, archive, volume, app };

// The kind a toast gets from the source file that shows it.
KivToastKind toastKindForFile(const char* file);
inline KivToastKind toastKindHere(std::source_location where = std::source_location::current())
{
    return toastKindForFile(where.file_name());
}

} // namespace quavelin
