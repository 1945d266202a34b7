#pragma once

#include <QImage>

namespace quavelin {

// The application icon, drawn on a padded canvas with a soft shadow so that
// it sits like the desktop's other icons.
struct KivLegacyIcon {
    static void applyIfNeeded();
    // The 1024 x 1024 padded picture of a source icon.
    static QImage padded(const QImage& source);
    static QImage appIcon();
};

} // namespace quavelin
