// The pool's per-thread cache: the slow paths behind a miss, the sums over
// every thread's cache that keep the counters and peaks exact, and the
// return of a thread's blocks when it ends.
#include <algorithm>
#include <climits>
#include <pthread.h>

#include "PoolAllocator.h"
#include "PoolAllocatorInline.h"
#include "PoolThreadCache.h"

namespace
{
pthread_key_t g_st_CacheKey;
pthread_once_t g_st_CacheKeyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread that used the cache ends.
void RetireThreadCache(void* value)
{
    PoolThreadCache* cache = static_cast<PoolThreadCache*>(value);
    if (cache->pst_Pool)
        cache->pst_Pool->RetireCache(cache);
}

// Runs on a host thread as it ends, before a wait for it returns: the
// waiter may touch the same pages at once, so the blocks must be home by
// then. The key's routine above still catches every other thread, and a
// cache the ending thread binds again afterwards.
void RetireOwnCache()
{
    RetireThreadCache(&PoolCacheOfThread());
}

void CreateCacheKey()
{
    pthread_key_create(&g_st_CacheKey, &RetireThreadCache);
    host::SetThreadEndHook(&RetireOwnCache);
}

int32_t ClampAllowance(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}
} // namespace

// Under the lock: the cache joins this pool's list; a cache of an older
// generation (before a Reset) drops its blocks, which went with their pages.
void PoolAllocator::BindCache(PoolThreadCache* cache)
{
    if (!cache->pst_Pool)
    {
        pthread_once(&g_st_CacheKeyOnce, &CreateCacheKey);
        pthread_setspecific(g_st_CacheKey, cache);
        cache->pst_Pool = this;
        cache->pst_Next = m_pst_Caches;
        cache->ul_Generation = m_ul_Generation;
        m_pst_Caches = cache;
    }
    if (cache->ul_Generation != m_ul_Generation)
    {
        for (PoolCacheClass& c : cache->ast_Classes)
            PoolCacheStore(c.ul_Count, 0);
        cache->ul_Generation = m_ul_Generation;
    }
}

// Under the lock: every block of the cache goes back to its page.
void PoolAllocator::FlushCache(PoolThreadCache* cache)
{
    if (cache->ul_Generation != m_ul_Generation)
        return;
    for (uint32_t k = 0; k < ClassCount; ++k)
    {
        PoolCacheClass& c = cache->ast_Classes[k];
        ReleaseCachedLocked(k, c.aul_Blocks, c.ul_Count);
        PoolCacheStore(c.ul_Count, 0);
    }
}

void PoolAllocator::ReleaseCachedLocked(uint32_t k, const uint32_t* blocks, uint32_t n)
{
    PoolClass* c = &m_ast_Classes[k];
    c->st_Stats.RemoveMany(n, c->ul_BlockSize);
    m_st_Totals.RemoveMany(n, c->ul_BlockSize);
    for (uint32_t i = 0; i < n; ++i)
    {
        void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(blocks[i]));
        PutBackLocked(c, PageOf(p), p);
    }
}

void PoolAllocator::RetireCache(PoolThreadCache* cache)
{
    EnterCriticalSection(&m_st_Lock);
    FlushCache(cache);
    for (PoolThreadCache** link = &m_pst_Caches; *link; link = &(*link)->pst_Next)
    {
        if (*link == cache)
        {
            *link = cache->pst_Next;
            break;
        }
    }
    // A later allocation or free of the ending thread (another exit routine)
    // takes the slow path and binds the cache again.
    cache->pst_Pool = nullptr;
    cache->ul_Epoch = cache->ul_Generation = 0;
    LeaveCriticalSection(&m_st_Lock);
}

// Under the lock: blocks held in caches, by class. Another thread's count
// may change meanwhile by its own hits and frees, which take no lock.
void PoolAllocator::SumCached(uint32_t* perClass) const
{
    for (uint32_t k = 0; k < ClassCount; ++k)
        perClass[k] = 0;
    for (const PoolThreadCache* cache = m_pst_Caches; cache; cache = cache->pst_Next)
    {
        if (cache->ul_Generation != m_ul_Generation)
            continue;
        for (uint32_t k = 0; k < ClassCount; ++k)
            perClass[k] += PoolCacheLoad(cache->ast_Classes[k].ul_Count);
    }
}

// Under the lock: raises the peaks of class k and of the totals to the live
// counts, the counters less the cached blocks.
void PoolAllocator::RaisePeaks(uint32_t k, const uint32_t* cached)
{
    uint32_t allocs = 0, bytes = 0;
    for (uint32_t j = 0; j < ClassCount; ++j)
    {
        allocs += cached[j];
        bytes += cached[j] * m_ast_Classes[j].ul_BlockSize;
    }
    AllocatorStats& s = m_ast_Classes[k].st_Stats;
    const uint32_t classBytes = cached[k] * m_ast_Classes[k].ul_BlockSize;
    s.RaisePeaks(s.ul_Allocs - cached[k], s.ul_Requested - classBytes, s.ul_Used - classBytes);
    m_st_Totals.RaisePeaks(m_st_Totals.ul_Allocs - allocs, m_st_Totals.ul_Requested - bytes,
                           m_st_Totals.ul_Used - bytes);
}

void PoolAllocator::RecountPeaks(uint32_t k)
{
    uint32_t cached[ClassCount];
    SumCached(cached);
    RaisePeaks(k, cached);
    __atomic_store_n(&m_ul_Epoch, m_ul_Epoch + 1, __ATOMIC_RELAXED);
}

// Under the lock: how far each live count may rise before it could pass its
// peak, for the hits of this cache. Every other cache's allowance is stale
// from now on (the epoch changes).
void PoolAllocator::WorkOutAllowance(PoolThreadCache* cache, const uint32_t* cached)
{
    uint32_t allocs = 0, bytes = 0;
    for (uint32_t k = 0; k < ClassCount; ++k)
    {
        const uint32_t b = m_ast_Classes[k].ul_BlockSize;
        const AllocatorStats& s = m_ast_Classes[k].st_Stats;
        const uint32_t live = s.ul_Allocs - cached[k];
        const uint32_t requested = s.ul_Requested - cached[k] * b;
        int64_t room = int64_t(s.ul_PeakAllocs) - live;
        const int64_t requestedRoom = int64_t(s.ul_PeakRequested) - requested;
        if (requestedRoom < room * b)
            room = requestedRoom < 0 ? -1 : requestedRoom / b;
        cache->ast_Classes[k].i_Allowance = ClampAllowance(room);
        allocs += cached[k];
        bytes += cached[k] * b;
    }
    const AllocatorStats& t = m_st_Totals;
    cache->i_AllowAllocs = ClampAllowance(int64_t(t.ul_PeakAllocs) - (t.ul_Allocs - allocs));
    cache->l_AllowBytes =
        std::min(int64_t(t.ul_PeakUsed) - (t.ul_Used - bytes), int64_t(t.ul_PeakRequested) - (t.ul_Requested - bytes));
    const uint32_t epoch = m_ul_Epoch + 1;
    __atomic_store_n(&m_ul_Epoch, epoch, __ATOMIC_RELAXED);
    cache->ul_Epoch = epoch;
}

bool PoolAllocator::IsCached(uint32_t address, uint32_t k) const
{
    for (const PoolThreadCache* cache = m_pst_Caches; cache; cache = cache->pst_Next)
    {
        if (cache->ul_Generation != m_ul_Generation)
            continue;
        const PoolCacheClass& c = cache->ast_Classes[k];
        const uint32_t n = PoolCacheLoad(c.ul_Count);
        for (uint32_t i = 0; i < n && i < CacheDepth; ++i)
        {
            if (__atomic_load_n(&c.aul_Blocks[i], __ATOMIC_RELAXED) == address)
                return true;
        }
    }
    return false;
}

// A miss: the class is empty (refill it from the pages), or the allowance is
// spent or stale (raise the peaks and work it out again).
void* PoolAllocator::MallocSlow(uint32_t size)
{
    if (size > MaxBlockSize)
        return nullptr;
    PoolThreadCache* cache = &PoolCacheOfThread();
    EnterCriticalSection(&m_st_Lock);
    if (cache->pst_Pool && cache->pst_Pool != this)
    {
        void* p = MallocLocked(size);
        LeaveCriticalSection(&m_st_Lock);
        return p;
    }
    BindCache(cache);
    uint32_t k = size ? (size - 1) >> 4 : 0;
    PoolCacheClass& slot = cache->ast_Classes[k];
    uint32_t block = 0;
    if (slot.ul_Count == 0)
    {
        // Fill the cache: one block (a new page when needed), then more from
        // the pages of the class that have free blocks. Blocks in a cache
        // count as handed out; the live counts do not change.
        PoolClass* c = &m_ast_Classes[k];
        const uint32_t wanted = k;
        uint32_t first = TakeBlockLocked(k, c, size);
        if (first)
        {
            const uint32_t b = c->ul_BlockSize;
            c->st_Stats.AddOut(b, b);
            m_st_Totals.AddOut(b, b);
            if (k == wanted)
            {
                slot.aul_Blocks[0] = first;
                const uint32_t more = TakeBlocksLocked(c, slot.aul_Blocks + 1, CacheRefill - 1);
                c->st_Stats.AddOutMany(more, b);
                m_st_Totals.AddOutMany(more, b);
                PoolCacheStore(slot.ul_Count, 1 + more);
            }
            else
                block = first; // served by a larger class for want of pages: not cached
        }
    }
    if (!block && slot.ul_Count)
    {
        const uint32_t n = slot.ul_Count - 1;
        block = slot.aul_Blocks[n];
        PoolCacheStore(slot.ul_Count, n);
        RunAt(block)->ul_Mark = 0;
        // Within the allowance: as a hit.
        const int32_t b = static_cast<int32_t>(16 * (k + 1));
        if (cache->ul_Epoch == m_ul_Epoch && slot.i_Allowance >= 1 && cache->i_AllowAllocs >= 1 &&
            cache->l_AllowBytes >= b)
        {
            --slot.i_Allowance;
            --cache->i_AllowAllocs;
            cache->l_AllowBytes -= b;
            LeaveCriticalSection(&m_st_Lock);
            return reinterpret_cast<void*>(static_cast<uintptr_t>(block));
        }
    }
    if (block)
    {
        uint32_t cached[ClassCount];
        SumCached(cached);
        RaisePeaks(k, cached);
        WorkOutAllowance(cache, cached);
    }
    LeaveCriticalSection(&m_st_Lock);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(block));
}

// A free that the fast path left: a full class (half of it goes back to the
// pages), a cache not yet bound or of an older generation, or a marked block.
void PoolAllocator::FreeSlow(void* p)
{
    PoolThreadCache* cache = &PoolCacheOfThread();
    EnterCriticalSection(&m_st_Lock);
    PoolAllocatorPage* page = PageOf(p);
    CheckBlock(page, p);
    if (cache->pst_Pool && cache->pst_Pool != this)
    {
        ReleaseLocked(page, p);
        LeaveCriticalSection(&m_st_Lock);
        return;
    }
    BindCache(cache);
    const uint32_t b = page->ul_BlockSize;
    PoolCacheClass& slot = cache->ast_Classes[b / 16 - 1];
    uint32_t n = slot.ul_Count;
    if (n == CacheDepth)
    {
        // The oldest half goes back; the most recent blocks stay.
        const uint32_t half = CacheDepth / 2;
        ReleaseCachedLocked(b / 16 - 1, slot.aul_Blocks, half);
        for (uint32_t i = half; i < CacheDepth; ++i)
            slot.aul_Blocks[i - half] = slot.aul_Blocks[i];
        n -= half;
    }
    static_cast<PoolFreeRun*>(p)->ul_Mark = PoolFreeRun::FreeMark;
    slot.aul_Blocks[n] = host::Addr32(p);
    PoolCacheStore(slot.ul_Count, n + 1);
    ++slot.i_Allowance;
    ++cache->i_AllowAllocs;
    cache->l_AllowBytes += b;
    LeaveCriticalSection(&m_st_Lock);
}

// Under the lock, before the counters are read: the calling thread's blocks
// go back to their pages, and the views are the counters less what the
// other threads' caches hold.
void PoolAllocator::Publish()
{
    PoolThreadCache* own = &PoolCacheOfThread();
    if (own->pst_Pool == this)
        FlushCache(own);
    uint32_t cached[ClassCount];
    SumCached(cached);
    m_st_ViewTotals = m_st_Totals;
    for (uint32_t k = 0; k < ClassCount; ++k)
    {
        m_ast_View[k] = m_ast_Classes[k];
        const uint32_t bytes = cached[k] * m_ast_Classes[k].ul_BlockSize;
        AllocatorStats& s = m_ast_View[k].st_Stats;
        s.ul_Allocs -= cached[k];
        s.ul_Requested -= bytes;
        s.ul_Used -= bytes;
        m_st_ViewTotals.ul_Allocs -= cached[k];
        m_st_ViewTotals.ul_Requested -= bytes;
        m_st_ViewTotals.ul_Used -= bytes;
    }
}

const PoolAllocator::PoolClass& PoolAllocator::GetClass(uint32_t k) const
{
    PoolAllocator* self = const_cast<PoolAllocator*>(this);
    EnterCriticalSection(&self->m_st_Lock);
    self->Publish();
    LeaveCriticalSection(&self->m_st_Lock);
    return m_ast_View[k];
}

const AllocatorStats& PoolAllocator::GetTotals() const
{
    PoolAllocator* self = const_cast<PoolAllocator*>(this);
    EnterCriticalSection(&self->m_st_Lock);
    self->Publish();
    LeaveCriticalSection(&self->m_st_Lock);
    return m_st_ViewTotals;
}
