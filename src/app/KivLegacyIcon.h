#pragma once

#include <QImage>

namespace quavelin {

// The application icon, drawn on a padded canvas with a soft shadow so that
// it sits like the desktop's other icons.
struct KivLegacyIcon {
    static constexpr int canvas = 1024;

    static void applyIfNeeded();
    // The padded picture of a source icon on a side x side canvas: the
    // 1024 point layout (824 point icon 100 from the left, raised 6, black
    // shadow at 30 % offset 10 down with blur 20) scaled to the side.
    static QImage padded(const QImage& source, int side = canvas);
    // The bundled icon, rendered at the given side.
    static QImage appIcon(int side);
};

} // namespace quavelin
