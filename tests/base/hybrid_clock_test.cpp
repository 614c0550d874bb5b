// The sync's clock follows the wall clock, never runs backwards and is not
// dragged far into the future by another computer's wrong clock.
#include "base/hybrid_clock.h"

#include <gtest/gtest.h>

using namespace HybridClock;

TEST(HybridClockTest, FollowsTheWallClockAndNeverGoesBack)
{
    const qint64 wall = 1'700'000'000'000;
    qint64 t = next(0, wall);
    EXPECT_EQ(toMs(t), wall);
    const qint64 u = next(t, wall); // the same millisecond: the counter
    EXPECT_GT(u, t);
    EXPECT_EQ(toMs(u), wall);
    EXPECT_GT(next(u, wall - 5000), u); // the wall clock went back: still forward
    EXPECT_EQ(toMs(next(u, wall + 10)), wall + 10);
}

TEST(HybridClockTest, ReceivedTimesMoveItForwardUpToTheBound)
{
    const qint64 wall = 1'700'000'000'000;
    const qint64 last = fromMs(wall);
    EXPECT_EQ(receive(last, fromMs(wall - 100), wall), last);
    EXPECT_EQ(receive(last, fromMs(wall + 1000) + 3, wall), fromMs(wall + 1000) + 3);
    // A computer a year ahead: not followed beyond the bound.
    EXPECT_EQ(receive(last, fromMs(wall + 365LL * 86400000), wall), fromMs(wall + MaxAheadMs));
}
