// Private to the memory module: the pool's allocation and release, inline so
// that the main heap and nok::Free reach them without a virtual call.
#pragma once

#include "PoolAllocator.h"
#include "PoolThreadCache.h"
#include "Ptr32.h"

// Where blocks start, by class: bit i of row k is set when 16 * i is the
// offset of a block of class k in a page's block area (a table read in
// place of a division on every free).
struct PoolBlockStarts
{
    uint64_t aull_Bits[PoolAllocator::ClassCount][4];

    // Whether 16-byte slot `slot` (below 256) starts a block of class k.
    constexpr bool IsStart(uint32_t k, uint32_t slot) const { return (aull_Bits[k][slot >> 6] >> (slot & 63)) & 1; }
};

constexpr PoolBlockStarts MakePoolBlockStarts()
{
    PoolBlockStarts starts{};
    for (uint32_t k = 0; k < PoolAllocator::ClassCount; ++k)
    {
        const uint32_t size = 16 * (k + 1);
        const uint32_t capacity = PoolAllocatorPage::BlockArea / size;
        for (uint32_t b = 0; b < capacity; ++b)
        {
            const uint32_t i = b * size / 16;
            starts.aull_Bits[k][i / 64] |= uint64_t(1) << (i % 64);
        }
    }
    return starts;
}

inline constexpr PoolBlockStarts g_st_PoolBlockStarts = MakePoolBlockStarts();

inline PoolAllocatorPage* PoolAllocator::PageAt(uint32_t address)
{
    return reinterpret_cast<PoolAllocatorPage*>(static_cast<uintptr_t>(address));
}

inline PoolFreeRun* PoolAllocator::RunAt(uint32_t address)
{
    return reinterpret_cast<PoolFreeRun*>(static_cast<uintptr_t>(address));
}

inline uint32_t PoolAllocator::TakeBlockLocked(uint32_t& k, PoolClass*& c, uint32_t size)
{
    PoolAllocatorPage* page = PageAt(c->ul_FreeHead);
    if (__builtin_expect(!page, 0))
    {
        page = TakePage(k, c, size);
        if (!page)
            return 0;
    }

    const uint32_t b = page->ul_BlockSize;
    const uint32_t block = page->ul_FreeList;
    PoolFreeRun* run = RunAt(block);
    const uint32_t next = run->ul_Next;
    const uint32_t left = run->ul_Count - 1;
    run->ul_Mark = 0;
    uint32_t head = next;
    if (left)
    {
        head = block + b;
        PoolFreeRun* rest = RunAt(head);
        rest->ul_Next = next;
        rest->ul_Count = left;
        // The next request of this class writes the run's start one block further.
        if (left > 1)
            __builtin_prefetch(RunAt(head + b), 1);
    }
    else if (next)
    {
        // The next request of this class takes that block: start loading it now.
        __builtin_prefetch(RunAt(next), 1);
    }
    page->ul_FreeList = head;
    // Stored whole: CachedFree checks the count without the lock.
    __atomic_store_n(&page->ul_InUse, page->ul_InUse + 1, __ATOMIC_RELAXED);
    if (__builtin_expect(head == 0, 0))
        PageFilled(c, page);
    return block;
}

inline void* PoolAllocator::MallocLocked(uint32_t size)
{
    // A request of 0 bytes gets the smallest block; above 256 is not ours.
    if (size > MaxBlockSize)
        return nullptr;
    // (size rounded up to 16, minus 1) / 16, without the rounding.
    uint32_t k = size ? (size - 1) >> 4 : 0;
    PoolClass* c = &m_ast_Classes[k];
    const uint32_t block = TakeBlockLocked(k, c, size);
    if (!block)
        return nullptr;
    const uint32_t b = c->ul_BlockSize;
    if (__builtin_expect(m_pst_Caches != nullptr, 0))
    {
        // Cached blocks are in the counters: the peaks come from exact sums,
        // and the threads' allowances are stale.
        c->st_Stats.AddOut(b, b);
        m_st_Totals.AddOut(b, b);
        RecountPeaks(k);
    }
    else
    {
        c->st_Stats.AddAlloc(b, b);
        m_st_Totals.AddAlloc(b, b);
    }
    return reinterpret_cast<void*>(static_cast<uintptr_t>(block));
}

// A pointer that is not a live block of this pool would corrupt the page's
// free list: report it instead.
inline void PoolAllocator::CheckShape(PoolAllocatorPage* page, void* p)
{
    const uint32_t address = host::Addr32(p);
    const uint32_t offset = address - (host::Addr32(page) + static_cast<uint32_t>(sizeof(PoolAllocatorPage)));
    const uint32_t size = page->ul_BlockSize;
    bool valid = page->ul_GuardHead == PoolAllocatorPage::GuardHead &&
                 page->ul_GuardTail == PoolAllocatorPage::GuardTail && size - 16 <= MaxBlockSize - 16 &&
                 (size & 15) == 0 && (offset & 15) == 0 && offset < PoolAllocatorPage::BlockArea &&
                 __atomic_load_n(&page->ul_InUse, __ATOMIC_RELAXED) != 0;
    if (__builtin_expect(valid, 1))
    {
        // offset < 4064: the 16-byte slot is below 254.
        const uint32_t slot = offset >> 4;
        valid = g_st_PoolBlockStarts.IsStart(size / 16 - 1, slot);
    }
    if (__builtin_expect(!valid, 0))
        ReportInvalidBlock(address);
}

inline void PoolAllocator::CheckBlock(PoolAllocatorPage* page, void* p)
{
    CheckShape(page, p);
    // A marked block is confirmed on the free list or in a cache (the
    // caller's data may hold the mark by chance).
    const uint32_t address = host::Addr32(p);
    if (__builtin_expect(RunAt(address)->ul_Mark == PoolFreeRun::FreeMark, 0))
        CheckFreeListFor(page, address);
}

inline uint32_t PoolAllocator::TakeBlocksLocked(PoolClass* c, uint32_t* out, uint32_t wanted)
{
    const uint32_t b = c->ul_BlockSize;
    uint32_t n = 0;
    while (n < wanted && c->ul_FreeHead)
    {
        PoolAllocatorPage* page = PageAt(c->ul_FreeHead);
        uint32_t taken = 0;
        uint32_t block = page->ul_FreeList;
        while (n < wanted && block)
        {
            // The front of the first run, as far as wanted.
            PoolFreeRun* run = RunAt(block);
            const uint32_t next = run->ul_Next;
            const uint32_t count = run->ul_Count;
            const uint32_t m = count < wanted - n ? count : wanted - n;
            for (uint32_t i = 0; i < m; ++i, block += b)
            {
                RunAt(block)->ul_Mark = 0;
                out[n++] = block;
            }
            taken += m;
            if (m < count)
            {
                PoolFreeRun* rest = RunAt(block);
                rest->ul_Next = next;
                rest->ul_Count = count - m;
            }
            else
                block = next;
        }
        page->ul_FreeList = block;
        __atomic_store_n(&page->ul_InUse, page->ul_InUse + taken, __ATOMIC_RELAXED);
        if (!block)
            PageFilled(c, page);
    }
    return n;
}

inline void PoolAllocator::ReleaseLocked(PoolAllocatorPage* page, void* p)
{
    const uint32_t b = page->ul_BlockSize;
    PoolClass* c = &m_ast_Classes[b / 16 - 1];
    c->st_Stats.RemoveAlloc(b, b);
    m_st_Totals.RemoveAlloc(b, b);
    PutBackLocked(c, page, p);
}

inline void PoolAllocator::PutBackLocked(PoolClass* c, PoolAllocatorPage* page, void* p)
{
    const uint32_t head = page->ul_FreeList;
    PoolFreeRun* run = static_cast<PoolFreeRun*>(p);
    run->ul_Next = head;
    run->ul_Count = 1;
    run->ul_Mark = PoolFreeRun::FreeMark;
    page->ul_FreeList = host::Addr32(p);
    const uint32_t inUse = page->ul_InUse - 1;
    __atomic_store_n(&page->ul_InUse, inUse, __ATOMIC_RELAXED);
    // A page that was full goes back to the free-block list; an empty one to the page manager.
    if (__builtin_expect(head == 0 || inUse == 0, 0))
        PageFreed(c, page, head == 0);
}

inline void PoolAllocator::FreeLocked(void* p)
{
    PoolAllocatorPage* page = PageOf(p);
    CheckBlock(page, p);
    ReleaseLocked(page, p);
}

inline void* PoolAllocator::MallocBlock(uint32_t size)
{
    EnterCriticalSection(&m_st_Lock);
    void* p = MallocLocked(size);
    LeaveCriticalSection(&m_st_Lock);
    return p;
}

inline void PoolAllocator::FreeBlock(void* p)
{
    if (!p)
        return;
    // The page header and the block are read under the lock: ask for them
    // before taking it, so that their loads overlap the lock's.
    __builtin_prefetch(PageOf(p), 1);
    __builtin_prefetch(p, 1);
    EnterCriticalSection(&m_st_Lock);
    FreeLocked(p);
    LeaveCriticalSection(&m_st_Lock);
}

inline void* PoolAllocator::CachedMalloc(uint32_t size)
{
    // size is at most MaxBlockSize.
    const uint32_t k = size ? (size - 1) >> 4 : 0;
    PoolThreadCache& t = PoolCacheOfThread();
    PoolCacheClass& c = t.ast_Classes[k];
    const uint32_t n = c.ul_Count;
    const int32_t b = static_cast<int32_t>(16 * (k + 1));
    const int32_t allowance = c.i_Allowance - 1;
    const int32_t allocs = t.i_AllowAllocs - 1;
    const int64_t bytes = t.l_AllowBytes - b;
    // A cache not yet bound has epoch and generation 0, which no pool has;
    // only the main heap's pool uses the caches.
    if (__builtin_expect(n != 0 && t.ul_Epoch == PoolCacheLoad(m_ul_Epoch) &&
                             (static_cast<int64_t>(allowance | allocs) | bytes) >= 0,
                         1))
    {
        c.i_Allowance = allowance;
        t.i_AllowAllocs = allocs;
        t.l_AllowBytes = bytes;
        const uint32_t block = c.aul_Blocks[n - 1];
        PoolCacheStore(c.ul_Count, n - 1);
        RunAt(block)->ul_Mark = 0;
        return reinterpret_cast<void*>(static_cast<uintptr_t>(block));
    }
    return MallocSlow(size);
}

inline void PoolAllocator::CachedFree(void* p)
{
    // The class from the page table of classes, the block's shape from the
    // table of block starts: the page's header is read only on the slow
    // path, which checks all of it (and reports a pointer that is no block).
    const uint32_t address = host::Addr32(p);
    const uint32_t cls = __atomic_load_n(&ms_auc_PageClass[address >> 12], __ATOMIC_RELAXED);
    const uint32_t offset = (address & 0xFFF) - static_cast<uint32_t>(sizeof(PoolAllocatorPage));
    const uint32_t slot = offset >> 4;
    PoolThreadCache& t = PoolCacheOfThread();
    const uint32_t k = cls - 1;
    PoolCacheClass& c = t.ast_Classes[k & (ClassCount - 1)];
    const uint32_t n = c.ul_Count;
    PoolFreeRun* run = static_cast<PoolFreeRun*>(p);
    const uint32_t b = 16 * cls;
    // A marked block may be free already: that is checked under the lock.
    if (__builtin_expect(k < ClassCount && (offset & 15) == 0 && offset < PoolAllocatorPage::BlockArea &&
                             g_st_PoolBlockStarts.IsStart(k, slot) && n < CacheDepth &&
                             t.ul_Generation == PoolCacheLoad(m_ul_Generation) && run->ul_Mark != PoolFreeRun::FreeMark,
                         1))
    {
        run->ul_Mark = PoolFreeRun::FreeMark;
        c.aul_Blocks[n] = host::Addr32(p);
        PoolCacheStore(c.ul_Count, n + 1);
        ++c.i_Allowance;
        ++t.i_AllowAllocs;
        t.l_AllowBytes += b;
        return;
    }
    FreeSlow(p);
}

inline uint32_t PoolAllocator::CachedBlockSize(void* p)
{
    PoolAllocatorPage* page = PageOf(p);
    CheckShape(page, p);
    return static_cast<PoolFreeRun*>(p)->ul_Mark == PoolFreeRun::FreeMark ? 0 : page->ul_BlockSize;
}
