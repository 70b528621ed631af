// Allocation helpers of the object module (private).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/memory/Allocator.h"

// A zeroed block of the main heap; raises nok::MemoryException when none is left.
inline void* OBJ_p_AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

template <class T> inline T* OBJ_New()
{
    return static_cast<T*>(OBJ_p_AllocZero(sizeof(T)));
}

template <class T> inline T* OBJ_Clone(const T* source, uint32_t size = sizeof(T))
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memcpy(p, source, size);
    return static_cast<T*>(p);
}
