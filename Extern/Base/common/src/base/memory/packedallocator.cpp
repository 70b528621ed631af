// The packed allocator: best-fit blocks in runs of pages.
#include "PackedAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "MemoryReport.h"
#include "PageManager.h"
#include "base/DebuggerStream.h"

namespace
{
const char* const PackedSource = "Extern/Base/common/src/base/memory/packedallocator";

// Block and run addresses are kept as 32-bit numbers here. The cast drops the upper half of a
// pointer, so it loses nothing only for memory below 4 GB; At() turns such a number back into a
// pointer.
inline uint32_t Addr(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

template <class T> inline T* At(uint32_t address)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
} // namespace

// One flag for all instances, since it is static; MallocLocked passes its address along with the
// warning for a failed allocation.
bool PackedAllocator::ms_b_NoMallocWarning;

// The tree node is embedded in the run's header, so stepping back by its offset gives the run.
// Null passes through, which lets the result of a tree lookup be converted directly.
PackedAllocatorPage* PackedAllocator::FromNode(const TreeNode* n)
{
    return n ? reinterpret_cast<PackedAllocatorPage*>(reinterpret_cast<uintptr_t>(n) -
                                                      offsetof(PackedAllocatorPage, st_Node))
             : nullptr;
}

PackedAllocator::PackedAllocator(const char* name, uint32_t keepThreshold)
{
    std::memset(&m_st_Totals, 0, sizeof(m_st_Totals));
    m_st_Space.Init();
    m_st_Full.Init();
    m_ul_KeepThreshold = keepThreshold;
    InitializeCriticalSection(&m_st_Lock);
    PageManager::GetInstance();
    m_i_Category = RegisterCategory(GetMemoryCategory(), name);
}

// The order matters: the dump lists blocks still allocated before Reset gives their runs back, and
// the lock goes last because both calls enter it.
PackedAllocator::~PackedAllocator()
{
    DumpStatistics(Dump_Allocations);
    Reset();
    DeleteCriticalSection(&m_st_Lock);
}

// Finds the run through the page table entry of the address, or returns null when there is no
// entry. Unlike CheckBlock it tests neither the owner nor the block's guard.
PackedAllocatorPage* PackedAllocator::RunOf(const void* p)
{
    const PageTableEntry* e = PageManager::Entry(p);
    return e ? reinterpret_cast<PackedAllocatorPage*>(PageManager::RunStart(e)) : nullptr;
}

// Decides which set a run belongs to. A run above BigRunPages counts as full as soon as it holds
// one block, however much space is left. Any other run is full once its longest free run is no
// larger than the threshold: with a threshold of 64, a longest run of 64 is full and one of 80 is
// not.
bool PackedAllocator::IsFull(const PackedAllocatorPage* run, uint32_t longest) const
{
    return (run->ul_PageCount > PackedAllocatorPage::BigRunPages && run->ul_InUse > 0) || m_ul_KeepThreshold >= longest;
}

// Serves a request from the run in m_st_Space whose longest free run fits most tightly, or from
// newly allocated pages. The caller holds the lock. The length d includes the 16-byte block header
// and is a multiple of 16, at least 48: size 10 gives 48, and size 100 gives 131 & ~15 = 128,
// which leaves 112 usable bytes.
void* PackedAllocator::MallocLocked(uint32_t size)
{
    // Lengths beyond what the page table can hold cannot be served (and
    // would wrap around in the rounding below).
    const uint32_t d = size > 0xFFF00000u ? 0xFFFFFFFFu : (size + 16 > 39 ? (size + 31) & ~15u : 48u);

    PackedAllocatorPage* run = nullptr;
    // The last node has the largest key, so this one comparison tells whether any listed run can
    // serve d. Full runs are not searched, even if they still have a little room.
    const TreeNode* last = m_st_Space.Last();
    if (last && last->ul_Key >= d)
        run = FromNode(m_st_Space.LowerBound(d));
    else
    {
        // A new run has at least 4 pages, so small blocks share it. A longer request gets its own
        // count with room for the run's header: d = 20000 gives 20127 / 4096 + 1 = 5 pages. For
        // the oversize marker 0xFFFFFFFF the addition wraps and would yield 4, which is why the
        // marker skips AllocPages below.
        const uint32_t pages = (d < 3969 || (d + 127) / 4096 < 3) ? 4 : (d + 127) / 4096 + 1;
        run = d == 0xFFFFFFFFu ? nullptr
                               : static_cast<PackedAllocatorPage*>(PageManager::GetInstance()->AllocPages(this, pages));
        if (!run)
        {
            nok::MemoryWarning(m_i_Category, &ms_b_NoMallocWarning, PackedSource, 121,
                               "PackedAllocator::Malloc(): Unable to find a suitable page for allocation! Size: %u. "
                               "Returning NULL.",
                               size);
            return nullptr;
        }
        // Zeroing also sets ul_InUse to 0 and uc_InFullSet to 0. The latter must agree with the
        // insertion into m_st_Space below, because PlaceAfterTake relies on the flag to know which
        // set holds the run.
        std::memset(run, 0, sizeof(*run));
        run->ul_GuardHead = PackedAllocatorPage::GuardHead;
        run->ul_GuardTail = PackedAllocatorPage::GuardTail;
        run->ul_PageCount = pages;
        run->st_FreeRuns.Init(1);
        run->st_FreeRuns.Insert(run->AreaStart(), run->AreaBytes());
        run->ul_Longest = run->AreaBytes();
        m_st_Space.Insert(&run->st_Node, run->ul_Longest);
        m_st_Totals.AddPages(pages);
    }

    uint32_t length;
    // The length handed out comes back separately from d, and the usable size is derived from it.
    // FreeLocked later rebuilds the length as usable size plus header, so the two must match
    // exactly.
    const uint32_t start = run->st_FreeRuns.Take(d, &length);
    PackedBlock* block = At<PackedBlock>(start);
    block->ul_Guard = PackedBlock::Guard;
    block->ul_Usable = length - sizeof(PackedBlock);
    block->aul_Pad[0] = block->aul_Pad[1] = 0;
    ++run->ul_InUse;
    m_st_Totals.AddAlloc(block->ul_Usable, block->ul_Usable);

    // The run is still listed under its free space from before the take, so it has to be filed
    // again before the lock is released.
    PlaceAfterTake(run);
    return block + 1;
}

// Brings the run's set, key, flag and page totals back in line after its free space changed. It
// expects the run to be linked in the set named by uc_InFullSet, with ul_Longest still holding the
// previous value.
void PackedAllocator::PlaceAfterTake(PackedAllocatorPage* run)
{
    const uint32_t longest = run->st_FreeRuns.Longest();
    const bool full = IsFull(run, longest);
    if (full == (run->uc_InFullSet != 0))
    {
        // Same set: the run moves only when its key leaves its neighbours' order.
        TreeSet& set = full ? m_st_Full : m_st_Space;
        if (longest != run->ul_Longest)
        {
            // With neighbours keyed 200 and 500, a key going from 400 to 250 is overwritten in
            // place, while 100 would break the order and needs a removal and a new insertion.
            // Equal keys may stand next to each other.
            const TreeNode* prev = TreeSet::Prev(&run->st_Node);
            const TreeNode* next = TreeSet::Next(&run->st_Node);
            if ((prev && longest < prev->ul_Key) || (next && longest > next->ul_Key))
            {
                set.Remove(&run->st_Node);
                set.Insert(&run->st_Node, longest);
            }
            else
                run->st_Node.ul_Key = longest;
        }
    }
    else if (full)
    {
        // The node has a single set of links, so it must leave one set before it enters the other.
        // The flag and the full-page total change along with it.
        m_st_Space.Remove(&run->st_Node);
        m_st_Full.Insert(&run->st_Node, longest);
        run->uc_InFullSet = 1;
        m_st_Totals.AddFullPages(run->ul_PageCount);
    }
    else
    {
        // A run that grew by pages can have room again.
        m_st_Full.Remove(&run->st_Node);
        m_st_Space.Insert(&run->st_Node, longest);
        run->uc_InFullSet = 0;
        m_st_Totals.ul_FullPages -= run->ul_PageCount;
    }
    // Stored last, since the comparison above needs the old value.
    run->ul_Longest = longest;
}

// Tries to enlarge a block to rounded usable bytes without moving it. The caller holds the lock,
// has checked p, and passes a multiple of 16 above the present usable size. On false the block is
// unchanged, though its run may have gained pages.
bool PackedAllocator::GrowInPlace(PackedAllocatorPage* run, void* p, uint32_t rounded)
{
    PackedBlock* block = BlockOf(p);
    const uint32_t u = block->ul_Usable;
    // What follows a block is another block or the start of a free run.
    const uint32_t areaEnd = run->AreaStart() + run->AreaBytes();
    // The block's usable bytes end at p + u, so only free space starting exactly there can be
    // joined to it. A result of 0 means nothing was taken.
    uint32_t taken = run->st_FreeRuns.TakeAtKnown(Addr(p) + u, rounded - u, areaEnd);
    if (!taken && run->ul_InUse == 1)
    {
        // Alone in its run: the run takes the pages after it when they are
        // free. A block that keeps growing would come back for every step:
        // the run doubles when the pages are there, though never past the
        // size that serves one block at a time; a run past that size serves
        // the block alone and grows by half.
        const uint64_t runEnd = static_cast<uint64_t>(Addr(run)) + run->ul_PageCount * 4096ull;
        // The shortfall is rounded up to whole pages: 5000 bytes past the end of the run need
        // (5000 + 4095) / 4096 = 2. When wanted lies within the run the subtraction wraps, so
        // needed is used only under the wanted > runEnd test below.
        const uint64_t wanted = static_cast<uint64_t>(Addr(p)) + rounded;
        const uint32_t needed = static_cast<uint32_t>((wanted - runEnd + 4095) / 4096);
        const uint32_t count = run->ul_PageCount;
        const uint32_t room = count < PackedAllocatorPage::BigRunPages ? PackedAllocatorPage::BigRunPages - count : 0;
        const uint32_t more = count > PackedAllocatorPage::BigRunPages ? count / 2 : std::min(count, room);
        // The larger of the two is tried first: if 2 pages are needed and doubling would add 4, it
        // asks for 4 and falls back to 2. A large enough need can therefore still take the run
        // past BigRunPages.
        const uint32_t ahead = needed > more ? needed : more;
        PageManager* pages = PageManager::Peek();
        uint32_t extra = 0;
        if (wanted > runEnd && pages)
        {
            if (pages->ExtendRun(this, run, run->ul_PageCount, ahead))
                extra = ahead;
            else if (ahead != needed && pages->ExtendRun(this, run, run->ul_PageCount, needed))
                extra = needed;
        }
        if (extra)
        {
            // The page count and totals must include the added pages, because releasing the run
            // later subtracts its whole ul_PageCount from them.
            run->ul_PageCount += extra;
            m_st_Totals.AddPages(extra);
            if (run->uc_InFullSet)
                m_st_Totals.AddFullPages(extra);
            // The new pages first become free space of the run, and the block then takes its share
            // from there. areaEnd was computed before the run grew, hence the added length in the
            // second attempt.
            run->st_FreeRuns.Insert(static_cast<uint32_t>(runEnd), extra * 4096);
            taken = run->st_FreeRuns.TakeAtKnown(Addr(p) + u, rounded - u, areaEnd + extra * 4096);
            if (!taken)
                PlaceAfterTake(run); // the run is listed under its new free space
        }
    }
    if (!taken)
        return false;
    // Grows by what was actually taken rather than by what was asked for, so that the block still
    // reaches exactly to whatever follows it.
    block->ul_Usable = u + taken;
    m_st_Totals.Grow(taken);
    PlaceAfterTake(run);
    return true;
}

// A pointer that is not a live block here would corrupt the run: report it.
PackedAllocatorPage* PackedAllocator::CheckBlock(void* p)
{
    // The tests run from the outside in: the page table must show a run owned by this allocator
    // before its header is read, and the header before the block's fields count. The
    // short-circuiting && keeps a null entry from being followed.
    const PageTableEntry* e = PageManager::Entry(p);
    PackedAllocatorPage* run = nullptr;
    bool valid = e && e->GetState() == PageTableEntry::State_Run && e->pst_Owner.Get() == this &&
                 (reinterpret_cast<uintptr_t>(p) & 15) == 0;
    if (valid)
    {
        run = reinterpret_cast<PackedAllocatorPage*>(PageManager::RunStart(e));
        const PackedBlock* block = BlockOf(p);
        // Both run guards are cleared when a run is released and the block guard when a block is
        // freed, so stale pointers fail here. The end of the block is compared in 64 bits so that
        // a corrupt size cannot wrap around and pass.
        valid = run->ul_GuardHead == PackedAllocatorPage::GuardHead &&
                run->ul_GuardTail == PackedAllocatorPage::GuardTail && Addr(block) >= run->AreaStart() &&
                block->ul_Guard == PackedBlock::Guard && run->ul_InUse != 0 &&
                static_cast<uint64_t>(Addr(p)) + block->ul_Usable <=
                    static_cast<uint64_t>(run->AreaStart()) + run->AreaBytes();
    }
    if (!valid)
        nok::MemoryFatal(m_i_Category, PackedSource, __LINE__,
                         "PackedAllocator::Free(): Invalid or already freed block at address: 0x%08X", Addr(p));
    return run;
}

// Returns a block to its run and refiles the run, or releases the run when that was its last
// block. The caller holds the lock.
void PackedAllocator::FreeLocked(void* p)
{
    PackedAllocatorPage* run = CheckBlock(p);
    PackedBlock* block = BlockOf(p);
    // Read before the insertion below, because a free run keeps its bookkeeping in its own memory
    // and may overwrite the block's header.
    const uint32_t usable = block->ul_Usable;
    m_st_Totals.RemoveAlloc(usable, usable);

    const bool wasFull = run->uc_InFullSet != 0;
    TreeSet& from = wasFull ? m_st_Full : m_st_Space;
    // A freed block loses its guard, so a second free of it is caught.
    block->ul_Guard = 0;
    run->st_FreeRuns.Insert(Addr(block), usable + sizeof(PackedBlock));
    --run->ul_InUse;
    const uint32_t longest = run->st_FreeRuns.Longest();

    if (run->ul_InUse)
    {
        const bool isFull = IsFull(run, longest);
        // Freeing can only lengthen the longest free run, so only the next neighbour can end up
        // out of order. With the next key at 500, growing from 200 to 300 just rewrites the key,
        // while 600 moves the node.
        const TreeNode* next = TreeSet::Next(&run->st_Node);
        if (longest != run->ul_Longest && ((next && longest > next->ul_Key) || (wasFull && !isFull)))
        {
            // A run can leave the full set here but not enter it: the longest free run has not
            // shrunk, and a big run that still holds a block was full already.
            from.Remove(&run->st_Node);
            if (!isFull)
            {
                m_st_Space.Insert(&run->st_Node, longest);
                run->uc_InFullSet = 0;
                if (wasFull)
                    m_st_Totals.ul_FullPages -= run->ul_PageCount;
            }
            else
                m_st_Full.Insert(&run->st_Node, longest);
        }
        else
            run->st_Node.ul_Key = longest;
        run->ul_Longest = longest;
        return;
    }

    // The node lies inside the run, so it must be unlinked before the pages go back; otherwise the
    // tree would keep pointing into released memory.
    from.Remove(&run->st_Node);
    if (wasFull)
        m_st_Totals.ul_FullPages -= run->ul_PageCount;
    m_st_Totals.ul_Pages -= run->ul_PageCount;
    // Clearing the guards makes CheckBlock reject old pointers into this run should its header
    // still be readable.
    run->ul_GuardHead = run->ul_GuardTail = 0;
    // At exit a late free may come after the page manager is gone: the run stays.
    if (PageManager* pages = PageManager::Peek())
        pages->FreePages(this, run, run->ul_PageCount);
}

void* PackedAllocator::Malloc(uint32_t size)
{
    EnterCriticalSection(&m_st_Lock);
    void* p = MallocLocked(size);
    LeaveCriticalSection(&m_st_Lock);
    return p;
}

void PackedAllocator::Free(void* p)
{
    if (!p)
        return;
    EnterCriticalSection(&m_st_Lock);
    FreeLocked(p);
    LeaveCriticalSection(&m_st_Lock);
}

// Tries growth in place first, then a new block with a copy. A null p acts as Malloc, while size 0
// does not free: the block is kept and returned.
void* PackedAllocator::Realloc(void* p, uint32_t size)
{
    if (!p)
        return Malloc(size);
    EnterCriticalSection(&m_st_Lock);
    PackedAllocatorPage* run = CheckBlock(p);
    const uint32_t u = BlockOf(p)->ul_Usable;
    // The size is rounded up to 16 in 64 bits, so 100 becomes 112 and 0xFFFFFFFF becomes
    // 0x100000000 instead of wrapping to 0. That value is then refused below.
    const uint64_t c = (static_cast<uint64_t>(size) + 15) & ~static_cast<uint64_t>(15);
    void* result = p;
    // A growing block takes the free space right after it when there is enough: no copy.
    if (u < c && c <= 0xFFF00000u && GrowInPlace(run, p, static_cast<uint32_t>(c)))
        result = p;
    else if (u < c || (c >= 48 && c < u / 2))
    {
        // Also reached for shrinking, but only when less than half of the block would stay in use:
        // from 1008 usable bytes, 400 moves and 600 stays. If no smaller block can be had, the old
        // one is returned, since it is still large enough.
        void* q = c > 0xFFFFFFFFu ? nullptr : MallocLocked(static_cast<uint32_t>(c));
        if (q)
        {
            // Copies the smaller of the two sizes, and does so before the free, which may
            // overwrite the old block or release its pages.
            std::memcpy(q, p, u < c ? u : static_cast<uint32_t>(c));
            FreeLocked(p);
            result = q;
        }
        else if (u < c)
            result = nullptr; // the block stays valid
    }
    else
        m_st_Totals.ChangeRequested(size - u);
    LeaveCriticalSection(&m_st_Lock);
    return result;
}

// Releases all runs at once, including those with live blocks, so pointers handed out earlier
// become invalid. The allocator itself can be used again afterwards.
void PackedAllocator::Reset()
{
    EnterCriticalSection(&m_st_Lock);
    m_st_Totals.ClearCurrent();
    PageManager* pm = PageManager::Peek();
    TreeSet* sets[2] = {&m_st_Space, &m_st_Full};
    for (TreeSet* set : sets)
    {
        // Fetches the first node anew each time, because the run holding the previous one may
        // already be released. Without a page manager the runs are only unlinked.
        while (TreeNode* n = set->First())
        {
            PackedAllocatorPage* run = FromNode(n);
            set->Remove(n);
            run->ul_GuardHead = run->ul_GuardTail = 0;
            if (pm)
                pm->FreePages(this, run, run->ul_PageCount);
        }
    }
    LeaveCriticalSection(&m_st_Lock);
}

void* PackedAllocator::MallocDbg(uint32_t size, uint32_t, const char*, uint32_t)
{
    // Malloc enters the same lock again; a critical section may be re-entered by the thread that
    // owns it, provided each entry is matched by a leave. The unnamed arguments are ignored.
    EnterCriticalSection(&m_st_Lock);
    void* p = Malloc(size);
    LeaveCriticalSection(&m_st_Lock);
    return p;
}

void* PackedAllocator::ReallocDbg(void* p, uint32_t size, uint32_t, const char*, uint32_t)
{
    EnterCriticalSection(&m_st_Lock);
    void* q;
    try
    {
        // This call can throw, and a critical section is not released by unwinding, so the handler
        // leaves it before passing the exception on.
        q = ReallocOrThrow(this, p, size);
    }
    catch (...)
    {
        LeaveCriticalSection(&m_st_Lock);
        throw;
    }
    LeaveCriticalSection(&m_st_Lock);
    return q;
}

void PackedAllocator::FreeDbg(void* p, const char*, uint32_t)
{
    EnterCriticalSection(&m_st_Lock);
    Free(p);
    LeaveCriticalSection(&m_st_Lock);
}

// The check comes first because the current size is read from the block's header, which means
// something only for a live block of this allocator.
void* PackedAllocator::MoveTo(Allocator* target, void* p, uint32_t size)
{
    CheckBlock(p);
    return MoveBlock(target, p, BlockOf(p)->ul_Usable, size);
}

void* PackedAllocator::MoveToDbg(Allocator* target, void* p, uint32_t size, uint32_t, const char*, uint32_t)
{
    return MoveTo(target, p, size);
}

// The allocator object itself lives in the native heap, so creating one does not depend on a
// packed allocator existing already.
void* PackedAllocator::operator new(size_t size)
{
    return MallocOrThrow(nok::GetAllocator(nok::Allocator_Native), static_cast<uint32_t>(size));
}

void PackedAllocator::operator delete(void* p)
{
    // If the native allocator is already gone, the object's memory is simply left alone.
    if (Allocator* native = nok::GetAllocator(nok::Allocator_Native))
        native->Free(p);
}

// Lists one run: its blocks (allocations) or its free runs.
void PackedAllocator::DumpRun(BlockWriter* out, PackedAllocatorPage* run, bool allocations)
{
    const uint32_t start = run->AreaStart();
    const uint32_t end = start + run->AreaBytes();
    // Walk the area in address order; the walk is consistent when it ends
    // exactly at the end with every byte and block accounted for.
    auto walk = [&](bool print) -> bool
    {
        uint32_t cursor = start;
        // The next free run in address order, or 0 when there are no more. Whatever lies at the
        // cursor is either this run or a block header.
        uint32_t nextFree = run->st_FreeRuns.FirstRun();
        uint64_t freeBytes = 0, usedBytes = 0;
        uint32_t blocks = 0;
        while (cursor < end)
        {
            if (cursor == nextFree)
            {
                const uint32_t length = FreeRunSet::RunLength(nextFree);
                freeBytes += length;
                cursor += length;
                nextFree = FreeRunSet::NextRun(nextFree);
                continue;
            }
            const PackedBlock* block = At<PackedBlock>(cursor);
            // Stops at a missing guard, at a free run the cursor has already passed, or at a block
            // reaching beyond the area, as following its size would lead to unrelated memory.
            if (block->ul_Guard != PackedBlock::Guard || (nextFree && nextFree < cursor) ||
                static_cast<uint64_t>(cursor) + sizeof(PackedBlock) + block->ul_Usable > end)
                return false;
            if (print)
                out->Printf("0x%08X\t%14u\r\n", cursor + 16, block->ul_Usable);
            usedBytes += block->ul_Usable + sizeof(PackedBlock);
            // A block at 0x1000 with 112 usable bytes is printed as 0x1010, the address its user
            // holds, and the cursor moves on by 128 to 0x1080.
            cursor += block->ul_Usable + sizeof(PackedBlock);
            ++blocks;
        }
        return cursor == end && freeBytes + usedBytes == run->AreaBytes() && blocks == run->ul_InUse;
    };

    if (allocations)
    {
        out->Printf("%-12s\t%12s\r\n", "Address", "Used size");
        // The count is printed only if the walk was consistent; lines written before a mismatch
        // stay in the output.
        if (walk(true))
            out->Printf("Number of allocations: %u\r\n\r\n", run->ul_InUse);
        return;
    }
    if (run->st_FreeRuns.Empty())
        return;
    out->Printf("\r\nFreelist PackedAllocatorPage: 0x%08X PageCount: %u PageSize: %u\r\n%-12s\t%12s\r\n", Addr(run),
                run->ul_PageCount, run->ul_PageCount * 4096, "Address", "size");
    uint32_t listed = 0;
    // Lists from the free runs' own links rather than from the walk, so they appear even when the
    // area is inconsistent; only the closing count depends on the walk.
    for (uint32_t r = run->st_FreeRuns.FirstRun(); r; r = FreeRunSet::NextRun(r), ++listed)
        out->Printf("0x%08X\t%16u\r\n", r, FreeRunSet::RunLength(r));
    if (listed && walk(false))
        out->Printf("Number of nodes: %u\r\n", listed);
}

void PackedAllocator::DumpStatistics(uint32_t flags, const uint32_t*, const uint32_t*, BlockWriter* stream,
                                     const char* header)
{
    // Held for the whole dump, so runs and blocks cannot change while the sets are being walked.
    EnterCriticalSection(&m_st_Lock);
    // Without a stream of the caller's the output goes to the debugger stream; if that does not
    // exist either, nothing is written.
    BlockWriter* out = stream ? stream : nok::DebuggerStream::GetInstance();
    if (!out)
    {
        LeaveCriticalSection(&m_st_Lock);
        return;
    }
    const uint32_t self = host::Addr32(this);
    if (header)
        out->Printf("%s", header);
    if (flags & Dump_Usage)
    {
        out->Printf("\r\nDumping memory usage statistics for PackedAllocator 0x%08X\tOverhead per alloc: %u\r\n", self,
                    16u);
        char first[32];
        std::snprintf(first, sizeof(first), "%-15s", "");
        out->Printf("%s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\r\n", first,
                    "Curr. nbr alloc", "Curr. req size", "Curr. used size", "Curr. nbr pages", "Curr page size",
                    "Curr. nbr pages full", "Peak nbr alloc", "Peak req size", "Peak used size", "Peak nbr pages",
                    "Peak page size", "Peak nbr pages full");
        const AllocatorStats& s = m_st_Totals;
        out->Printf("%s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n", first,
                    s.ul_Allocs, s.ul_Requested, s.ul_Used, s.ul_Pages, s.ul_Pages * 4096, s.ul_FullPages,
                    s.ul_PeakAllocs, s.ul_PeakRequested, s.ul_PeakUsed, s.ul_PeakPages, s.ul_PeakPages * 4096,
                    s.ul_PeakFullPages);
    }
    if (flags & Dump_Tags)
        out->Printf("\r\nDumping tags statistics for PackedAllocator 0x%08X\tOverhead per alloc: %u\r\n", self, 16u);
    if ((flags & (Dump_Allocations | Dump_FreeLists)) && (!m_st_Space.Empty() || !m_st_Full.Empty()))
    {
        out->Printf("\r\nDumping page statistics for PackedAllocator 0x%08X\r\n", self);
        const TreeSet* sets[2] = {&m_st_Space, &m_st_Full};
        for (const TreeSet* set : sets)
        {
            // Runs appear in order of their longest free run, not by address, and those with room
            // come before the full ones.
            for (TreeNode* n = set->First(); n; n = TreeSet::Next(n))
            {
                if (flags & Dump_Allocations)
                    DumpRun(out, FromNode(n), true);
                if (flags & Dump_FreeLists)
                    DumpRun(out, FromNode(n), false);
            }
        }
        out->Printf("\r\nEnd of page statistics for PackedAllocator 0x%08X\r\n", self);
    }
    out->Flush();
    LeaveCriticalSection(&m_st_Lock);
}
