// The rate of the processor's time-stamp counter, calibrated once against the
// performance counter. Time is measured by reading the counter and dividing.
#pragma once

#include <cstdint>

#include <x86intrin.h>

namespace nok
{
inline uint64_t ReadTimeStampCounter()
{
    return __rdtsc();
}

class Clock
{
public:
    // The clock, calibrated on first use (a 100 ms busy wait at raised priority).
    static Clock* GetInstance();
    static Clock* ms_pInstance;

    // The rates of a counter that advanced by `ticks` over 100 ms: ticks per
    // second rounded to the nearest multiple of 100000.
    static Clock FromSpan(uint64_t ticks);

    // Read directly by callers.
    uint64_t m_ull_TicksPerSecond;
    uint64_t m_ull_TicksPerMillisecond;
    uint64_t m_ull_TicksPerMicrosecond;

private:
    static Clock Calibrate();
};

static_assert(sizeof(Clock) == 24);
} // namespace nok
