// The pool allocator: constant-time small blocks from 4 KB pages.
#include "PoolAllocator.h"
#include "PoolAllocatorInline.h"

#include <cstdio>
#include <cstring>

#include "MemoryReport.h"
#include "PageManager.h"
#include "base/DebuggerStream.h"

namespace
{
const char* const PoolSource = "Extern/Base/common/src/base/memory/poolallocator";

} // namespace

bool PoolAllocator::ms_b_NoMallocWarning;
// One byte for each 4 KB page of a 32-bit address space (2^20 pages of 2^12 bytes). TakePage
// stores block size / 16 for a page it sets up, and every path that gives a page up stores 0
// first.
uint8_t PoolAllocator::ms_auc_PageClass[1u << 20];

bool PoolAllocator::ms_b_NoPageOwnerWarning;

PoolAllocator::PoolAllocator()
{
    // Zero is the end mark of the page lists and the free lists, so clearing the classes leaves
    // every list empty.
    std::memset(m_ast_Classes, 0, sizeof(m_ast_Classes));
    std::memset(&m_st_Totals, 0, sizeof(m_st_Totals));
    // Class k serves blocks of 16 * (k + 1) bytes: class 0 has 16, class 3 has 64. The way back,
    // used throughout, is k = size / 16 - 1.
    for (uint32_t k = 0; k < ClassCount; ++k)
        m_ast_Classes[k].ul_BlockSize = 16 * (k + 1);
    InitializeCriticalSection(&m_st_Lock);
    PageManager::GetInstance();
    m_i_Category = RegisterCategory(GetMemoryCategory(), "PoolAllocator-");
}

PoolAllocator::~PoolAllocator()
{
    // Whatever is still allocated is a leak: list it, then give every page back.
    DumpStatistics(Dump_Allocations);
    // Both calls above the delete enter the lock, so the critical section must go last.
    Reset();
    DeleteCriticalSection(&m_st_Lock);
}

// The page must be in the list that head and tail describe: a page without a neighbour on one side
// moves that end of the list instead. Taking out the only page sets both ends to 0.
void PoolAllocator::Unlink(uint32_t& head, uint32_t& tail, PoolAllocatorPage* page)
{
    if (page->ul_Prev)
        PageAt(page->ul_Prev)->ul_Next = page->ul_Next;
    else
        head = page->ul_Next;
    if (page->ul_Next)
        PageAt(page->ul_Next)->ul_Prev = page->ul_Prev;
    else
        tail = page->ul_Prev;
    page->ul_Prev = page->ul_Next = 0;
}

// The page must be in no list, since its links are overwritten. New pages go to the tail, so the
// page at the head keeps its place.
void PoolAllocator::Append(uint32_t& head, uint32_t& tail, PoolAllocatorPage* page)
{
    const uint32_t address = host::Addr32(page);
    page->ul_Prev = tail;
    page->ul_Next = 0;
    if (tail)
        PageAt(tail)->ul_Next = address;
    else
        head = address;
    tail = address;
}

// A class without a page with free blocks: a new page, or else the first
// larger class that has free blocks. Updates k and c to the class that serves.
PoolAllocatorPage* PoolAllocator::TakePage(uint32_t& k, PoolClass*& c, uint32_t size)
{
    PoolAllocatorPage* page = static_cast<PoolAllocatorPage*>(PageManager::GetInstance()->AllocPages(this, 1));
    if (page)
    {
        page->ul_GuardHead = PoolAllocatorPage::GuardHead;
        page->ul_BlockSize = c->ul_BlockSize;
        page->ul_InUse = 0;
        // The division rounds down; bytes left over at the end of the area belong to no block, and
        // the capacity bounds every later walk of the page.
        page->ul_Capacity = PoolAllocatorPage::BlockArea / c->ul_BlockSize;
        page->ul_GuardTail = PoolAllocatorPage::GuardTail;
        SetPageClass(page, static_cast<uint8_t>(c->ul_BlockSize / 16));
        const uint32_t first = host::Addr32(page->Blocks());
        // The whole area starts as one free run whose header lies in its first block. No list is
        // threaded through the blocks, so setting up a page costs the same for every block size.
        RunAt(first)->ul_Next = 0;
        RunAt(first)->ul_Count = page->ul_Capacity;
        page->ul_FreeList = first;
        Append(c->ul_FreeHead, c->ul_FreeTail, page);
        c->st_Stats.AddPages(1);
        m_st_Totals.AddPages(1);
        return page;
    }
    // No page: a larger class with free blocks serves the request.
    for (uint32_t j = k + 1; j < ClassCount; ++j)
    {
        // Only classes above k are tried, because smaller blocks could not hold the request. A
        // page on a free list has at least one free block, so its head can serve at once. The
        // caller must count with the new c; MallocSlow also compares k to keep such a block out of
        // the cache.
        if (m_ast_Classes[j].ul_FreeHead)
        {
            k = j;
            c = &m_ast_Classes[j];
            return PageAt(c->ul_FreeHead);
        }
    }
    nok::MemoryWarning(m_i_Category, &ms_b_NoMallocWarning, PoolSource, 136,
                       "PoolAllocator::Malloc(): Unable to find a suitable page for allocation! Size: %u. "
                       "Returning NULL.",
                       size);
    return nullptr;
}

// Keeps the rule that the free list holds only pages with a free block. The page stays in the
// class, so the full page count rises and the page count does not change.
void PoolAllocator::PageFilled(PoolClass* c, PoolAllocatorPage* page)
{
    Unlink(c->ul_FreeHead, c->ul_FreeTail, page);
    Append(c->ul_FullHead, c->ul_FullTail, page);
    c->st_Stats.AddFullPages(1);
    m_st_Totals.AddFullPages(1);
}

void PoolAllocator::PageFreed(PoolClass* c, PoolAllocatorPage* page, bool wasFull)
{
    // A full page that gets a block back can serve again and joins the tail of the free list. In
    // the other case the page leaves the class for good. The counters are lowered directly, which
    // leaves the peaks as they are.
    if (wasFull)
    {
        Unlink(c->ul_FullHead, c->ul_FullTail, page);
        Append(c->ul_FreeHead, c->ul_FreeTail, page);
        --c->st_Stats.ul_FullPages;
        --m_st_Totals.ul_FullPages;
    }
    else
    {
        Unlink(c->ul_FreeHead, c->ul_FreeTail, page);
        --c->st_Stats.ul_Pages;
        --m_st_Totals.ul_Pages;
        // The marks are wiped while the page still belongs to the pool; after FreePages its memory
        // must not be touched.
        page->ul_GuardHead = page->ul_GuardTail = 0;
        SetPageClass(page, 0);
        // At exit a late free may come after the page manager is gone: the page stays.
        if (PageManager* pages = PageManager::Peek())
            pages->FreePages(this, page, 1);
    }
}

void PoolAllocator::ReportInvalidBlock(uint32_t address)
{
    nok::MemoryFatal(m_i_Category, PoolSource, __LINE__, "PoolAllocator::Free(): Invalid block at address: 0x%08X",
                     address);
}

// Looks for the address in the caches first, then among the runs of the page's free list. A block
// in a cache still counts as handed out, so the page's own list does not show it.
void PoolAllocator::CheckFreeListFor(PoolAllocatorPage* page, uint32_t address)
{
    if (m_pst_Caches && IsCached(address, page->ul_BlockSize / 16 - 1))
        nok::MemoryFatal(m_i_Category, PoolSource, __LINE__,
                         "PoolAllocator::Free(): Block at address 0x%08X is already free!", address);
    uint32_t walked = 0;
    // A sound list has no more runs than the page has blocks, so the bound also ends the walk of a
    // list that loops.
    for (uint32_t r = page->ul_FreeList; r && walked <= page->ul_Capacity; r = RunAt(r)->ul_Next, ++walked)
    {
        if (r == address)
            nok::MemoryFatal(m_i_Category, PoolSource, __LINE__,
                             "PoolAllocator::Free(): Block at address 0x%08X is already free!", address);
    }
}

void* PoolAllocator::Malloc(uint32_t size)
{
    return MallocBlock(size);
}

void PoolAllocator::Free(void* p)
{
    FreeBlock(p);
}

// A null block makes this a plain Malloc. Size 0 does not free: the block stays or moves to a
// smaller one. When growing fails the result is null and the caller still owns p; when shrinking
// fails p itself is returned.
void* PoolAllocator::Realloc(void* p, uint32_t size)
{
    if (!p)
        return Malloc(size);
    // The main heap's pool moves a block through the thread's cache (a
    // marked block may be free: that is checked under the lock below).
    if (this == nok::g_apst_Allocators[nok::Allocator_Pool])
    {
        PoolAllocatorPage* page = PageOf(p);
        CheckShape(page, p);
        const uint32_t b = page->ul_BlockSize;
        // Rounded up to 16 in 64 bits: 100 gives 112, and 0xFFFFFFFF gives 0x100000000, where 32
        // bits would wrap to 0 and look like a shrink.
        const uint64_t c = (static_cast<uint64_t>(size) + 15) & ~static_cast<uint64_t>(15);
        // A block moves when it is too small or when less than half would be used. With b = 128,
        // size 48 moves, while size 50 rounds to 64 and stays. A 16-byte block has no smaller
        // class to move to. A block that stays goes on to the locked part, which corrects the
        // counters.
        if (static_cast<PoolFreeRun*>(p)->ul_Mark != PoolFreeRun::FreeMark && (c > b || (c < b / 2 && b != 16)))
        {
            void* q = size <= MaxBlockSize ? CachedMalloc(size) : nullptr;
            if (!q)
                return c > b ? nullptr : p; // the block stays valid
            // The requested size is not kept, so the block size bounds the copy. It must come
            // before the free, which writes into the block.
            std::memcpy(q, p, b < size ? b : size);
            CachedFree(p);
            return q;
        }
    }
    EnterCriticalSection(&m_st_Lock);
    PoolAllocatorPage* page = PageOf(p);
    CheckBlock(page, p);
    const uint32_t b = page->ul_BlockSize;
    const uint64_t c = (static_cast<uint64_t>(size) + 15) & ~static_cast<uint64_t>(15);
    void* result = p;
    if (c > b || (c < b / 2 && b != 16))
    {
        void* q = MallocLocked(size);
        if (q)
        {
            std::memcpy(q, p, b < size ? b : size);
            FreeLocked(p);
            result = q;
        }
        else if (c > b)
            result = nullptr; // the block stays valid
    }
    else if (m_pst_Caches)
    {
        // Cached blocks are in the counters: the peaks come from exact sums.
        m_ast_Classes[b / 16 - 1].st_Stats.ul_Requested += size - b;
        // Here size is at most b, so the unsigned difference is zero or wraps, and adding it
        // lowers the sum: size 100 in a 112-byte block takes off 12.
        m_st_Totals.ul_Requested += size - b;
        // This also advances the epoch, so allowances worked out from the old sums no longer hold.
        RecountPeaks(b / 16 - 1);
    }
    else
    {
        m_ast_Classes[b / 16 - 1].st_Stats.ChangeRequested(size - b);
        m_st_Totals.ChangeRequested(size - b);
    }
    LeaveCriticalSection(&m_st_Lock);
    return result;
}

void PoolAllocator::Reset()
{
    EnterCriticalSection(&m_st_Lock);
    // Blocks held in threads' caches go with their pages.
    __atomic_store_n(&m_ul_Generation, m_ul_Generation + 1, __ATOMIC_RELAXED);
    // A new epoch makes every cache's allowance stale. The new generation makes SumCached and
    // IsCached skip the old caches until BindCache empties them.
    __atomic_store_n(&m_ul_Epoch, m_ul_Epoch + 1, __ATOMIC_RELAXED);
    PageManager* pm = PageManager::Peek();
    for (uint32_t k = 0; k < ClassCount; ++k)
    {
        PoolClass* c = &m_ast_Classes[k];
        c->st_Stats.ClearCurrent();
        uint32_t* heads[2] = {&c->ul_FreeHead, &c->ul_FullHead};
        for (uint32_t* head : heads)
        {
            for (uint32_t a = *head; a;)
            {
                PoolAllocatorPage* page = PageAt(a);
                // The next link is read before the page is given back, as the page's header goes
                // with it.
                a = page->ul_Next;
                page->ul_GuardHead = page->ul_GuardTail = 0;
                SetPageClass(page, 0);
                if (pm)
                    pm->FreePages(this, page, 1);
            }
        }
        // The lists are dropped whole, so no page needs to be unlinked on its own.
        c->ul_FreeHead = c->ul_FreeTail = c->ul_FullHead = c->ul_FullTail = 0;
    }
    m_st_Totals.ClearCurrent();
    LeaveCriticalSection(&m_st_Lock);
}

void* PoolAllocator::MallocDbg(uint32_t size, uint32_t, const char*, uint32_t)
{
    EnterCriticalSection(&m_st_Lock);
    void* p = Malloc(size);
    LeaveCriticalSection(&m_st_Lock);
    return p;
}

void* PoolAllocator::ReallocDbg(void* p, uint32_t size, uint32_t, const char*, uint32_t)
{
    // Realloc may enter the same lock again. A critical section lets its owner do so, provided
    // each enter has its leave. The tag, file and line arguments are not used.
    EnterCriticalSection(&m_st_Lock);
    void* q = Realloc(p, size);
    LeaveCriticalSection(&m_st_Lock);
    return q;
}

void PoolAllocator::FreeDbg(void* p, const char*, uint32_t)
{
    EnterCriticalSection(&m_st_Lock);
    Free(p);
    LeaveCriticalSection(&m_st_Lock);
}

void* PoolAllocator::MoveTo(Allocator* target, void* p, uint32_t size)
{
    EnterCriticalSection(&m_st_Lock);
    // The block is checked under the lock before its page's block size is relied on for the move.
    CheckBlock(PageOf(p), p);
    void* q = MoveBlock(target, p, PageOf(p)->ul_BlockSize, size);
    LeaveCriticalSection(&m_st_Lock);
    return q;
}

void* PoolAllocator::MoveToDbg(Allocator* target, void* p, uint32_t size, uint32_t, const char*, uint32_t)
{
    return MoveTo(target, p, size);
}

void* PoolAllocator::operator new(size_t size)
{
    // The allocator object itself lives in the native heap, not in its own pages.
    return MallocOrThrow(nok::GetAllocator(nok::Allocator_Native), static_cast<uint32_t>(size));
}

void PoolAllocator::operator delete(void* p)
{
    // Without a native allocator the object's memory is simply left.
    if (Allocator* native = nok::GetAllocator(nok::Allocator_Native))
        native->Free(p);
}

// The two filter arguments are ignored. The lock is held for the whole dump, so the pool's page
// lists stay put while they are walked.
void PoolAllocator::DumpStatistics(uint32_t flags, const uint32_t*, const uint32_t*, BlockWriter* stream,
                                   const char* header)
{
    EnterCriticalSection(&m_st_Lock);
    BlockWriter* out = stream ? stream : nok::DebuggerStream::GetInstance();
    if (!out)
    {
        LeaveCriticalSection(&m_st_Lock);
        return;
    }
    // Must precede all output: it returns the calling thread's cached blocks to their pages and
    // fills the views that the usage table reads.
    Publish();
    const uint32_t self = host::Addr32(this);
    if (header)
        out->Printf("%s", header);

    if (flags & Dump_Usage)
    {
        out->Printf("\r\nDumping usage statistics for PoolAllocator 0x%08X\tOverhead per alloc: %u\r\n", self, 0u);
        char first[64];
        std::snprintf(first, sizeof(first), "%-15s", "Pool Size");
        out->Printf("%s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\r\n", first,
                    "Curr. nbr alloc", "Curr. req size", "Curr. used size", "Curr. nbr pages", "Curr page size",
                    "Curr. nbr pages full", "Peak nbr alloc", "Peak req size", "Peak used size", "Peak nbr pages",
                    "Peak page size", "Peak nbr pages full");
        // One pass more than there are classes: the last one prints the totals.
        for (uint32_t k = 0; k <= ClassCount; ++k)
        {
            const AllocatorStats& s = k < ClassCount ? m_ast_View[k].st_Stats : m_st_ViewTotals;
            char name[16];
            if (k < ClassCount)
                std::snprintf(name, sizeof(name), "%u", m_ast_Classes[k].ul_BlockSize);
            else
                std::snprintf(name, sizeof(name), "%s", "TOTAL");
            std::snprintf(first, sizeof(first), "%-15s", name);
            out->Printf("%s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n", first,
                        s.ul_Allocs, s.ul_Requested, s.ul_Used, s.ul_Pages, s.ul_Pages * 4096, s.ul_FullPages,
                        s.ul_PeakAllocs, s.ul_PeakRequested, s.ul_PeakUsed, s.ul_PeakPages, s.ul_PeakPages * 4096,
                        s.ul_PeakFullPages);
        }
        out->Printf("\r\n");
    }
    if (flags & Dump_Tags)
        out->Printf("\r\nDumping tags statistics for PoolAllocator 0x%08X\tOverhead per alloc: %u\r\n", self, 0u);
    if (flags & Dump_Allocations)
    {
        bool opened = false;
        for (uint32_t k = 0; k < ClassCount; ++k)
        {
            PoolClass* c = &m_ast_Classes[k];
            if (!c->ul_FreeHead && !c->ul_FullHead)
                continue;
            // The title waits for the first class that owns a page, so a pool without pages prints
            // neither title nor end line.
            if (!opened)
                out->Printf("\r\nDumping allocations for PoolAllocator 0x%08X\r\n", self);
            opened = true;
            out->Printf("Pool: %u bytes\r\n", c->ul_BlockSize);
            for (uint32_t a = c->ul_FullHead; a; a = PageAt(a)->ul_Next)
                DumpPage(out, PageAt(a), true);
            for (uint32_t a = c->ul_FreeHead; a; a = PageAt(a)->ul_Next)
                DumpPage(out, PageAt(a), true);
        }
        if (opened)
            out->Printf("\r\nEnd of allocations for PoolAllocator 0x%08X\r\n", self);
    }
    if (flags & Dump_FreeLists)
    {
        out->Printf("\r\nDumping freelists for PoolAllocator 0x%08X\r\n", self);
        for (uint32_t k = 0; k < ClassCount; ++k)
        {
            PoolClass* c = &m_ast_Classes[k];
            // Full pages are passed too, but DumpPage prints nothing for a page without free runs.
            for (uint32_t a = c->ul_FullHead; a; a = PageAt(a)->ul_Next)
                DumpPage(out, PageAt(a), false);
            for (uint32_t a = c->ul_FreeHead; a; a = PageAt(a)->ul_Next)
                DumpPage(out, PageAt(a), false);
        }
        out->Printf("\r\nEnd of freelists for PoolAllocator 0x%08X\r\n", self);
    }
    out->Flush();
    LeaveCriticalSection(&m_st_Lock);
}
