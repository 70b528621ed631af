// The frame clock of the game and the time-stamp-counter stopwatch under it.
//
// Once a frame PCClock_Tick measures the real time since the last frame,
// turns it into the frame time every subsystem reads and advances the
// engine's total time. The same record carries the game time, which stands
// still while the script clock is paused.
#pragma once

#include <cstdint>

class PCStopwatch
{
public:
    // Starts (again) from the current counter; accumulated ticks are kept.
    void Start();
    // Clears the accumulated ticks and starts.
    void Restart();
    // Accumulated ticks, plus the ticks since the start while running.
    uint64_t GetTicks() const;

    // Callers stop a stopwatch by zeroing all three.
    uint64_t m_ull_StartTick = 0;
    uint64_t m_ull_AccumulatedTicks = 0;
    uint8_t m_b_Running = 0;
};

class PCClock
{
public:
    enum : int64_t
    {
        Quantum = 1000, // microseconds a frame time is rounded to
        HalfQuantum = 500,
        LongestFrame = 100000, // microseconds
        ShortestFrame = 1000,
        FixedStep = 1000, // microseconds per frame in the display's timing mode
    };

    // Flag of the display flags word that asks for fixed 1 ms steps.
    static constexpr uint32_t DisplayTimingMode = 0x800000;

    float m_f_FrameSeconds = 0.0f;         // after limits and time scale; read by every subsystem
    float m_f_UnscaledFrameSeconds = 0.0f; // after the limits, before the time scale
    int64_t m_ll_FrameMicroseconds = 0;    // after the time scale
    int64_t m_ll_TotalMicroseconds = 0;
    float m_f_TotalSeconds = 0.0f;
    int64_t m_ll_CurrentReading = 0; // global stopwatch in microseconds at this tick
    int64_t m_ll_PreviousReading = 0;
    int64_t m_ll_Remainder = 0;  // measured but not yet given to a frame; may be negative
    float m_f_ForcedTime = 0.0f; // seconds; above 0 the frame time follows its change
    // Above 0 every frame takes this long, whatever the wall clock says: a
    // scripted run then plays the same frames on a busy machine as on an idle one.
    int64_t m_ll_FixedFrameMicroseconds = 0;
    float m_f_LastForcedTime = 0.0f;
    int32_t m_i_RepeatFrame = 0; // the next tick reuses the last frame time once
    float m_f_ConstantFactor = 1.0f;
    float m_f_TimeScale = 1.0f;      // slow motion
    int64_t m_ll_GameTimeOffset = 0; // game microseconds at the base
    int64_t m_ll_GameTimeBase = 0;   // total microseconds when game time was last set
    int32_t m_i_PauseNesting = 0;
    int64_t m_ll_PauseStart = -1; // total microseconds when the outer pause began; -1 running

    // The current display's flags word, null while no display exists; the
    // display's creator points it at the record's flags.
    const uint32_t* m_pul_DisplayFlags = nullptr;

    // Frame time of the last tick before the time scale, reused by a repeated frame.
    int64_t m_ll_LastUnscaledMicroseconds = 0;
    // Every frame time after the limits, before the time scale, since the
    // process started (never reset): the clock a scripted host run may
    // count by, so that a slow machine plays the same game seconds.
    int64_t m_ll_FrameClockMicroseconds = 0;
    // With a fixed frame step, the real time since the reset counted a step
    // a frame: what the game times by the real clock (the attack button's
    // half-second hold, double clicks) then plays the same on any machine.
    int64_t m_ll_SteppedRealMicroseconds = 0;
};

extern PCClock g_PCClock;
extern PCStopwatch g_PCStopwatch;

// Restarts the global stopwatch and zeroes the readings, frame and total
// time, game time and rounding remainder (frame seconds keep their value).
void PCClock_Reset();
void PCClock_Tick();
// Real seconds since PCClock_Reset: no pauses, limits or time scale. With a
// fixed frame step, a step for each tick since the reset.
float PCClock_GetRealSeconds();

// Game time: ends any pause, then restarts at 0 or at n seconds.
void PCClock_ResetGameTime();
void PCClock_SetGameSeconds(int32_t seconds);
// Whole game seconds; the same value throughout a pause, never negative.
int32_t PCClock_GetGameSeconds();

// The clock's side of the script clock's nested pause: the first level
// remembers when the pause began, the last resume moves the game-time base
// forward by the paused span. Each returns the new depth.
int32_t PCClock_PauseGameTime();
int32_t PCClock_ResumeGameTime();
