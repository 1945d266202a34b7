#pragma once

#include "platform/WindowServer.h"

namespace quavelin {

class FakeWindowServer final : public WindowServer {
    Q_OBJECT
public:
    bool isAvailable() const override { return available; }
    QList<WindowInfo> windows() override { return list; }
    std::optional<quint64> activeWindow() override { return active; }

    void changed() { emit windowsChanged(); }

    bool available = true;
    QList<WindowInfo> list;
    std::optional<quint64> active;
};

} // namespace quavelin
