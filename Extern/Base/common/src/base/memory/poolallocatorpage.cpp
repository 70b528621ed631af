// Listings of one pool page for the statistics dumps.
#include <algorithm>

#include "MemoryReport.h"
#include "PageManager.h"
#include "PoolAllocator.h"
#include "base/BlockStream.h"

namespace
{
// A copy of one free run: the address of its first block and its length in blocks. Copies can be
// sorted without touching the page's own list.
struct RunEntry
{
    uint32_t ul_Address;
    uint32_t ul_Count;
};
} // namespace

// Runs under the pool's lock, after Publish. It lists either the blocks in use or the free runs,
// and prints nothing when the free list fails a check.
void PoolAllocator::DumpPage(BlockWriter* out, PoolAllocatorPage* page, bool allocations)
{
    const PageTableEntry* e = PageManager::Entry(page);
    // A page without a table entry counts as having no owner, and so ends in the warning below.
    Allocator* marked = e ? e->pst_Owner.Get() : nullptr;
    if (marked != this)
    {
        nok::MemoryWarning(GetMemoryCategory(), &ms_b_NoPageOwnerWarning,
                           "Extern/Base/common/src/base/memory/poolallocatorpage", 804,
                           "Invalid Page Owner while dumping memory statistics!. Allocator: 0x%08X. Page: 0x%08X. "
                           "Marked Owner: 0x%08X\n",
                           host::Addr32(this), host::Addr32(page), marked ? host::Addr32(marked) : 0u);
        return;
    }

    // The free list must be sound before it is walked for the listing.
    RunEntry runs[256];
    uint32_t count = 0;
    uint32_t freeBlocks = 0;
    const uint32_t blocks = host::Addr32(page->Blocks());
    const uint32_t areaEnd = blocks + page->ul_Capacity * page->ul_BlockSize;
    for (uint32_t r = page->ul_FreeList; r; r = reinterpret_cast<PoolFreeRun*>(static_cast<uintptr_t>(r))->ul_Next)
    {
        const PoolFreeRun* run = reinterpret_cast<PoolFreeRun*>(static_cast<uintptr_t>(r));
        // The count is tested before the array is written, which also stops a list that loops. The
        // address is compared with the start before the subtraction, which would wrap otherwise,
        // and the end is worked out in 64 bits so that a huge count cannot wrap.
        if (count == 256 || r < blocks || (r - blocks) % page->ul_BlockSize != 0 || run->ul_Count == 0 ||
            static_cast<uint64_t>(r) + static_cast<uint64_t>(run->ul_Count) * page->ul_BlockSize > areaEnd)
            return;
        runs[count].ul_Address = r;
        runs[count].ul_Count = run->ul_Count;
        ++count;
        freeBlocks += run->ul_Count;
    }
    // Free blocks and blocks in use must add up to the capacity.
    if (freeBlocks != page->ul_Capacity - page->ul_InUse)
        return;
    // The list is in no set address order, while the walk below goes upwards with a single index
    // into the runs.
    std::sort(runs, runs + count, [](const RunEntry& a, const RunEntry& b) { return a.ul_Address < b.ul_Address; });

    if (allocations)
    {
        out->Printf("%-12s\t%12s\r\n", "Address", "Used size");
        // Blocks held in other threads' caches are free, not allocations.
        const uint32_t k = page->ul_BlockSize / 16 - 1;
        uint32_t cached = 0;
        uint32_t next = 0;
        for (uint32_t a = blocks; a < areaEnd; a += page->ul_BlockSize)
        {
            if (next < count && a >= runs[next].ul_Address)
            {
                // Skip the free run.
                a = runs[next].ul_Address + (runs[next].ul_Count - 1) * page->ul_BlockSize;
                ++next;
                continue;
            }
            if (m_pst_Caches && IsCached(a, k))
            {
                ++cached;
                continue;
            }
            out->Printf("0x%08X\t%14u\r\n", a, page->ul_BlockSize);
        }
        // Cached blocks count as in use on the page: 10 in use with 3 cached prints 7.
        out->Printf("Number of allocations: %u\tMax number of allocations: %u\r\n\r\n", page->ul_InUse - cached,
                    page->ul_Capacity);
    }
    else if (count)
    {
        out->Printf("\r\nFreelist PoolAllocatorPage: 0x%08X(max alloc size: %u bytes)\r\n%-12s\t%12s\r\n",
                    host::Addr32(page), page->ul_BlockSize, "Address", "size");
        // The size column is in blocks, not bytes.
        for (uint32_t i = 0; i < count; ++i)
            out->Printf("0x%08X\t%14u\r\n", runs[i].ul_Address, runs[i].ul_Count);
        out->Printf("Number of nodes: %u\r\n", count);
    }
}
