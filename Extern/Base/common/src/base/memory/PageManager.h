// The page manager: runs of 4 KB pages for the pool and packed allocators,
// and the page table that tells the owner of every page.
//
// Pages come from metapages, committed ranges of 64 KB or more taken from the
// host's virtual memory and given back once they are wholly free: at once
// without an initial reservation, else past a bound on those kept mapped.
#pragma once

#include <cstdint>

#include "FreeRunSet.h"
#include "Ptr32.h"
#include "Win32.h"
#include "base/InstanceManager.h"

class Allocator;

// One entry per 4 KB page.
struct PageTableEntry
{
    enum : uint32_t
    {
        State_None = 0,      // never touched by the manager
        State_Free = 1,      // free page of a metapage
        State_PageTable = 2, // page holding the table itself
        State_Run = 3,       // page of a run handed to an allocator
        RunMask = 0x00FFFFFFu,
        StateShift = 24,
    };

    Ptr32<Allocator> pst_Owner;
    uint32_t ul_RunAndState; // low 24 bits: page number of the run's first page; top 8 bits: state

    uint32_t GetState() const { return ul_RunAndState >> StateShift; }
    uint32_t GetRunPage() const { return ul_RunAndState & RunMask; }
};
static_assert(sizeof(PageTableEntry) == 8);

// A committed range of pages (its record comes from the native allocator).
struct Metapage
{
    TreeNode st_ByEnd;    // in a set ordered by end address
    TreeNode st_BySerial; // in a set ordered by serial number
    uint32_t ul_Base;
    uint32_t ul_FirstPage;
    uint32_t ul_End;
    FreeRunSet st_FreePages;
    uint32_t ul_Size;
    uint32_t ul_PageCount;
    uint32_t ul_PagesInUse;
    uint32_t ul_Serial;
    uint32_t ul_FreePages;
    uint32_t ul_PagesOut;
    uint32_t ul_RunsOut;
    uint32_t ul_PeakFreePages;
    uint32_t ul_PeakPagesOut;
    uint32_t ul_PeakRunsOut;
};

// The host's virtual memory, as the page manager sees it.
class PageManagerNative
{
public:
    static PageManagerNative* GetInstance();

    PageManagerNative();
    // The lowest and highest application addresses.
    uintptr_t GetMinAddress() const { return m_ul_Min; }
    uintptr_t GetMaxAddress() const { return m_ul_Max; }
    void* Commit(uint32_t size);
    void Release(void* p);

    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    static void Exit();
    uintptr_t m_ul_Min;
    uintptr_t m_ul_Max;
};

class PageManager
{
public:
    enum : uint32_t
    {
        PageSize = 4096,
        PageShift = 12,
        GrowthSize = 0x10000,
        // The first metapage, kept for the whole run: releasing and mapping
        // metapages again as a heap breathes costs far more than the blocks.
        InitialReservation = 0x800000,
        // Wholly free metapages beyond the first stay mapped up to this
        // total, with an initial reservation: the next large runs reuse them.
        KeptLimit = 0x1000000,
    };

    static PageManager* GetInstance();
    // The instance, without creating it (null before creation and after exit).
    static PageManager* Peek() { return ms_Slot.m_pInstance; }
    // True once the page manager was destroyed at exit.
    static bool IsDead() { return ms_Slot.m_bCreated && !ms_Slot.m_pInstance; }

    PageManager();
    ~PageManager();

    void* AllocPages(Allocator* owner, uint32_t count);
    void FreePages(Allocator* owner, void* run, uint32_t count);
    // Adds the `extra` pages right after a run of `count` pages to it, when
    // they are free in the same metapage; false otherwise.
    bool ExtendRun(Allocator* owner, void* run, uint32_t count, uint32_t extra);

    // The page-table entry of an address; null outside the table's range.
    // Read without a lock: a page changes owner only while no block of it is live.
    static PageTableEntry* Entry(const void* p)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        if (a < ms_ul_TableBase || a >= ms_ul_TableEnd)
            return nullptr;
        return ms_pst_Table + ((a - ms_ul_TableBase) >> PageShift);
    }
    // Address of the first page of the run holding p (p must lie in a run).
    static uintptr_t RunStart(const PageTableEntry* e)
    {
        return ms_ul_TableBase + (static_cast<uintptr_t>(e->GetRunPage()) << PageShift);
    }

    // Tuning (tests): initial reservation, maximum total size, growth size.
    void SetLimits(uint32_t initial, uint32_t maximum, uint32_t growth);
    uint32_t GetReservedBytes() const { return m_ul_Reserved; }
    uint32_t GetReservedPages() const { return m_ul_ReservedPages; }
    uint32_t GetPagesOut() const { return m_ul_PagesOut; }
    uint32_t GetRunsOut() const { return m_ul_RunsOut; }
    uint32_t GetMetapageCount() const;
    // The metapage holding an address, or null.
    const Metapage* FindMetapage(const void* p) const;
    // Checks every metapage's free-run set against the page table.
    bool Validate() const;

private:
    static void Exit();
    Metapage* NewMetapage(uint32_t count);
    void MarkPages(uint32_t first, uint32_t count, Allocator* owner, uint32_t state, uint32_t runPage);
    uint32_t PageNumber(uint32_t address) const
    {
        return static_cast<uint32_t>((address - ms_ul_TableBase) >> PageShift);
    }
    void ListMetapage(Metapage* m, bool hasFree);
    void UnlistMetapage(Metapage* m, bool hasFree);
    Metapage* Containing(uint32_t address, uint32_t bytes, bool* hasFree) const;
    const Metapage* Oldest() const;
    // The bytes of the wholly free metapages kept mapped, the oldest aside.
    uint32_t KeptBytes() const;
    // Gives every one of them back; false when there was none.
    bool ReleaseKeptMetapages();
    void ReleaseMetapage(Metapage* m);
    static Metapage* FromByEnd(TreeNode* n);
    static Metapage* FromBySerial(TreeNode* n);

    static SingletonSlot<PageManager> ms_Slot;
    static PageTableEntry* ms_pst_Table;
    static uintptr_t ms_ul_TableBase;
    static uintptr_t ms_ul_TableEnd;

    uint32_t m_ul_InitialSize;
    uint32_t m_ul_MaximumSize;
    uint32_t m_ul_GrowthSize;
    uint32_t m_ul_Reserved;
    PageTableEntry* m_pst_Table;
    uint32_t m_ul_TableBytes;
    TreeSet m_st_FreeByEnd;
    TreeSet m_st_FreeBySerial;
    TreeSet m_st_FullByEnd;
    TreeSet m_st_FullBySerial;
    uint32_t m_ul_ReservedPages;
    uint32_t m_ul_PagesOut;
    uint32_t m_ul_RunsOut;
    uint32_t m_ul_PeakReservedPages;
    uint32_t m_ul_PeakPagesOut;
    uint32_t m_ul_PeakRunsOut;
    CRITICAL_SECTION m_st_Lock;

public:
    static void* operator new(size_t size);
    static void operator delete(void* p);
};
