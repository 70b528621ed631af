// The pool allocator (type 0): blocks of 1 to 256 bytes in sixteen size
// classes of 16 to 256 bytes, each class cutting whole 4 KB pages.
#pragma once

#include "Allocator.h"
#include "AllocatorStats.h"
#include "Win32.h"

// The header of a pool page; the blocks follow it.
struct PoolAllocatorPage
{
    enum : uint32_t
    {
        GuardHead = 0xBAAAAAABu,
        GuardTail = 0xEAAAAAAEu,
        BlockArea = 4096 - 32,
    };
    uint32_t ul_GuardHead;
    uint32_t ul_Prev;
    uint32_t ul_Next;
    uint32_t ul_FreeList; // first free run, 0 when the page is full
    uint32_t ul_BlockSize;
    uint32_t ul_InUse;    // changed under the lock; read without it by CachedBlockSize
    uint32_t ul_Capacity; // 4064 / block size
    uint32_t ul_GuardTail;

    uint8_t* Blocks() { return reinterpret_cast<uint8_t*>(this) + sizeof(PoolAllocatorPage); }
};
static_assert(sizeof(PoolAllocatorPage) == 32);

// A run of free blocks, kept in its first block. A block freed by Free also
// carries a mark, so that a second free of it is caught without a search.
struct PoolFreeRun
{
    enum : uint32_t
    {
        FreeMark = 0xFEEEFEEEu,
    };
    uint32_t ul_Next;
    uint32_t ul_Count;
    uint32_t ul_Mark;
};

class PoolAllocator : public Allocator
{
public:
    enum : uint32_t
    {
        ClassCount = 16,
        MaxBlockSize = 256,
        // Per-thread cache (main heap only): blocks kept per class, and
        // blocks taken from the pages at once when a class runs dry.
        CacheDepth = 64,
        CacheRefill = 32,
    };

    struct PoolClass
    {
        AllocatorStats st_Stats;
        uint32_t ul_FreeHead; // pages with free blocks
        uint32_t ul_FreeTail;
        uint32_t ul_FullHead; // full pages
        uint32_t ul_FullTail;
        uint32_t ul_BlockSize;
    };

    PoolAllocator();
    ~PoolAllocator() override;

    void* Malloc(uint32_t size) override;
    void Free(void* p) override;
    void Reset() override;
    void* Realloc(void* p, uint32_t size) override;
    void DumpStatistics(uint32_t flags, const uint32_t* lower = nullptr, const uint32_t* upper = nullptr,
                        BlockWriter* stream = nullptr, const char* header = nullptr) override;
    uint32_t GetMaxBlockSize() override { return MaxBlockSize; }
    int32_t GetCategory() override { return m_i_Category; }
    void* MallocDbg(uint32_t size, uint32_t reserved, const char* file, uint32_t line) override;
    void* ReallocDbg(void* p, uint32_t size, uint32_t reserved, const char* file, uint32_t line) override;
    void FreeDbg(void* p, const char* file, uint32_t line) override;
    void* MoveTo(Allocator* target, void* p, uint32_t size) override;
    void* MoveToDbg(Allocator* target, void* p, uint32_t size, uint32_t reserved, const char* file,
                    uint32_t line) override;

    // The counters as they stand: blocks held in threads' caches count as free.
    const PoolClass& GetClass(uint32_t k) const;
    const AllocatorStats& GetTotals() const;
    // Block size of a block of this pool.
    static uint32_t BlockSizeOf(const void* p) { return PageOf(p)->ul_BlockSize; }
    static PoolAllocatorPage* PageOf(const void* p)
    {
        return reinterpret_cast<PoolAllocatorPage*>(reinterpret_cast<uintptr_t>(p) & ~static_cast<uintptr_t>(0xFFF));
    }

    // Malloc and Free without the virtual call (PoolAllocatorInline.h, for
    // the memory module).
    void* MallocBlock(uint32_t size);
    void FreeBlock(void* p);
    // The same through the calling thread's cache: no lock on a hit. Only
    // the main heap's pool is used this way.
    void* CachedMalloc(uint32_t size);
    void CachedFree(void* p);
    // Block size of a block about to leave the pool through CachedFree
    // (checked as CachedFree checks it); 0 when it carries the free mark,
    // for the caller to take the path checked under the lock.
    uint32_t CachedBlockSize(void* p);
    // Gives the blocks of a cache back at thread exit and forgets the cache.
    void RetireCache(struct PoolThreadCache* cache);

    // Set by the user to stop further showings of the Malloc warning.
    static bool ms_b_NoMallocWarning;
    static bool ms_b_NoPageOwnerWarning;

    static void* operator new(size_t size);
    static void operator delete(void* p);

    // By 4 KB page of the low 4 GB: the class of a live pool page plus one,
    // 0 for any other page. Changed under the pool's lock while no block of
    // the page is live; read by CachedFree without it, so that a free needs
    // no read of the page's header (whose lines all fall in one cache set).
    static uint8_t ms_auc_PageClass[1u << 20];

private:
    static PoolAllocatorPage* PageAt(uint32_t address);
    static void SetPageClass(PoolAllocatorPage* page, uint8_t value)
    {
        __atomic_store_n(&ms_auc_PageClass[static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page)) >> 12], value,
                         __ATOMIC_RELAXED);
    }
    static PoolFreeRun* RunAt(uint32_t address);
    void* MallocLocked(uint32_t size);
    // A block of class k from the pages (or of a larger class when no page
    // can be had: k and c follow); 0 when none. No statistics.
    uint32_t TakeBlockLocked(uint32_t& k, PoolClass*& c, uint32_t size);
    // Up to `wanted` more blocks of a class from its pages that have free
    // blocks, in the order single takes would give them; no new page, no
    // statistics. Returns how many.
    uint32_t TakeBlocksLocked(PoolClass* c, uint32_t* out, uint32_t wanted);
    // Puts a block back on its page. No check; ReleaseLocked counts it, PutBackLocked does not.
    void ReleaseLocked(PoolAllocatorPage* page, void* p);
    void PutBackLocked(PoolClass* c, PoolAllocatorPage* page, void* p);
    // The first n blocks of a cache class go back to their pages.
    void ReleaseCachedLocked(uint32_t k, const uint32_t* blocks, uint32_t n);
    // Thread cache: the slow paths, the sums over all caches and the peaks.
    void* MallocSlow(uint32_t size);
    void FreeSlow(void* p);
    void BindCache(struct PoolThreadCache* cache);
    void FlushCache(struct PoolThreadCache* cache);
    void SumCached(uint32_t* perClass) const;
    void RaisePeaks(uint32_t k, const uint32_t* cached);
    // A locked path raised the counts of class k: the peaks from exact sums,
    // and every thread's allowance is stale.
    void RecountPeaks(uint32_t k);
    void WorkOutAllowance(struct PoolThreadCache* cache, const uint32_t* cached);
    bool IsCached(uint32_t address, uint32_t k) const;
    void Publish();
    // Rare steps of Malloc and Free, kept out of line.
    PoolAllocatorPage* TakePage(uint32_t& k, PoolClass*& c, uint32_t size);
    void PageFilled(PoolClass* c, PoolAllocatorPage* page);
    void PageFreed(PoolClass* c, PoolAllocatorPage* page, bool wasFull);
    void FreeLocked(void* p);
    void CheckBlock(PoolAllocatorPage* page, void* p);
    void CheckShape(PoolAllocatorPage* page, void* p);
    [[noreturn]] void ReportInvalidBlock(uint32_t address);
    void CheckFreeListFor(PoolAllocatorPage* page, uint32_t address);
    void Unlink(uint32_t& head, uint32_t& tail, PoolAllocatorPage* page);
    void Append(uint32_t& head, uint32_t& tail, PoolAllocatorPage* page);
    // Page listings (flags 2 and 8).
    void DumpPage(BlockWriter* out, PoolAllocatorPage* page, bool allocations);

    PoolClass m_ast_Classes[ClassCount];
    AllocatorStats m_st_Totals;
    int32_t m_i_Category;
    CRITICAL_SECTION m_st_Lock;
    // Thread caches: their list, the epoch (changed whenever a thread works
    // out its allowance or a locked allocation raises the counts: every
    // other allowance is then stale) and the generation (changed by Reset:
    // cached blocks of an older generation are gone).
    struct PoolThreadCache* m_pst_Caches = nullptr;
    uint32_t m_ul_Epoch = 1;
    uint32_t m_ul_Generation = 1;
    // What GetClass and GetTotals hand out: the counters less the cached blocks.
    PoolClass m_ast_View[ClassCount];
    AllocatorStats m_st_ViewTotals;
};
