#pragma once

#include <QString>

#include <expected>

namespace quavelin {

// One imported selection-toolbar action.
struct KivSelectExtension {
    QString identifier;
    QString title;
    QString source; // the file it was read from
    bool operator==(const KivSelectExtension&) const = default;
};

// Why a file could not be read as an action; the description is for the user.
struct KivSelectExtensionError {
    QString description;
};

} // namespace quavelin
