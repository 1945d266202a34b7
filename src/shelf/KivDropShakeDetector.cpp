/*
 * Recognises a shake or a circling motion from a stream of pointer samples with times. Both
 * detectors look up the same thresholds by level, add up the distance travelled in one direction
 * and count a turn when the direction flips after a long enough leg. They differ in how turns
 * expire: the shake detector zeroes its count, the circle detector drops old turn times one by
 * one.
 */
#include "shelf/KivDropShakeDetector.h"

#include <algorithm>
#include <cmath>

namespace quavelin {

KivDropShakeSensitivity KivDropShakeSensitivity::forLevel(qint64 level)
{
    // The count must go above the first number, so level 1 needs four turns of 12 or more, level 2
    // two and the rest five.
    if (level == 1)
        return {3, 12};
    if (level == 2)
        return {1, 5};
    return {4, 20};
}

bool KivDropShakeDetector::record(QPointF p, double t, qint64 level)
{
    const KivDropShakeSensitivity s = KivDropShakeSensitivity::forLevel(level);
    // The first three samples only set the start, the last position and the direction; counting
    // begins with the fourth.
    if (!initialPosition) {
        initialPosition = p;
        initialTime = t;
        return complete;
    }
    if (!lastPosition) {
        lastPosition = p;
        return complete;
    }
    if (!movingLeft) {
        movingLeft = initialPosition->x() > p.x();
        return complete;
    }
    const bool left = lastPosition->x() > p.x();
    const bool oldLeft = *movingLeft;
    movingLeft = left;
    // The counting window restarts every second, whatever the progress.
    if (initialTime && t - *initialTime > 1.0) {
        turnDistance = 0;
        turns = 0;
        initialTime = t;
    }
    // A pause starts the count over, unless the shake is already complete.
    if (lastUpdate && !complete && t - *lastUpdate > 0.2) {
        turnDistance = 0;
        turns = 0;
    }
    lastUpdate = t;
    if (left != oldLeft) {
        if (turnDistance >= s.leg)
            ++turns;
        turnDistance = 0;
    } else {
        turnDistance += std::fabs(lastPosition->x() - p.x());
    }
    // Worked out anew for each sample, so the one-second restart above also takes completion back.
    complete = turns > s.turns;
    peakTurns = std::max(peakTurns, turns);
    lastPosition = p;
    return complete;
}

bool KivDropCircleDetector::Axis::step(double v, double leg)
{
    if (!last) {
        last = v;
        return false;
    }
    const double d = v - *last;
    last = v;
    if (std::fabs(d) < 0.5)
        return false;
    const bool inc = d > 0;
    if (increasing && *increasing != inc) {
        const bool turn = distance >= leg;
        // The reversing step is already the start of the next leg, so its length is kept.
        distance = std::fabs(d);
        increasing = inc;
        return turn;
    }
    distance += std::fabs(d);
    increasing = inc;
    return false;
}

bool KivDropCircleDetector::record(QPointF p, double t, qint64 level)
{
    const KivDropShakeSensitivity s = KivDropShakeSensitivity::forLevel(level);
    if (lastUpdate && !complete && t - *lastUpdate > 0.2)
        turnTimes.clear();
    lastUpdate = t;
    if (x.step(p.x(), s.leg))
        turnTimes << t;
    if (y.step(p.y(), s.leg))
        turnTimes << t;
    turnTimes.removeIf([t](double when) { return t - when > 1.0; });
    // Once reached, completion stays, even after the turn times have expired.
    complete = complete || turnTimes.size() > s.turns;
    peakTurns = std::max(peakTurns, int(turnTimes.size()));
    return complete;
}

} // namespace quavelin
