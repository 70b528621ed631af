// The timer record behind a timer handle (its address).
#pragma once

#include <cstdint>

struct SndTimer
{
    uint32_t ulPaused;
    uint64_t ullStart;   // performance-counter ticks
    uint64_t ullPausedAt;
};
