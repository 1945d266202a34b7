#pragma once

#include <QPointer>
#include <QWidget>

namespace quavelin {

// The Advanced View window.
class StorageMapWindowController {
public:
    static void show();
    static QWidget* window();
};

} // namespace quavelin
