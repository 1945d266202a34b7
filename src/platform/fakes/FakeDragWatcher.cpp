/*
 * Simulates pointer drags by updating the public pointer state first and then emitting signals,
 * which happens only while watching. play() moves the clock before each sample with a positive dt
 * and leaves the button down until release().
 */
#include "platform/fakes/FakeDragWatcher.h"

namespace quavelin {

void FakeDragWatcher::drag(QPointF location)
{
    pointer = location;
    leftDown = true;
    if (m_watching)
        emit leftMouseDragged(location, std::nullopt);
}

void FakeDragWatcher::play(const QList<Sample>& path, const std::function<void(double)>& advance)
{
    leftDown = true;
    for (const Sample& s : path) {
        if (s.dt > 0)
            advance(s.dt);
        drag(s.location);
    }
}

void FakeDragWatcher::release()
{
    leftDown = false;
    if (m_watching)
        emit leftMouseUp();
}

} // namespace quavelin
