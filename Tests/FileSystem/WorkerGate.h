// Callbacks for holding the device's worker inside a read and for counting
// the reads that call back.
#pragma once

#include <atomic>
#include <cstdint>

#include "Win32.h"

// Holds the worker inside a callback until released.
struct Gate
{
    std::atomic<int> Entered{0};
    std::atomic<int> Open{0};
    std::atomic<int> Calls{0};
};

inline uint32_t GateCallback(uintptr_t argument)
{
    Gate* gate = reinterpret_cast<Gate*>(argument);
    gate->Entered = 1;
    while (!gate->Open)
        Sleep(1);
    ++gate->Calls;
    return 1;
}

inline uint32_t CountCallback(uintptr_t argument)
{
    ++*reinterpret_cast<std::atomic<int>*>(argument);
    return 2;
}
