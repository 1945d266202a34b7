#pragma once

#include <QList>
#include <QPointF>

#include <optional>

namespace quavelin {

// The shake thresholds of a sensitivity level: reversals must exceed
// `turns`, and a leg counts only from `leg` points on.
struct KivDropShakeSensitivity {
    int turns = 4;
    double leg = 20;
    // 1 High, 2 Ludicrous, anything else Normal.
    static KivDropShakeSensitivity forLevel(qint64 level);
};

// Counts direction reversals along x within a one-second window. The
// up-down detector is the same record fed with x and y swapped.
struct KivDropShakeDetector {
    std::optional<QPointF> initialPosition;
    std::optional<double> initialTime;
    std::optional<QPointF> lastPosition;
    std::optional<bool> movingLeft;
    std::optional<double> lastUpdate;
    double turnDistance = 0;
    int turns = 0;
    bool complete = false;
    int peakTurns = 0;

    bool record(QPointF p, double t, qint64 level);
};

// Counts reversals on either axis within the last second: circling.
struct KivDropCircleDetector {
    struct Axis {
        std::optional<double> last;
        std::optional<bool> increasing;
        double distance = 0;
        // True when this step finished a leg long enough to count.
        bool step(double v, double leg);
    };
    Axis x;
    Axis y;
    QList<double> turnTimes;
    std::optional<double> lastUpdate;
    bool complete = false;
    int peakTurns = 0;

    bool record(QPointF p, double t, qint64 level);
};

} // namespace quavelin
