// Leaves the engine lock on every path out of a call.
#pragma once

#include "sndthrd.h"

struct SndEngineLock
{
    bool bHeld = SND_M_bEnterEngineLock();
    SndEngineLock() = default;
    SndEngineLock(const SndEngineLock&) = delete;
    SndEngineLock& operator=(const SndEngineLock&) = delete;
    ~SndEngineLock()
    {
        if (bHeld)
            SND_fn_vQuitCriticalSectionThreadSnd();
    }
};
