// Allocation helpers of the texture code (private).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/memory/Allocator.h"

// A zeroed main-heap block; raises nok::MemoryException when none is left.
inline void* TEX_p_AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size ? size : 1);
    std::memset(p, 0, size);
    return p;
}

inline void* TEX_p_Alloc(uint32_t size)
{
    return Allocator::MallocOrThrow(nok::GetMainAllocator(), size ? size : 1);
}
