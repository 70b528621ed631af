// Helpers shared by the animation files (private to the module).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/memory/Allocator.h"

// A zeroed block of the main heap; raises nok::MemoryException when none is left.
inline void* ANI_p_AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

template <class T> inline T* ANI_New()
{
    return static_cast<T*>(ANI_p_AllocZero(sizeof(T)));
}

// Nominal frequency: event durations count frames of 1/60 s.
inline constexpr float ANI_C_Frequency = 60.0f;
// How close to an end counts as the end.
inline constexpr float ANI_C_NearEnd = 0.001f;
// Blend progress counts 1/15360 s.
inline constexpr float ANI_C_ProgressUnit = 15360.0f;

struct ACT_tdst_ActionItem;
// Frees an item's transition records and table.
void ACT_FreeItemTransitions(ACT_tdst_ActionItem* item);
