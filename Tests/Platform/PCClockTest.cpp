/*
 * Checks frame lengths and elapsed times against worked figures by feeding the clock chosen
 * wall-clock readings. The fixture holds the global stopwatch at a set reading; TickAfter moves
 * that reading on and ticks g_PCClock, whose fields the test then compares. Clock and stopwatch
 * are globals, so SetUp has to rebuild both before a test. Where the stopwatch runs for real,
 * bounds are checked instead of exact times.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PCClock.h"
#include "PCClockHooks.h"
#include "base/Clock.h"

namespace
{
// Drives the global stopwatch by hand: stopped, with the ticks of a given
// number of microseconds since the reset.
class PCClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_ticksPerMicrosecond = nok::Clock::GetInstance()->m_ull_TicksPerMicrosecond;
        ASSERT_GT(m_ticksPerMicrosecond, 0u);
        // PCClock_Reset keeps m_f_FrameSeconds, so a fresh clock goes in first. The reset also
        // starts the stopwatch, which is why SetReal(0) must come after it.
        g_PCClock = PCClock();
        PCClock_Reset();
        SetReal(0);
    }

    void SetReal(int64_t microseconds)
    {
        m_real = microseconds;
        g_PCStopwatch.m_b_Running = 0;
        g_PCStopwatch.m_ull_StartTick = 0;
        g_PCStopwatch.m_ull_AccumulatedTicks = static_cast<uint64_t>(microseconds) * m_ticksPerMicrosecond;
    }

    // Moves real time on and ticks once.
    void TickAfter(int64_t microseconds)
    {
        // Gaps add up from m_real, which PCClock_Reset does not touch: after a reset in mid-test,
        // call SetReal before the next tick.
        SetReal(m_real + microseconds);
        PCClock_Tick();
    }

    uint64_t m_ticksPerMicrosecond = 0;
    int64_t m_real = 0;
};
} // namespace

TEST_F(PCClockTest, MeasuredFramesRoundCarryAndCap)
{
    struct Case
    {
        const char* name;
        float timeScale;
        std::vector<int64_t> gaps;
        std::vector<int64_t> frames;
        int64_t remainder;
        float lastSeconds;
    };
    // In the first case each gap rounds to 0 and is lifted to the 1000 minimum without charging
    // the remainder, which runs 400, 800, 1200 less 1000, then 600.
    const Case cases[] = {
        {"0.4 ms apart", 1.0f, {400, 400, 400, 400}, {1000, 1000, 1000, 1000}, 600, 0.001f},
        {"1.4 ms apart", 1.0f, {1400, 1400, 1400}, {1000, 1000, 2000}, 200, 0.002f},
        {"1.6 ms apart", 1.0f, {1600, 1600, 1600}, {2000, 2000, 2000}, -1200, 0.002f},
        {"250 ms stall", 1.0f, {250000}, {100000}, 0, 0.1f},
        {"half speed", 0.5f, {20000, 20000}, {10000, 10000}, 0, 0.01f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test; calling it again keeps one case's remainder and
        // totals out of the next.
        SetUp();
        g_PCClock.m_f_TimeScale = c.timeScale;
        int64_t total = 0;
        for (size_t i = 0; i < c.gaps.size(); ++i)
        {
            TickAfter(c.gaps[i]);
            EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, c.frames[i]) << "frame " << i;
            total += c.frames[i];
        }
        EXPECT_EQ(g_PCClock.m_ll_Remainder, c.remainder);
        EXPECT_FLOAT_EQ(g_PCClock.m_f_FrameSeconds, c.lastSeconds);
        EXPECT_EQ(g_PCClock.m_ll_TotalMicroseconds, total);
        EXPECT_FLOAT_EQ(g_PCClock.m_f_TotalSeconds, static_cast<float>(total) * 0.000001f);
    }
}

TEST_F(PCClockTest, StallIsLostAndUnscaledSecondsCapped)
{
    // The cap of 100000 applies before the time scale, so at double speed a frame can reach
    // 200000. The 150 ms cut off does not come back in the next frame.
    g_PCClock.m_f_TimeScale = 2.0f;
    TickAfter(250000);
    EXPECT_FLOAT_EQ(g_PCClock.m_f_UnscaledFrameSeconds, 0.1f);
    EXPECT_FLOAT_EQ(g_PCClock.m_f_FrameSeconds, 0.2f);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 200000);
    TickAfter(10000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 20000);
}

TEST_F(PCClockTest, RepeatFlagReusesTheLastFrameOnce)
{
    g_PCClock.m_f_TimeScale = 0.5f;
    TickAfter(20000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 10000);
    // The repeated frame is the last scaled one and is not halved again. The tick still takes in
    // the new reading, so the 4 ms gap that follows gives 2000 with no trace of the 90 ms.
    g_PCClock.m_i_RepeatFrame = 1;
    TickAfter(90000); // a long load
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 10000);
    EXPECT_FLOAT_EQ(g_PCClock.m_f_FrameSeconds, 0.01f);
    EXPECT_EQ(g_PCClock.m_i_RepeatFrame, 0);
    TickAfter(4000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 2000);
}

TEST_F(PCClockTest, ForcedTimeDrivesTheFrame)
{
    // The frame is the step in forced time: 2.0 - 1.96875 = 0.03125 s, or 31250 microseconds. Both
    // values are exact in binary, so no tolerance is needed.
    g_PCClock.m_f_ForcedTime = 2.0f;
    g_PCClock.m_f_LastForcedTime = 1.96875f;
    TickAfter(70000); // ignored while forced
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 31250);
    EXPECT_EQ(g_PCClock.m_f_LastForcedTime, 2.0f);
    // A forced time that did not move still gives 1 ms.
    TickAfter(5000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 1000);
    // Released: measured again from the last reading.
    g_PCClock.m_f_ForcedTime = 0.0f;
    // Ticks under forced time kept the reading up to date, so the 75 ms they spanned are not
    // counted here.
    TickAfter(3000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 3000);
}

TEST_F(PCClockTest, FixedFrameIgnoresTheWallClockButKeepsSlowMotion)
{
    g_PCClock.m_ll_FixedFrameMicroseconds = 16667;
    for (const int64_t gap : {2000, 90000, 400000})
    {
        TickAfter(gap);
        EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 16667) << "after " << gap;
    }
    EXPECT_EQ(g_PCClock.m_ll_FrameClockMicroseconds, 3 * 16667);
    EXPECT_EQ(g_PCClock.m_ll_Remainder, 0) << "a fixed frame owes nothing to the wall clock";
    g_PCClock.m_f_TimeScale = 0.5f;
    TickAfter(1000);
    // Half of 16667 is 8333.5; the fraction is dropped, and a fixed step is not rounded to whole
    // milliseconds.
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 8333);
    // A step longer than the longest frame is held to it.
    g_PCClock.m_f_TimeScale = 1.0f;
    g_PCClock.m_ll_FixedFrameMicroseconds = 250000;
    TickAfter(1000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 100000);
}

// A stepped run's real time is its steps, however long the machine took
// over them, forced or scaled frames alike; the reset starts it again.
TEST_F(PCClockTest, FixedFrameStepsTheRealClockToo)
{
    TickAfter(250000);
    EXPECT_FLOAT_EQ(PCClock_GetRealSeconds(), 0.25f) << "unstepped, the stopwatch";
    g_PCClock.m_ll_FixedFrameMicroseconds = 20000;
    g_PCClock.m_f_TimeScale = 0.5f;
    for (const int64_t gap : {1000, 700000, 3000})
        TickAfter(gap);
    g_PCClock.m_f_ForcedTime = 2.0f;
    g_PCClock.m_f_LastForcedTime = 1.5f;
    TickAfter(1000);
    // Four ticks of 20000 make 0.08 s. Time scale and forced time do not change the count, and the
    // 250 ms ticked before the step was set are not in it.
    EXPECT_FLOAT_EQ(PCClock_GetRealSeconds(), 0.08f);
    SetReal(m_real + 5000000); // no tick: no time
    EXPECT_FLOAT_EQ(PCClock_GetRealSeconds(), 0.08f);
    PCClock_Reset();
    EXPECT_EQ(PCClock_GetRealSeconds(), 0.0f);
    g_PCClock.m_ll_FixedFrameMicroseconds = 0;
    SetReal(30000);
    EXPECT_FLOAT_EQ(PCClock_GetRealSeconds(), 0.03f);
}

// While a movie plays it shows on the wall clock: a stepped run's frames
// then take the time they measure, its real clock too, and the step comes
// back after the movie.
TEST_F(PCClockTest, AMovieSetsTheStepAsideForTheMeasuredTime)
{
    g_PCClock.m_ll_FixedFrameMicroseconds = 16667;
    PCClock_SetMeasuredFrames(true);
    TickAfter(30000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 30000);
    TickAfter(50000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 50000);
    EXPECT_FLOAT_EQ(PCClock_GetRealSeconds(), 0.08f);
    PCClock_SetMeasuredFrames(false);
    TickAfter(50000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 16667);
    // 30000 + 50000 measured, then one step of 16667.
    EXPECT_EQ(g_PCClock.m_ll_FrameClockMicroseconds, 96667);
}

// A movie's frames, which cost next to nothing, wait out the shortest frame:
// ticked back to back they never run the clock ahead of the wall clock.
TEST_F(PCClockTest, AMoviesFramesKeepToTheWallClock)
{
    g_PCStopwatch.Restart();
    g_PCClock.m_ll_CurrentReading = 0;
    PCClock_SetMeasuredFrames(true);
    const int64_t before = g_PCClock.m_ll_FrameClockMicroseconds;
    for (int i = 0; i < 50; ++i)
        PCClock_Tick();
    PCClock_SetMeasuredFrames(false);
    const int64_t wall = static_cast<int64_t>(g_PCStopwatch.GetTicks() / m_ticksPerMicrosecond);
    // Without the wait, fifty frames at the 1 ms minimum would push the clock 50000 on in almost
    // no time. With it, the stopwatch itself must show at least those 50 ms.
    EXPECT_LE(g_PCClock.m_ll_FrameClockMicroseconds - before, wall + 1000);
    EXPECT_GE(wall, 50000);
}

TEST_F(PCClockTest, DisplayTimingModeFixesTheStep)
{
    uint32_t displayFlags = PCClock::DisplayTimingMode;
    g_PCClock.m_pul_DisplayFlags = &displayFlags;
    g_PCClock.m_f_TimeScale = 0.5f;
    TickAfter(40000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 1000);
    EXPECT_FLOAT_EQ(g_PCClock.m_f_FrameSeconds, 0.001f);
    displayFlags = 0;
    TickAfter(40000);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 20000);
    EXPECT_EQ(g_PCClock.m_ll_TotalMicroseconds, 21000);
    // The global clock outlives the local displayFlags, so the pointer must not stay behind.
    g_PCClock.m_pul_DisplayFlags = nullptr;
}

TEST_F(PCClockTest, GameTimeStandsStillInNestedPauses)
{
    PCClock_ResetGameTime();
    for (int i = 0; i < 25; ++i)
        TickAfter(100000); // 2.5 s
    EXPECT_EQ(PCClock_GetGameSeconds(), 2);

    EXPECT_EQ(PCClock_PauseGameTime(), 1);
    EXPECT_EQ(PCClock_PauseGameTime(), 2);
    for (int i = 0; i < 30; ++i)
        TickAfter(100000);
    EXPECT_EQ(PCClock_GetGameSeconds(), 2);
    EXPECT_EQ(PCClock_ResumeGameTime(), 1);
    EXPECT_EQ(PCClock_GetGameSeconds(), 2);
    EXPECT_EQ(PCClock_ResumeGameTime(), 0);
    EXPECT_EQ(g_PCClock.m_ll_PauseStart, -1);
    EXPECT_EQ(PCClock_GetGameSeconds(), 2);
    // The half second from before the pause still counts: 2.5 + 0.6 = 3.1 reads as 3. Had the
    // pause dropped it, 2.6 would read as 2.
    for (int i = 0; i < 6; ++i)
        TickAfter(100000);
    EXPECT_EQ(PCClock_GetGameSeconds(), 3);
    EXPECT_EQ(PCClock_ResumeGameTime(), 0); // not paused: nothing moves
    EXPECT_EQ(PCClock_GetGameSeconds(), 3);

    // Setting or resetting ends a pause of any depth.
    PCClock_PauseGameTime();
    PCClock_PauseGameTime();
    PCClock_SetGameSeconds(100);
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 0);
    TickAfter(100000);
    EXPECT_EQ(PCClock_GetGameSeconds(), 100);
    PCClock_PauseGameTime();
    PCClock_ResetGameTime();
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 0);
    EXPECT_EQ(PCClock_GetGameSeconds(), 0);

    // A base ahead of the offset never gives negative seconds.
    g_PCClock.m_ll_GameTimeBase = g_PCClock.m_ll_TotalMicroseconds + 5000000;
    EXPECT_EQ(PCClock_GetGameSeconds(), 0);
}

TEST_F(PCClockTest, ResetZeroesTimesButKeepsFrameSeconds)
{
    TickAfter(20000);
    PCClock_SetGameSeconds(5);
    SetReal(123456);
    EXPECT_NEAR(PCClock_GetRealSeconds(), 0.123456f, 1e-6f);
    PCClock_Reset();
    EXPECT_EQ(g_PCClock.m_ll_TotalMicroseconds, 0);
    EXPECT_EQ(g_PCClock.m_ll_FrameMicroseconds, 0);
    EXPECT_EQ(g_PCClock.m_ll_GameTimeOffset, 0);
    EXPECT_EQ(g_PCClock.m_ll_CurrentReading, 0);
    EXPECT_FLOAT_EQ(g_PCClock.m_f_FrameSeconds, 0.02f);
    EXPECT_EQ(g_PCStopwatch.m_b_Running, 1);
    EXPECT_EQ(g_PCStopwatch.m_ull_AccumulatedTicks, 0u);
}

TEST(PCStopwatch, AccumulatesAcrossStarts)
{
    PCStopwatch watch;
    EXPECT_EQ(watch.GetTicks(), 0u);
    watch.m_ull_AccumulatedTicks = 500;
    watch.Start();
    // A running watch reports the stored ticks plus those since Start, so the 500 put in by hand
    // is the least it can show.
    const uint64_t running = watch.GetTicks();
    EXPECT_GE(running, 500u);
    EXPECT_GE(watch.GetTicks(), running);
    watch.Restart();
    EXPECT_LT(watch.GetTicks(), running + nok::Clock::GetInstance()->m_ull_TicksPerSecond);
    EXPECT_EQ(watch.m_ull_AccumulatedTicks, 0u);
}
