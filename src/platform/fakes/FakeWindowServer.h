/*
 * Serves windows from fields the test fills. activate() records each request and updates active at
 * once, but emits nothing: a test calls changed() when listeners should hear of it.
 */
#pragma once

#include "platform/WindowServer.h"

namespace quavelin {

class FakeWindowServer final : public WindowServer {
    Q_OBJECT
public:
    bool isAvailable() const override { return available; }
    QList<WindowInfo> windows() override { return list; }
    std::optional<quint64> activeWindow() override { return active; }
    bool activate(quint64 window) override
    {
        activated << window;
        active = window;
        return true;
    }

    void changed() { emit windowsChanged(); }

    bool available = true;
    QList<WindowInfo> list;
    std::optional<quint64> active;
    QList<quint64> activated;
};

} // namespace quavelin
