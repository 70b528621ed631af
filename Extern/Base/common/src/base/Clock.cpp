/*
 * Measures how fast the processor's time-stamp counter runs by spinning for 100 ms on the
 * performance counter, and keeps the rounded rates in one shared Clock. The first GetInstance pays
 * for the measure in Calibrate, and FromSpan turns the counted ticks into rates.
 */
#include "Clock.h"

#include "InstanceManager.h"
#include "Win32.h"

namespace
{
SingletonSlot<nok::Clock> g_st_Slot;
SingletonStorage<nok::Clock> g_st_Storage;

void ExitClock()
{
    // The rates stay readable in static storage.
    Singleton_Release(g_st_Slot, [](nok::Clock*) { nok::Clock::ms_pInstance = nullptr; });
}
} // namespace

namespace nok
{
Clock* Clock::ms_pInstance = nullptr;

Clock Clock::FromSpan(uint64_t ticks)
{
    Clock clock;
    const uint64_t perSecond = ticks * 10;
    // 299998123 ticks give 2999981230 per second, rounded to 3000000000: 3000000 per millisecond
    // and 3000 per microsecond. The microsecond rate can lose a fraction, as 2999900000 gives
    // 2999.
    clock.m_ull_TicksPerSecond = (perSecond + 50000) / 100000 * 100000;
    clock.m_ull_TicksPerMillisecond = clock.m_ull_TicksPerSecond / 1000;
    clock.m_ull_TicksPerMicrosecond = clock.m_ull_TicksPerSecond / 1000000;
    return clock;
}

Clock Clock::Calibrate()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // A tenth of a second in performance-counter units; the factor of 10 in FromSpan depends on
    // it.
    const int64_t span = frequency.QuadPart / 10;

    // Raised priority keeps the 100 ms measure free of interruptions where the
    // system allows it.
    HANDLE process = GetCurrentProcess();
    HANDLE thread = GetCurrentThread();
    const DWORD oldClass = GetPriorityClass(process);
    const int oldPriority = GetThreadPriority(thread);
    SetPriorityClass(process, HIGH_PRIORITY_CLASS);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);

    const uint64_t t0 = ReadTimeStampCounter();
    LARGE_INTEGER c0;
    QueryPerformanceCounter(&c0);
    if (span > 0)
    {
        LARGE_INTEGER c;
        do
            QueryPerformanceCounter(&c);
        while (c.QuadPart - c0.QuadPart < span);
    }
    const uint64_t t1 = ReadTimeStampCounter();

    // The priority class applies to the whole process, so it must not stay raised after the
    // measure.
    SetPriorityClass(process, oldClass);
    SetThreadPriority(thread, oldPriority);
    return FromSpan(t1 - t0);
}

Clock* Clock::GetInstance()
{
    // Published under the creation lock; readers take the pointer without it.
    return Singleton_Acquire(
        g_st_Slot, "nok::Clock", [] { return ms_pInstance = g_st_Storage.Construct(Calibrate()); }, ExitClock);
}
} // namespace nok
