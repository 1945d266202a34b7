/*
 * Feeds drawn pointer paths with made-up times to the shake and circle detectors and checks
 * whether the gesture counts as complete. zigzag() and swapped() build the paths, and shake() and
 * circle() pass them to a fresh detector, one record() call per sample in order of time. Both
 * return the answer to the last sample. Levels 0, 1 and 2 are Normal, High and Ludicrous, and the
 * higher ones accept smaller movements.
 */
#include "shelf/KivDropShakeDetector.h"

#include <QList>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

// A position in points and a time in seconds, counted from the start of the path.
struct Sample {
    QPointF p;
    double t;
};

// Legs of the given length along x, drawn in steps of `step` points,
// `dt` seconds apart, starting at x = 500.
QList<Sample> zigzag(int legs, double length, double step, double dt, double y = 400)
{
    QList<Sample> path;
    double x = 500, t = 0;
    path << Sample{{x, y}, t};
    for (int leg = 0; leg < legs; ++leg) {
        const double dir = leg % 2 == 0 ? 1 : -1;
        // The small margin keeps rounding in the summed steps from adding one more step to a leg.
        // A leg of 60 in steps of 10 gives exactly 6 samples.
        for (double done = 0; done < length - 1e-9; done += step) {
            x += dir * step;
            t += dt;
            path << Sample{{x, y}, t};
        }
    }
    return path;
}

QList<Sample> swapped(QList<Sample> path)
{
    for (Sample& s : path)
        s.p = QPointF(s.p.y(), s.p.x());
    return path;
}

// out receives the detector as it stands after the last sample, for tests that look at its
// counters. An empty path returns false.
bool shake(const QList<Sample>& path, qint64 level, KivDropShakeDetector* out = nullptr)
{
    KivDropShakeDetector d;
    bool complete = false;
    for (const Sample& s : path)
        complete = d.record(s.p, s.t, level);
    if (out)
        *out = d;
    return complete;
}

bool circle(const QList<Sample>& path, qint64 level)
{
    KivDropCircleDetector d;
    bool complete = false;
    for (const Sample& s : path)
        complete = d.record(s.p, s.t, level);
    return complete;
}

} // namespace

TEST(KivDropShakeDetector, countsReversalsWithinOneSecond)
{
    // Six legs of six steps at 0.02 s take 0.72 s and fit into the second, while at 0.04 s they
    // take 1.44 s and don't. Five legs are enough at High but not at Normal, so the case with
    // level 7 shows that an unknown level isn't treated as High.
    const struct {
        const char* what;
        QList<Sample> path;
        qint64 level;
        bool completes;
    } cases[] = {
        {"six legs of 60 pt in under a second", zigzag(6, 60, 10, 0.02), 0, true},
        {"five legs of 60 pt", zigzag(5, 60, 10, 0.02), 0, false},
        {"eight legs of 16 pt", zigzag(8, 16, 4, 0.02), 0, false},
        {"High: five legs of 30 pt", zigzag(5, 30, 6, 0.02), 1, true},
        {"High: four legs of 30 pt", zigzag(4, 30, 6, 0.02), 1, false},
        {"Ludicrous: three legs of 8 pt", zigzag(3, 8, 2, 0.02), 2, true},
        {"an unknown level is Normal", zigzag(5, 60, 10, 0.02), 7, false},
        {"six legs spread over 1.5 s", zigzag(6, 60, 10, 0.04), 0, false},
        {"a straight drag", zigzag(1, 900, 10, 0.01), 2, false},
        {"up and down only", swapped(zigzag(8, 60, 10, 0.02)), 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shake(c.path, c.level), c.completes) << c.what;

    // The up-down detector is the same record fed with x and y swapped.
    const QList<Sample> vertical = swapped(zigzag(6, 60, 10, 0.02));
    // Swapping twice gives back the sideways path. The detector counts turns along x alone, so
    // up-down movement has to be fed to it with the axes exchanged.
    EXPECT_TRUE(shake(swapped(vertical), 0));
}

TEST(KivDropShakeDetector, aPauseStartsTheCountOver)
{
    QList<Sample> path = zigzag(3, 60, 10, 0.02);
    QList<Sample> rest = zigzag(4, 60, 10, 0.02);
    // Continue from where the first part stopped, 0.25 s later.
    const double t0 = path.last().t + 0.25;
    // Shifts the second part by 560 - 500 = 60, so the join is a gap in time without a jump in
    // position. The loop starts at 1 because the first sample would repeat the point where the
    // first part stopped.
    const double dx = path.last().p.x() - rest.first().p.x();
    for (qsizetype i = 1; i < rest.size(); ++i)
        path << Sample{{rest[i].p.x() + dx, rest[i].p.y()}, rest[i].t + t0};
    KivDropShakeDetector d;
    EXPECT_FALSE(shake(path, 0, &d)) << "seven legs, but a pause in the middle";
    // Six legs have five reversals, so a peak below 5 shows that the turns before and after the
    // pause weren't added together.
    EXPECT_LT(d.peakTurns, 5);
    // The same path with no pause completes.
    EXPECT_TRUE(shake(zigzag(7, 60, 10, 0.02), 0));
}

TEST(KivDropCircleDetector, completesOnCirclingAndStaysComplete)
{
    QList<Sample> loop;
    // 72 steps of 0.012 s make the three turns last 0.864 s.
    for (int i = 0; i <= 72; ++i) {
        const double a = i * 2 * M_PI / 24; // three turns, 24 samples each
        loop << Sample{{600 + 60 * std::cos(a), 400 + 60 * std::sin(a)}, i * 0.012};
    }
    EXPECT_TRUE(circle(loop, 0));
    EXPECT_FALSE(circle(zigzag(1, 900, 10, 0.01), 0));
    // The same three turns with a radius of 6, only 12 pt across, which is too small for Normal
    // but enough for Ludicrous.
    QList<Sample> small;
    for (int i = 0; i <= 72; ++i) {
        const double a = i * 2 * M_PI / 24;
        small << Sample{{600 + 6 * std::cos(a), 400 + 6 * std::sin(a)}, i * 0.012};
    }
    EXPECT_FALSE(circle(small, 0)) << "legs under 20 pt do not count at Normal";
    EXPECT_TRUE(circle(small, 2));

    // Uses the detector directly, because circle() discards it and the test needs one more sample
    // after completion.
    KivDropCircleDetector d;
    for (const Sample& s : loop)
        d.record(s.p, s.t, 0);
    ASSERT_TRUE(d.complete);
    // This sample comes more than four seconds after the loop and lies at its centre, so only a
    // remembered result can still make it true.
    EXPECT_TRUE(d.record(QPointF(600, 400), 5.0, 0)) << "complete until reset";
}
