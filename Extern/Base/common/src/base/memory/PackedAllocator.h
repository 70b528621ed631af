// The packed allocator (type 1, "BigAlloc"): blocks of any size cut best-fit
// from runs of contiguous 4 KB pages.
#pragma once

#include "Allocator.h"
#include "AllocatorStats.h"
#include "FreeRunSet.h"
#include "Win32.h"

// The header at the start of a run; the block area follows it.
struct PackedAllocatorPage
{
    enum : uint32_t
    {
        GuardHead = 0xBAAAAAABu,
        GuardTail = 0xEAAAAAAEu,
        HeaderSize = 128,
        BigRunPages = 25, // a larger run serves one block at a time
    };
    uint32_t ul_GuardHead;
    TreeNode st_Node; // in one of the allocator's two run sets
    FreeRunSet st_FreeRuns;
    uint32_t ul_Longest; // the key under which the run is listed
    uint32_t ul_InUse;
    uint32_t ul_PageCount;
    uint32_t ul_GuardTail;
    uint8_t uc_InFullSet;
    uint8_t auc_Pad[HeaderSize - 77];

    uint32_t AreaStart() const { return host_Addr(this) + HeaderSize; }
    uint32_t AreaBytes() const { return ul_PageCount * 4096 - HeaderSize; }
    static uint32_t host_Addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
};
static_assert(sizeof(PackedAllocatorPage) == 128);

// The header before every block.
struct PackedBlock
{
    enum : uint32_t
    {
        Guard = 0xB123456Bu,
    };
    uint32_t ul_Guard;
    uint32_t ul_Usable; // the block's length - 16
    uint32_t aul_Pad[2];
};
static_assert(sizeof(PackedBlock) == 16);

class PackedAllocator : public Allocator
{
public:
    PackedAllocator(const char* name, uint32_t keepThreshold);
    ~PackedAllocator() override;

    void* Malloc(uint32_t size) override;
    void Free(void* p) override;
    void Reset() override;
    void* Realloc(void* p, uint32_t size) override;
    void DumpStatistics(uint32_t flags, const uint32_t* lower = nullptr, const uint32_t* upper = nullptr,
                        BlockWriter* stream = nullptr, const char* header = nullptr) override;
    uint32_t GetMaxBlockSize() override { return 0xFFFFFFFFu; }
    int32_t GetCategory() override { return m_i_Category; }
    void* MallocDbg(uint32_t size, uint32_t reserved, const char* file, uint32_t line) override;
    // Raises nok::MemoryException instead of returning null.
    void* ReallocDbg(void* p, uint32_t size, uint32_t reserved, const char* file, uint32_t line) override;
    void FreeDbg(void* p, const char* file, uint32_t line) override;
    void* MoveTo(Allocator* target, void* p, uint32_t size) override;
    void* MoveToDbg(Allocator* target, void* p, uint32_t size, uint32_t reserved, const char* file,
                    uint32_t line) override;

    // Usable size of a block of this allocator.
    static uint32_t UsableSize(const void* p) { return BlockOf(p)->ul_Usable; }
    // The run holding a block (from the page table).
    static PackedAllocatorPage* RunOf(const void* p);
    const AllocatorStats& GetTotals() const { return m_st_Totals; }
    const TreeSet& GetRunsWithSpace() const { return m_st_Space; }
    const TreeSet& GetFullRuns() const { return m_st_Full; }
    static PackedAllocatorPage* FromNode(const TreeNode* n);

    static bool ms_b_NoMallocWarning;

    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    static PackedBlock* BlockOf(const void* p)
    {
        return reinterpret_cast<PackedBlock*>(reinterpret_cast<uintptr_t>(p) - sizeof(PackedBlock));
    }
    void* MallocLocked(uint32_t size);
    void FreeLocked(void* p);
    // Lists the run under its longest free block after space was taken from it.
    void PlaceAfterTake(PackedAllocatorPage* run);
    // Grows a block into the free run right after it; false when there is none big enough.
    bool GrowInPlace(PackedAllocatorPage* run, void* p, uint32_t rounded);
    PackedAllocatorPage* CheckBlock(void* p);
    bool IsFull(const PackedAllocatorPage* run, uint32_t longest) const;
    void DumpRun(BlockWriter* out, PackedAllocatorPage* run, bool allocations);

    AllocatorStats m_st_Totals;
    int32_t m_i_Category;
    CRITICAL_SECTION m_st_Lock;
    TreeSet m_st_Space;
    TreeSet m_st_Full;
    uint32_t m_ul_KeepThreshold;
};
