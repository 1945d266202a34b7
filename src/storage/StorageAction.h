#pragma once

#include <QString>

namespace quavelin {

// The actions the storage action bar offers, each confirmed by a dialog.
enum class StorageAction { cleaner, uninstall, leftovers, emptyTrash, apps };

// A removal in progress, or just finished.
struct RemovalProgress {
    QString title;
    int total = 0;
    int done = 0;
    bool finished = false;
    bool operator==(const RemovalProgress&) const = default;
};

} // namespace quavelin
