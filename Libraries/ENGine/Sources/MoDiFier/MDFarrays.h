// Owned arrays of the simulation modifiers (private): zeroed, or copied for
// a duplicated object so that each copy owns its own.
#pragma once

#include <cstdint>
#include <cstring>

#include "MDFprivate.h"

// A zeroed array of count items, null for 0.
template <class T> T* MDF_NewArray(uint64_t count)
{
    return count ? static_cast<T*>(MDF_p_AllocZero(static_cast<uint32_t>(count * sizeof(T)))) : nullptr;
}

// A copy of the array, null for none or for 0 items.
template <class T> T* MDF_CopyArray(const T* source, uint64_t count)
{
    T* p = source ? MDF_NewArray<T>(count) : nullptr;
    if (p)
        std::memcpy(p, source, count * sizeof(T));
    return p;
}
