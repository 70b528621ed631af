#include "PCClock.h"
#include "PCClockHooks.h"

#include "base/Clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

PCClock g_PCClock;
PCStopwatch g_PCStopwatch;

namespace
{
bool s_b_MeasuredFrames = false;
void (*s_pfnv_Ticked)() = nullptr;

uint64_t TicksPerMicrosecond()
{
    nok::Clock* clock = nok::Clock::ms_pInstance ? nok::Clock::ms_pInstance : nok::Clock::GetInstance();
    // A clock slower than 1 MHz (or gone at exit) would divide by 0.
    return clock && clock->m_ull_TicksPerMicrosecond ? clock->m_ull_TicksPerMicrosecond : 1;
}

// Ends any pause of the script clock, whatever its depth.
void EndPause()
{
    if (g_PCClock.m_i_PauseNesting > 0)
    {
        g_PCClock.m_i_PauseNesting = 1;
        PCClock_ResumeGameTime();
    }
}
} // namespace

void PCStopwatch::Start()
{
    m_ull_StartTick = nok::ReadTimeStampCounter();
    m_b_Running = 1;
}

void PCStopwatch::Restart()
{
    m_ull_AccumulatedTicks = 0;
    m_b_Running = 0;
    Start();
}

uint64_t PCStopwatch::GetTicks() const
{
    uint64_t ticks = m_ull_AccumulatedTicks;
    if (m_b_Running)
        ticks += nok::ReadTimeStampCounter() - m_ull_StartTick;
    return ticks;
}

void PCClock_SetMeasuredFrames(bool measured)
{
    s_b_MeasuredFrames = measured;
}

void PCClock_SetTickObserver(void (*ticked)())
{
    s_pfnv_Ticked = ticked;
}

void PCClock_Reset()
{
    g_PCStopwatch.Restart();
    PCClock& c = g_PCClock;
    c.m_ll_CurrentReading = 0;
    c.m_ll_PreviousReading = 0;
    c.m_ll_FrameMicroseconds = 0;
    c.m_ll_LastUnscaledMicroseconds = 0;
    c.m_ll_TotalMicroseconds = 0;
    c.m_f_TotalSeconds = 0.0f;
    c.m_ll_GameTimeOffset = 0;
    c.m_ll_GameTimeBase = 0;
    c.m_ll_Remainder = 0;
    c.m_ll_SteppedRealMicroseconds = 0;
}

void PCClock_Tick()
{
    PCClock& c = g_PCClock;
    c.m_ll_PreviousReading = c.m_ll_CurrentReading;
    c.m_ll_CurrentReading = static_cast<int64_t>(g_PCStopwatch.GetTicks() / TicksPerMicrosecond());
    // A movie's frames cost next to nothing while it waits for its next
    // picture; counted at the shortest frame each they would run the clock
    // far ahead of the movie, which plays on the wall clock.
    if (s_b_MeasuredFrames && c.m_ll_CurrentReading - c.m_ll_PreviousReading < PCClock::ShortestFrame)
    {
        std::this_thread::sleep_for(
            std::chrono::microseconds(PCClock::ShortestFrame - (c.m_ll_CurrentReading - c.m_ll_PreviousReading)));
        c.m_ll_CurrentReading = static_cast<int64_t>(g_PCStopwatch.GetTicks() / TicksPerMicrosecond());
    }
    const bool stepped = c.m_ll_FixedFrameMicroseconds > 0 && !s_b_MeasuredFrames;
    if (stepped)
        c.m_ll_SteppedRealMicroseconds += std::min<int64_t>(c.m_ll_FixedFrameMicroseconds, PCClock::LongestFrame);
    else if (c.m_ll_FixedFrameMicroseconds > 0)
        c.m_ll_SteppedRealMicroseconds += c.m_ll_CurrentReading - c.m_ll_PreviousReading;

    int64_t dt;
    if (c.m_f_ForcedTime > 0.0f)
    {
        dt = static_cast<int64_t>((c.m_f_ForcedTime - c.m_f_LastForcedTime) * 1000000.0f);
        c.m_f_LastForcedTime = c.m_f_ForcedTime;
    }
    else if (c.m_i_RepeatFrame)
    {
        // The last frame's time before the time scale, so that a scaled frame repeats as itself.
        dt = c.m_ll_LastUnscaledMicroseconds;
        c.m_i_RepeatFrame = 0;
    }
    else if (stepped)
        dt = std::min<int64_t>(c.m_ll_FixedFrameMicroseconds, PCClock::LongestFrame);
    else
    {
        const int64_t elapsed = c.m_ll_CurrentReading - c.m_ll_PreviousReading;
        dt = (elapsed + PCClock::HalfQuantum) / PCClock::Quantum * PCClock::Quantum;
        // Time lost by rounding down is paid back once it makes a whole quantum;
        // time gained by rounding up stays owed.
        c.m_ll_Remainder += elapsed - dt;
        while (c.m_ll_Remainder >= PCClock::Quantum)
        {
            c.m_ll_Remainder -= PCClock::Quantum;
            dt += PCClock::Quantum;
        }
        if (dt >= PCClock::LongestFrame)
            dt = PCClock::LongestFrame;
    }
    if (dt <= PCClock::ShortestFrame)
        dt = PCClock::ShortestFrame;
    c.m_ll_LastUnscaledMicroseconds = dt;
    c.m_ll_FrameClockMicroseconds += dt;

    float unscaled = static_cast<float>(dt) * 0.000001f;
    if (!(unscaled < 0.1f))
        unscaled = 0.1f;
    c.m_f_UnscaledFrameSeconds = unscaled;

    const float factor = c.m_f_ConstantFactor * c.m_f_TimeScale;
    dt = static_cast<int64_t>(static_cast<float>(dt) * factor);
    c.m_f_FrameSeconds = factor * unscaled;

    if (c.m_pul_DisplayFlags && (*c.m_pul_DisplayFlags & PCClock::DisplayTimingMode))
    {
        c.m_f_FrameSeconds = 0.001f;
        dt = PCClock::FixedStep;
    }

    c.m_ll_FrameMicroseconds = dt;
    c.m_ll_TotalMicroseconds += dt;
    c.m_f_TotalSeconds = static_cast<float>(static_cast<double>(c.m_ll_TotalMicroseconds) * 0.000001);
    if (s_pfnv_Ticked)
        s_pfnv_Ticked();
}

float PCClock_GetRealSeconds()
{
    // A stepped run stands for a machine that takes exactly the step a
    // frame: the wall clock, which a busy or idle machine stretches or
    // shrinks, would time the same frames differently from run to run.
    if (g_PCClock.m_ll_FixedFrameMicroseconds > 0)
        return static_cast<float>(static_cast<double>(g_PCClock.m_ll_SteppedRealMicroseconds) * 0.000001);
    const uint64_t microseconds = g_PCStopwatch.GetTicks() / TicksPerMicrosecond();
    return static_cast<float>(static_cast<double>(microseconds) * 0.000001);
}

int32_t PCClock_PauseGameTime()
{
    PCClock& c = g_PCClock;
    if (++c.m_i_PauseNesting == 1)
        c.m_ll_PauseStart = c.m_ll_TotalMicroseconds;
    return c.m_i_PauseNesting;
}

int32_t PCClock_ResumeGameTime()
{
    PCClock& c = g_PCClock;
    if (c.m_i_PauseNesting <= 0)
        return 0;
    if (--c.m_i_PauseNesting == 0)
    {
        c.m_ll_GameTimeBase += c.m_ll_TotalMicroseconds - c.m_ll_PauseStart;
        c.m_ll_PauseStart = -1;
    }
    return c.m_i_PauseNesting;
}

void PCClock_ResetGameTime()
{
    EndPause();
    g_PCClock.m_ll_GameTimeOffset = 0;
    g_PCClock.m_ll_GameTimeBase = g_PCClock.m_ll_TotalMicroseconds;
}

void PCClock_SetGameSeconds(int32_t seconds)
{
    EndPause();
    g_PCClock.m_ll_GameTimeOffset = static_cast<int64_t>(seconds) * 1000000;
    g_PCClock.m_ll_GameTimeBase = g_PCClock.m_ll_TotalMicroseconds;
}

int32_t PCClock_GetGameSeconds()
{
    const PCClock& c = g_PCClock;
    const int64_t end = c.m_i_PauseNesting > 0 && c.m_ll_PauseStart >= 0 ? c.m_ll_PauseStart : c.m_ll_TotalMicroseconds;
    const int64_t game = c.m_ll_GameTimeOffset + (end - c.m_ll_GameTimeBase);
    if (game < 0)
        return 0;
    return static_cast<int32_t>(game / 1000000);
}
