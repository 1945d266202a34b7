#pragma once

#include "platform/DragWatcher.h"

#include <QList>

#include <functional>

namespace quavelin {

// A drag watcher whose pointer, buttons and drag-and-drop state a test sets,
// and which replays recorded pointer paths.
class FakeDragWatcher final : public DragWatcher {
    Q_OBJECT
public:
    struct Sample {
        QPointF location;
        double dt = 0; // seconds after the previous sample
    };

    bool isAvailable() const override { return true; }
    void setWatching(bool on) override { m_watching = on; }
    bool isWatching() const override { return m_watching; }
    QPointF pointerLocation() override { return pointer; }
    bool isLeftButtonDown() override { return leftDown; }
    bool isAnyButtonDown() override { return leftDown || otherButtonDown; }
    quint64 dragChangeCount() override { return changeCount; }
    QSet<int> windowLayers() override { return layers; }

    // One sample now, at the pointer's new place (only while watching, as the real one).
    void drag(QPointF location);
    // Presses the left button and plays the path on the given queue's clock:
    // each sample after its dt, the clock moved by `advance`.
    void play(const QList<Sample>& path, const std::function<void(double)>& advance);
    // Releases the left button and reports it.
    void release();
    // A drag source takes the drag-and-drop selection.
    void startDrag() { ++changeCount; }

    QPointF pointer;
    bool leftDown = false;
    bool otherButtonDown = false;
    quint64 changeCount = 0;
    QSet<int> layers;

private:
    bool m_watching = false;
};

} // namespace quavelin
