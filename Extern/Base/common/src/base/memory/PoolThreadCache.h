// Private to the memory module: the per-thread cache in front of the main
// heap's pool.
//
// Each thread keeps up to 32 free blocks per size class. A hit takes no lock
// and counts nothing in the pool: the pool's counters see a cached block as
// handed out, and every reading of them subtracts what the caches hold (the
// reading thread first gives its own blocks back). For the peaks, a thread
// holds an allowance: how far the live counts may still rise before one of
// them could pass its peak, worked out under the lock from exact sums. A hit
// spends it, a free into the cache adds to it, and a thread whose allowance
// runs out (or whose allowance is stale because another thread worked one
// out since) takes the lock to raise the peaks exactly.
#pragma once

#include <cstdint>

#include "PoolAllocator.h"

struct PoolCacheClass
{
    uint32_t ul_Count;   // blocks held; other threads read it under the pool's lock
    int32_t i_Allowance; // further hits of this class within the class's peaks
    uint32_t aul_Blocks[PoolAllocator::CacheDepth];
};

struct PoolThreadCache
{
    PoolAllocator* pst_Pool;   // the pool whose blocks it holds, null until first used
    PoolThreadCache* pst_Next; // in the pool's list of caches
    uint32_t ul_Epoch;         // the pool's epoch when the allowances were worked out
    uint32_t ul_Generation;    // the pool's generation (Reset) of the blocks held
    int32_t i_AllowAllocs;     // further hits within the peaks of the totals
    // Further bytes within the peaks of the used and the requested totals:
    // a hit or a cached free changes both alike, so the smaller room is kept.
    int64_t l_AllowBytes;
    PoolCacheClass ast_Classes[PoolAllocator::ClassCount];
};

// The calling thread's cache (zero until first used).
inline PoolThreadCache& PoolCacheOfThread()
{
    static thread_local PoolThreadCache s_st_Cache;
    return s_st_Cache;
}

inline uint32_t PoolCacheLoad(const uint32_t& value)
{
    return __atomic_load_n(&value, __ATOMIC_RELAXED);
}

inline void PoolCacheStore(uint32_t& value, uint32_t v)
{
    __atomic_store_n(&value, v, __ATOMIC_RELAXED);
}
