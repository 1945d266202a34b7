/*
 * Keeps a status item as plain fields that a test sets and reads; create() and remove() switch its
 * presence, and click() emits the signal directly, present or not.
 */
#pragma once

#include "platform/StatusItemHost.h"

namespace quavelin {

class FakeStatusItemHost final : public StatusItemHost {
    Q_OBJECT
public:
    bool isTrayAvailable() const override { return trayAvailable; }
    bool exists() const override { return present; }
    void create(const QIcon&, const QString& tip) override
    {
        // A second create() keeps the first tool tip and leaves createCount alone.
        if (present)
            return;
        present = true;
        toolTip = tip;
        ++createCount;
    }
    void remove() override { present = false; }
    std::optional<QRectF> buttonScreenFrame() const override { return present ? frame : std::nullopt; }

    void click(bool right = false) { emit clicked(right); }

    bool trayAvailable = true;
    bool present = false;
    int createCount = 0;
    QString toolTip;
    std::optional<QRectF> frame;
};

} // namespace quavelin
