// Main-heap blocks of the script runtime (private to the module).
#pragma once

#include "base/memory/Allocator.h"
#include "base/Exception.h"

#include <cstdint>
#include <cstring>

inline void* AI_p_AllocZero(uint64_t size)
{
    // Sizes come from data files: one past 32 bits is refused as out of memory.
    if (size > 0xFFFFFFF0u)
        throw nok::MemoryException();
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(size ? size : 1));
    std::memset(p, 0, size ? size : 1);
    return p;
}

template <class T> inline T* AI_New(uint32_t count = 1)
{
    return static_cast<T*>(AI_p_AllocZero(uint64_t(sizeof(T)) * count));
}

inline void AI_Free(void* p)
{
    if (p)
        nok::Free(p);
}
