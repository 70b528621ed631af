// The page manager, its metapages and the page table.
#include <cstddef>
#include <cstring>

#include "Allocator.h"
#include "MemoryReport.h"
#include "NativeAllocator.h"
#include "PageManager.h"
#include "base/Exception.h"

namespace
{
SingletonSlot<PageManagerNative> g_NativeSlot;
// Rises with each metapage mapped, so the trees keyed by serial are in order of age.
uint32_t g_ul_MetapageSerial;

void* NativeNew(size_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetAllocator(nok::Allocator_Native), static_cast<uint32_t>(size));
    return p;
}

void NativeDelete(void* p)
{
    if (Allocator* native = nok::GetAllocator(nok::Allocator_Native))
        native->Free(p);
}
} // namespace

// ---------------------------------------------------------------------------
// PageManagerNative

PageManagerNative* PageManagerNative::GetInstance()
{
    PageManagerNative* p = g_NativeSlot.m_pInstance;
    if (p)
        return p;
    return Singleton_Acquire(
        g_NativeSlot, "PageManagerNative", [] { return new PageManagerNative; }, &Exit);
}

// At exit the instances are forgotten but kept, with every metapage mapped:
// blocks of the main heap are still read by globals destroyed after this.
void PageManagerNative::Exit()
{
    Singleton_Release(g_NativeSlot, [](PageManagerNative*) {});
}

PageManagerNative::PageManagerNative()
{
    SYSTEM_INFO info;
    std::memset(&info, 0, sizeof(info));
    GetSystemInfo(&info);
    m_ul_Min = reinterpret_cast<uintptr_t>(info.lpMinimumApplicationAddress);
    m_ul_Max = reinterpret_cast<uintptr_t>(info.lpMaximumApplicationAddress);
    // Every engine address lies below 4 GB.
    if (m_ul_Max > 0xFFFFFFFFu)
        m_ul_Max = 0xFFFFFFFFu;
}

void* PageManagerNative::Commit(uint32_t size)
{
    // The system picks the address, and null comes back on failure. The pages read as zero, which
    // the page table depends on.
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void PageManagerNative::Release(void* p)
{
    // MEM_RELEASE requires a size of 0 and the exact address VirtualAlloc returned, which is why a
    // metapage stores ul_Base beside ul_FirstPage.
    VirtualFree(p, 0, MEM_RELEASE);
}

void* PageManagerNative::operator new(size_t size)
{
    return NativeNew(size);
}

void PageManagerNative::operator delete(void* p)
{
    NativeDelete(p);
}

// ---------------------------------------------------------------------------
// PageManager

SingletonSlot<PageManager> PageManager::ms_Slot;
PageTableEntry* PageManager::ms_pst_Table;
uintptr_t PageManager::ms_ul_TableBase;
uintptr_t PageManager::ms_ul_TableEnd;

PageManager* PageManager::GetInstance()
{
    PageManager* p = ms_Slot.m_pInstance;
    if (p)
        return p;
    return Singleton_Acquire(
        ms_Slot, "PageManager", [] { return new PageManager; }, &Exit);
}

void PageManager::Exit()
{
    Singleton_Release(ms_Slot, [](PageManager*) {});
}

void* PageManager::operator new(size_t size)
{
    return NativeNew(size);
}

void PageManager::operator delete(void* p)
{
    NativeDelete(p);
}

PageManager::PageManager()
{
    Allocator::GetMemoryCategory();
    nok::GetAllocator(nok::Allocator_Native);
    PageManagerNative* native = PageManagerNative::GetInstance();

    m_ul_InitialSize = InitialReservation;
    m_ul_MaximumSize = 0xFFFFFFFFu;
    m_ul_GrowthSize = GrowthSize;
    m_ul_Reserved = 0;
    m_st_FreeByEnd.Init();
    m_st_FreeBySerial.Init();
    m_st_FullByEnd.Init();
    m_st_FullBySerial.Init();
    m_ul_ReservedPages = m_ul_PagesOut = m_ul_RunsOut = 0;
    m_ul_PeakReservedPages = m_ul_PeakPagesOut = m_ul_PeakRunsOut = 0;

    // The range is widened to whole pages, in 64 bits because the end may be 0x100000000. For 4 KB
    // pages, 8-byte entries and a range from 0x10000 up to there, 0xFFFF0 entries take 0x7FFF80
    // bytes, rounded up to 0x800000.
    const uintptr_t base = native->GetMinAddress() & ~static_cast<uintptr_t>(PageSize - 1);
    const uintptr_t end =
        (static_cast<uint64_t>(native->GetMaxAddress()) + PageSize - 1) & ~static_cast<uint64_t>(PageSize - 1);
    const uint64_t entries = (end - base) >> PageShift;
    m_ul_TableBytes =
        static_cast<uint32_t>((entries * sizeof(PageTableEntry) + PageSize - 1) & ~static_cast<uint64_t>(PageSize - 1));
    m_pst_Table = static_cast<PageTableEntry*>(native->Commit(m_ul_TableBytes));
    // A throw here comes before the lock or any metapage exists, and the new expression returns
    // the object's memory through operator delete.
    if (!m_pst_Table)
        throw nok::MemoryException();
    // Newly committed pages read as zero: the table (8 MB for the whole low range) is not written here, so only
    // the pages that come to describe memory in use are ever touched.
    ms_ul_TableBase = base;
    ms_ul_TableEnd = end;
    ms_pst_Table = m_pst_Table;

    // The table's own pages are entered in it too, with a state that FreePages does not accept as
    // a run.
    const uint32_t tableAddress = host::Addr32(m_pst_Table);
    if (tableAddress >= base && tableAddress < end)
        MarkPages(PageNumber(tableAddress), m_ul_TableBytes >> PageShift, nullptr, PageTableEntry::State_PageTable,
                  PageNumber(tableAddress));

    InitializeCriticalSection(&m_st_Lock);
}

PageManager::~PageManager()
{
    // The lock goes at once, so no other thread may still be using the manager.
    DeleteCriticalSection(&m_st_Lock);
    // The table goes first: owner lookups from now on find no table.
    ms_pst_Table = nullptr;
    ms_ul_TableBase = ms_ul_TableEnd = 0;
    PageManagerNative* native = PageManagerNative::GetInstance();
    TreeSet* sets[2] = {&m_st_FreeBySerial, &m_st_FullBySerial};
    for (TreeSet* set : sets)
    {
        // First is asked again each time because the node lies inside the metapage just deleted.
        // Runs still handed out lose their memory too.
        while (TreeNode* n = set->First())
        {
            Metapage* m = FromBySerial(n);
            UnlistMetapage(m, set == &m_st_FreeBySerial);
            if (native)
                native->Release(reinterpret_cast<void*>(static_cast<uintptr_t>(m->ul_Base)));
            NativeDelete(m);
        }
    }
    if (native)
        native->Release(m_pst_Table);
}

// The sizes apply from the next metapage on. An initial size of 0 also makes FreePages give back a
// metapage as soon as it is wholly free, even the oldest.
void PageManager::SetLimits(uint32_t initial, uint32_t maximum, uint32_t growth)
{
    EnterCriticalSection(&m_st_Lock);
    m_ul_InitialSize = initial;
    m_ul_MaximumSize = maximum;
    m_ul_GrowthSize = growth;
    LeaveCriticalSection(&m_st_Lock);
}

// The node is embedded in the metapage, so stepping back by its offset gives the owner. Null stays
// null, which lets the results of First and UpperBound be passed straight in.
Metapage* PageManager::FromByEnd(TreeNode* n)
{
    return n ? reinterpret_cast<Metapage*>(reinterpret_cast<uint8_t*>(n) - offsetof(Metapage, st_ByEnd)) : nullptr;
}

Metapage* PageManager::FromBySerial(TreeNode* n)
{
    return n ? reinterpret_cast<Metapage*>(reinterpret_cast<uint8_t*>(n) - offsetof(Metapage, st_BySerial)) : nullptr;
}

// A metapage sits in two trees at once, by end for finding an address and by serial for age.
// hasFree selects the pair, and unlisting must name the pair it was listed in, since Remove
// updates that set's root, ends and count.
void PageManager::ListMetapage(Metapage* m, bool hasFree)
{
    (hasFree ? m_st_FreeByEnd : m_st_FullByEnd).Insert(&m->st_ByEnd, m->ul_End);
    (hasFree ? m_st_FreeBySerial : m_st_FullBySerial).Insert(&m->st_BySerial, m->ul_Serial);
}

void PageManager::UnlistMetapage(Metapage* m, bool hasFree)
{
    (hasFree ? m_st_FreeByEnd : m_st_FullByEnd).Remove(&m->st_ByEnd);
    (hasFree ? m_st_FreeBySerial : m_st_FullBySerial).Remove(&m->st_BySerial);
}

void PageManager::MarkPages(uint32_t first, uint32_t count, Allocator* owner, uint32_t state, uint32_t runPage)
{
    // State and first page of the run share one word. The pages of a run all name the same first
    // page, which is how FreePages recognises them.
    const uint32_t word = (state << PageTableEntry::StateShift) | (runPage & PageTableEntry::RunMask);
    for (uint32_t i = 0; i < count; ++i)
    {
        m_pst_Table[first + i].pst_Owner = owner;
        m_pst_Table[first + i].ul_RunAndState = word;
    }
}

// Runs under the lock taken by AllocPages and returns null when it cannot map enough, so that
// AllocPages can release kept metapages and try again.
Metapage* PageManager::NewMetapage(uint32_t count)
{
    const uint64_t need = static_cast<uint64_t>(count) * PageSize;
    uint64_t size = need;
    const uint32_t atLeast = m_ul_Reserved == 0 ? m_ul_InitialSize : m_ul_GrowthSize;
    if (size < atLeast)
        size = atLeast;
    // SetLimits may have put the maximum below what is already reserved; the room is then 0
    // instead of a wrapped difference.
    const uint64_t room = m_ul_MaximumSize > m_ul_Reserved ? m_ul_MaximumSize - m_ul_Reserved : 0;
    if (size > room)
        size = room;
    // VirtualAlloc hands out address space in steps of 64 KB, so the size is rounded to that: with
    // 4 KB pages, 20 pages are 0x14000 bytes and become 0x20000 if no larger minimum applies. The
    // next test catches a size that the remaining room cut below the need.
    size = (size + 0xFFFF) & ~static_cast<uint64_t>(0xFFFF);
    if (size < need || size > 0xFFFF0000u)
        return nullptr;

    PageManagerNative* native = PageManagerNative::GetInstance();
    uint8_t* base = static_cast<uint8_t*>(native->Commit(static_cast<uint32_t>(size)));
    if (!base)
        return nullptr;
    const uintptr_t b = reinterpret_cast<uintptr_t>(base);
    const uintptr_t first = (b + PageSize - 1) & ~static_cast<uintptr_t>(PageSize - 1);
    const uintptr_t end = (b + size) & ~static_cast<uintptr_t>(PageSize - 1);
    Allocator* nativeAllocator = nok::GetAllocator(nok::Allocator_Native);
    Metapage* m = nativeAllocator ? static_cast<Metapage*>(nativeAllocator->Malloc(sizeof(Metapage))) : nullptr;
    // Pages outside the table (or ending at 4 GB) cannot be tracked.
    if (!m || first < ms_ul_TableBase || end > ms_ul_TableEnd || end > 0xFFFFFFFFu || end <= first)
    {
        if (m)
            nativeAllocator->Free(m);
        // The mapping has to go back on this path, since no metapage records it.
        native->Release(base);
        return nullptr;
    }
    std::memset(m, 0, sizeof(*m));
    m->ul_Base = static_cast<uint32_t>(b);
    m->ul_FirstPage = static_cast<uint32_t>(first);
    m->ul_End = static_cast<uint32_t>(end);
    m->ul_Size = static_cast<uint32_t>(size);
    m->ul_PageCount = static_cast<uint32_t>((end - first) >> PageShift);
    m->ul_Serial = ++g_ul_MetapageSerial;
    m->ul_FreePages = m->ul_PeakFreePages = m->ul_PageCount;
    m->st_FreePages.Init(PageSize);
    // Writes the run record into the first page, so the memory must be committed by now.
    m->st_FreePages.Insert(m->ul_FirstPage, m->ul_PageCount);
    ListMetapage(m, true);
    MarkPages(PageNumber(m->ul_FirstPage), m->ul_PageCount, nullptr, PageTableEntry::State_Free, 0);
    m_ul_Reserved += m->ul_Size;
    m_ul_ReservedPages += m->ul_PageCount;
    if (m_ul_ReservedPages > m_ul_PeakReservedPages)
        m_ul_PeakReservedPages = m_ul_ReservedPages;
    return m;
}

void* PageManager::AllocPages(Allocator* owner, uint32_t count)
{
    if (count == 0)
        return nullptr;
    EnterCriticalSection(&m_st_Lock);
    Metapage* m = nullptr;
    // Walks from the oldest metapage and takes the first with a long enough run, so younger ones
    // get a chance to run empty and be released.
    for (TreeNode* n = m_st_FreeBySerial.First(); n; n = TreeSet::Next(n))
    {
        if (FromBySerial(n)->st_FreePages.Longest() >= count)
        {
            m = FromBySerial(n);
            break;
        }
    }
    if (!m)
        m = NewMetapage(count);
    // Short of memory, or at the maximum size: the free metapages kept
    // mapped go back first.
    if (!m && ReleaseKeptMetapages())
        m = NewMetapage(count);
    if (!m)
    {
        LeaveCriticalSection(&m_st_Lock);
        return nullptr;
    }

    uint32_t taken;
    // Take requires a run of count pages to exist; the Longest test or the size of the new
    // metapage provides it.
    const uint32_t run = m->st_FreePages.Take(count, &taken);
    m->ul_PagesInUse += count;
    m->ul_FreePages -= count;
    m->ul_PagesOut += count;
    m->ul_RunsOut += 1;
    if (m->ul_PagesOut > m->ul_PeakPagesOut)
        m->ul_PeakPagesOut = m->ul_PagesOut;
    if (m->ul_RunsOut > m->ul_PeakRunsOut)
        m->ul_PeakRunsOut = m->ul_RunsOut;
    // A full metapage changes pairs, so that the search above does not visit it again.
    if (m->ul_FreePages == 0)
    {
        UnlistMetapage(m, true);
        ListMetapage(m, false);
    }

    const uint32_t page = PageNumber(run);
    MarkPages(page, count, owner, PageTableEntry::State_Run, page);

    m_ul_PagesOut += count;
    m_ul_RunsOut += 1;
    if (m_ul_PagesOut > m_ul_PeakPagesOut)
        m_ul_PeakPagesOut = m_ul_PagesOut;
    if (m_ul_RunsOut > m_ul_PeakRunsOut)
        m_ul_PeakRunsOut = m_ul_RunsOut;
    LeaveCriticalSection(&m_st_Lock);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(run));
}

// Grows a run in place, which needs free pages starting exactly at its end and inside the same
// metapage. With 4 KB pages, 2 pages at 0x20000 can grow only if a free run begins at 0x22000.
// owner and count must be those of the existing run.
bool PageManager::ExtendRun(Allocator* owner, void* runPointer, uint32_t count, uint32_t extra)
{
    const uint32_t run = host::Addr32(runPointer);
    if (extra == 0 || count == 0 || (run & (PageSize - 1)) != 0)
        return false;
    EnterCriticalSection(&m_st_Lock);
    bool hasFree = false;
    Metapage* m = Containing(run, count * PageSize, &hasFree);
    const uint64_t end = static_cast<uint64_t>(run) + static_cast<uint64_t>(count) * PageSize;
    if (!m || !hasFree || end + static_cast<uint64_t>(extra) * PageSize > m->ul_End ||
        m->st_FreePages.TakeAt(static_cast<uint32_t>(end), extra) == 0)
    {
        LeaveCriticalSection(&m_st_Lock);
        return false;
    }
    // Bookkeeping as for a run handed out, without a new run.
    m->ul_PagesInUse += extra;
    m->ul_FreePages -= extra;
    m->ul_PagesOut += extra;
    if (m->ul_PagesOut > m->ul_PeakPagesOut)
        m->ul_PeakPagesOut = m->ul_PagesOut;
    if (m->ul_FreePages == 0)
    {
        UnlistMetapage(m, true);
        ListMetapage(m, false);
    }
    // The added pages name the old run's first page, so FreePages later accepts the longer run as
    // one piece.
    MarkPages(PageNumber(static_cast<uint32_t>(end)), extra, owner, PageTableEntry::State_Run, PageNumber(run));
    m_ul_PagesOut += extra;
    if (m_ul_PagesOut > m_ul_PeakPagesOut)
        m_ul_PeakPagesOut = m_ul_PagesOut;
    LeaveCriticalSection(&m_st_Lock);
    return true;
}

// Call with the lock held. Ends are exclusive, so the first end above the address is the only
// candidate in a set: with ends 0x30000 and 0x50000, address 0x30000 leads to the second, whose
// first page is then checked. hasFree is written only on success.
Metapage* PageManager::Containing(uint32_t address, uint32_t bytes, bool* hasFree) const
{
    const TreeSet* sets[2] = {&m_st_FreeByEnd, &m_st_FullByEnd};
    for (int i = 0; i < 2; ++i)
    {
        Metapage* m = FromByEnd(sets[i]->UpperBound(address));
        if (m && m->ul_FirstPage <= address && static_cast<uint64_t>(address) + bytes <= m->ul_End)
        {
            *hasFree = i == 0;
            return m;
        }
    }
    return nullptr;
}

// The result stays valid only while the metapage is kept; a run still out in it prevents its
// release.
const Metapage* PageManager::FindMetapage(const void* p) const
{
    bool hasFree;
    EnterCriticalSection(const_cast<CRITICAL_SECTION*>(&m_st_Lock));
    const Metapage* m = Containing(host::Addr32(p), 1, &hasFree);
    LeaveCriticalSection(const_cast<CRITICAL_SECTION*>(&m_st_Lock));
    return m;
}

void PageManager::FreePages(Allocator* owner, void* runPointer, uint32_t count)
{
    EnterCriticalSection(&m_st_Lock);
    const uint32_t run = host::Addr32(runPointer);
    bool hasFree = false;
    // A misaligned address or a count of 0 is treated as unknown and takes the same fatal path.
    Metapage* m = (run & (PageSize - 1)) == 0 && count ? Containing(run, count * PageSize, &hasFree) : nullptr;
    // Every page must belong to this run of this owner: anything else would
    // put live or foreign pages back in the free runs.
    bool owned = m != nullptr;
    const uint32_t page = owned ? PageNumber(run) : 0;
    for (uint32_t i = 0; owned && i < count; ++i)
    {
        const PageTableEntry& e = m_pst_Table[page + i];
        owned = e.GetState() == PageTableEntry::State_Run && e.pst_Owner.Get() == owner && e.GetRunPage() == page;
    }
    if (!owned)
    {
        LeaveCriticalSection(&m_st_Lock);
        nok::MemoryFatal(Allocator::GetMemoryCategory(), "Extern/Base/common/src/base/memory/metapage", __LINE__,
                         "Unable to find the metapage containing page 0x%08X [Length: %u] in the metapage manager!",
                         run, count);
    }

    MarkPages(page, count, nullptr, PageTableEntry::State_Free, 0);
    // Joins the run with free neighbours and writes a record into free memory, so the old contents
    // must no longer be needed.
    m->st_FreePages.Insert(run, count);
    m->ul_PagesInUse -= count;
    m->ul_PagesOut -= count;
    m->ul_RunsOut -= 1;
    // Read before the count rises, because it tells which pair the metapage is listed in.
    const bool wasFull = m->ul_FreePages == 0;
    m->ul_FreePages += count;
    if (m->ul_FreePages > m->ul_PeakFreePages)
        m->ul_PeakFreePages = m->ul_FreePages;
    if (wasFull)
    {
        UnlistMetapage(m, false);
        ListMetapage(m, true);
    }
    m_ul_PagesOut -= count;
    m_ul_RunsOut -= 1;

    // With an initial reservation, the oldest metapage stays, and a few
    // wholly free ones stay mapped for the next large runs: giving them back
    // and mapping fresh pages again costs far more than the blocks.
    if (m->ul_PagesInUse == 0 && (m_ul_InitialSize == 0 || m != Oldest()) &&
        (m_ul_InitialSize == 0 || KeptBytes() > KeptLimit))
        ReleaseMetapage(m);
    LeaveCriticalSection(&m_st_Lock);
}

// Each tree's first node has its lowest serial, so comparing two is enough: 3 among those with
// free pages and 1 among the full ones gives 1. The result is null without metapages.
const Metapage* PageManager::Oldest() const
{
    const Metapage* oldest = FromBySerial(m_st_FreeBySerial.First());
    const Metapage* oldestFull = FromBySerial(m_st_FullBySerial.First());
    if (oldestFull && (!oldest || oldestFull->ul_Serial < oldest->ul_Serial))
        oldest = oldestFull;
    return oldest;
}

// The metapage FreePages has just emptied is already listed and counted here, so it is released if
// the sum including it exceeds KeptLimit. The sum is 64 bits wide and capped at 0xFFFFFFFF.
uint32_t PageManager::KeptBytes() const
{
    const Metapage* oldest = Oldest();
    uint64_t bytes = 0;
    for (TreeNode* n = m_st_FreeBySerial.First(); n; n = TreeSet::Next(n))
    {
        const Metapage* m = FromBySerial(n);
        if (m->ul_PagesInUse == 0 && m != oldest)
            bytes += m->ul_Size;
    }
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

bool PageManager::ReleaseKeptMetapages()
{
    const Metapage* oldest = Oldest();
    bool released = false;
    for (TreeNode* n = m_st_FreeBySerial.First(); n;)
    {
        Metapage* m = FromBySerial(n);
        // Stepped on before the release, which deletes the metapage holding the node.
        n = TreeSet::Next(n);
        if (m->ul_PagesInUse == 0 && m != oldest)
        {
            ReleaseMetapage(m);
            released = true;
        }
    }
    return released;
}

// m must be wholly free and listed with free pages. Totals and table entries are updated first,
// while m can still be read. The free-run records need no removal: they lie in the memory being
// unmapped.
void PageManager::ReleaseMetapage(Metapage* m)
{
    m_ul_ReservedPages -= m->ul_PageCount;
    MarkPages(PageNumber(m->ul_FirstPage), m->ul_PageCount, nullptr, PageTableEntry::State_None, 0);
    m_ul_Reserved -= m->ul_Size;
    UnlistMetapage(m, true);
    PageManagerNative::GetInstance()->Release(reinterpret_cast<void*>(static_cast<uintptr_t>(m->ul_Base)));
    NativeDelete(m);
}

uint32_t PageManager::GetMetapageCount() const
{
    return m_st_FreeBySerial.Count() + m_st_FullBySerial.Count();
}

bool PageManager::Validate() const
{
    EnterCriticalSection(const_cast<CRITICAL_SECTION*>(&m_st_Lock));
    bool ok =
        m_st_FreeByEnd.Check() && m_st_FreeBySerial.Check() && m_st_FullByEnd.Check() && m_st_FullBySerial.Check();
    const TreeSet* sets[2] = {&m_st_FreeBySerial, &m_st_FullBySerial};
    for (int i = 0; ok && i < 2; ++i)
    {
        for (TreeNode* n = sets[i]->First(); ok && n; n = TreeSet::Next(n))
        {
            const Metapage* m = FromBySerial(n);
            // Metapages in the first pair must have free pages and those in the second none, and
            // free and used pages must add up to the whole.
            ok = m->st_FreePages.Check() && (m->ul_FreePages != 0) == (i == 0) &&
                 m->ul_FreePages + m->ul_PagesInUse == m->ul_PageCount;
            // The free runs, the counter and the page table are kept separately, so the run
            // lengths are summed against the counter and each free page is looked up in the table.
            uint32_t freePages = 0;
            for (uint32_t r = m->st_FreePages.FirstRun(); ok && r; r = FreeRunSet::NextRun(r))
            {
                const uint32_t length = FreeRunSet::RunLength(r);
                freePages += length;
                for (uint32_t k = 0; ok && k < length; ++k)
                    ok = m_pst_Table[PageNumber(r) + k].GetState() == PageTableEntry::State_Free;
            }
            ok = ok && freePages == m->ul_FreePages;
        }
    }
    LeaveCriticalSection(const_cast<CRITICAL_SECTION*>(&m_st_Lock));
    return ok;
}
