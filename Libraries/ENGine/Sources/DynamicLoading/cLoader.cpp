// The dynamic loader: the list steps that run on the loading thread and the
// main thread's side of the hand-over (slices, flushes, requests, switches).
#include "cLoader.h"

#include "cLoaderThread.h"

#include "AIdynfunc.h"
#include "AIobject.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "ENGloop.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "PCApp.h"
#include "PCClock.h"
#include "PCLog.h"
#include "TEXTload.h"
#include "WORdynload.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include "Math/TABles.h"
#include "base/memory/Allocator.h"

#include <new>

// Streams the worlds of a requested list in on a second thread and hands them to the super world.
// The main thread records a key and gives slices; the loading thread wakes in ThreadMain, and
// LoadWOL compares the wanted keys with the loaded worlds, then purges, loads and merges. Both
// threads use the same members without locks, which relies on the token passing between them. The
// new keys wait in the next set until SwitchToWOL swaps it with the current one. Flushed or
// unsliced loads take the same steps without the yields.
cLoader* cLoader::s_po_Current = nullptr;
cLoader::tdpfn_StepObserver cLoader::s_pfn_StepObserver = nullptr;
int64_t cLoader::s_ll_TicksPerMs = 1;
int64_t cLoader::s_ll_SliceDeadline = 0;

namespace
{
constexpr uint32_t NoKey = 0xFFFFFFFF;
// In microseconds, as it is added to the clock's microsecond total: 60 seconds.
constexpr int64_t CompactionPeriod = 60000000;

void Check(const char* label, uint32_t step)
{
    cLoader::CheckTimeSlice(label, step);
}

void LoaderBegin()
{
    nok::GetMainAllocator()->LoaderBegin();
}

void LoaderEnd()
{
    nok::GetMainAllocator()->LoaderEnd();
}
} // namespace

int64_t cLoader::ReadCounter()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

cLoader::cLoader(tdpfn_DiskStatus diskStatus, WOR_tdst_World* superWorld)
    : m_pfn_DiskStatus(diskStatus), m_pst_SuperWorld(superWorld)
{
    m_pst_CurrentKeys = new tdst_KeySet;
    m_pst_NextKeys = new tdst_KeySet;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // A counter of 10,000,000 ticks a second gives 10,000 ticks a millisecond. Below 1000 ticks a
    // second the division would give 0, and the floor of 1 keeps the slice from having no length.
    s_ll_TicksPerMs = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
    m_po_Thread = new cLoaderThread;
    if (!m_po_Thread->Create(&cLoader::ThreadFunction, this))
    {
        // Without its thread the loader is of no use: the super world goes on
        // without one and loads every list synchronously.
        PCLog_Printf("[Error] cLoader - The loading thread could not be started\n");
        m_b_ThreadLost = true;
    }
}

cLoader::~cLoader()
{
    delete m_po_Thread;
    delete m_pst_CurrentKeys;
    delete m_pst_NextKeys;
}

uint32_t cLoader::ThreadFunction(void* argument)
{
    static_cast<cLoader*>(argument)->ThreadMain();
    return 0;
}

void cLoader::ThreadMain()
{
    // The first slice ends at once: the thread passes this wait and goes straight into the yield
    // below. Work can start from the second slice on.
    m_po_Thread->WaitFirstSlice();
    for (;;)
    {
        m_po_Thread->YieldToMain();
        if (m_ul_ExitRequest)
        {
            m_po_Thread->Exit();
            return;
        }
        // A request made while a list was loading shows up here as a differing key and is loaded
        // in a later slice. With the loader disabled, a list under way still finishes but no new
        // one starts.
        if (m_ul_Enabled && m_ul_RequestedKey != m_ul_LoadingKey)
        {
            LoadWOL();
            m_ul_Idle = 1;
            // Ends the flush mode that MergeLoadedWorlds turned on, so that the next list is
            // sliced again.
            m_ul_Flush = 0;
            ++m_ul_Loads;
            TAB_CompactAll();
            ENG_gll_NextCompaction = g_PCClock.m_ll_TotalMicroseconds + CompactionPeriod;
        }
    }
}

bool cLoader::IsLoaderThreadNow() const
{
    return m_po_Thread && m_po_Thread->IsLoaderThread();
}

void cLoader::RunLoader()
{
    // A thread that is lost or stuck would not hand the token back, and the wait for it would
    // block the main thread.
    if (m_b_ThreadLost || m_b_ThreadStuck)
        return;
    ++m_ul_Slices;
    if (!m_b_ShuttingDown)
    {
        m_po_Thread->RunLoader();
        return;
    }
    // At shut-down a loader that never answers is given up on rather than
    // hanging the close.
    if (!m_po_Thread->RunLoaderFor(cLoaderThread::ExitWaitMs))
    {
        PCLog_Printf("[Error] cLoader::Shutdown() - The loading thread does not answer; it is left behind\n");
        m_b_ThreadStuck = true;
    }
}

void cLoader::YieldToMain()
{
    // The allocator's loader section is closed before the main thread runs and opened again only
    // once control is back.
    LoaderEnd();
    m_po_Thread->YieldToMain();
    // The deadline is an absolute counter value, so the time the main thread just used would
    // otherwise count against the new slice.
    RestartSlice();
    LoaderBegin();
}

void cLoader::RestartSlice()
{
    s_ll_SliceDeadline = ReadCounter() + s_ll_TicksPerMs;
}

void cLoader::WaitForDisk()
{
    // Unsliced loads don't wait here.
    if (!m_ul_Sliced)
        return;
    // Without a status function the data never counts as arrived, and only a flush ends the loop.
    while (!m_ul_Flush && !(m_pfn_DiskStatus && m_pfn_DiskStatus() >= 1))
        YieldToMain();
    RestartSlice();
}

void cLoader::GiveSlice()
{
    if (HasNothingToDo())
        return;
    RunLoader();
}

void cLoader::Flush()
{
    m_ul_Flush = 1;
    // The body runs before the test because a request not yet started still has the idle mark set.
    // That pass lets the thread pick it up.
    do
    {
        BIG_TickDiskCache();
        if (!HasNothingToDo())
            RunLoader();
    } while (!m_ul_Idle && !m_b_ThreadLost && !m_b_ThreadStuck);
    m_ul_Flush = 0;
}

void cLoader::SetRequest(uint32_t key, uint32_t removalMayYield)
{
    m_ul_RequestedKey = key;
    m_ul_RequestedRemovalMayYield = removalMayYield;
}

void cLoader::MarkMerged(uint32_t key)
{
    m_LoadedWorlds[key] = State_Merged;
    m_pst_CurrentKeys->insert(key);
}

void cLoader::LoadWOL()
{
    LoaderBegin();
    // The request is copied first, as SetRequest may change it during any yield. The load then
    // stays with one key from start to end.
    m_ul_LoadingKey = m_ul_RequestedKey;
    m_ul_RemovalMayYield = m_ul_RequestedRemovalMayYield;
    m_ul_Idle = 0;
    RestartSlice();
    ManageList();
    Check("LoadWOL", 1);
    PurgeLoadedWorlds(false);
    Check("LoadWOL", 2);
    LoadWorlds();
    Check("LoadWOL", 3);
    MergeLoadedWorlds();
    LoaderEnd();
}

void cLoader::MarkForPurge(uint32_t key, uint32_t* state)
{
    *state = State_Purge;
    // Only the presence goes here. The world itself stays loaded until PurgeLoadedWorlds takes it
    // out and frees it.
    if (WOR_tdst_World* w = WOR_pst_LoadedWorldOfKey(key))
        WOR_ReleaseObjectsPresence(w);
}

void cLoader::ManageList()
{
    tdst_KeySet& next = *m_pst_NextKeys;
    next.clear();
    if (const WOR_tdst_ListIndexRecord* record = WOR_FindWorldListIndex(m_ul_LoadingKey))
    {
        next.insert(record->pul_Keys, record->pul_Keys + record->ul_Count);
        // The main world is the last key in the record's own order, which the sorted set loses: 7,
        // 3, 5 gives main world 5, while the set ends with 7.
        m_ul_MainWorldKey = record->ul_Count ? record->pul_Keys[record->ul_Count - 1] : NoKey;
    }
    else
    {
        LOA_SetFetchAnyKey(true);
        BIG_SpeedMode_Start(m_ul_LoadingKey, false);
        WaitForDisk();
        m_ul_MainWorldKey = WOR_ExpandWorldList(m_ul_LoadingKey, &next);
        Check("ManageList", 0);
        BIG_SpeedMode_Stop();
        LOA_SetFetchAnyKey(false);
    }
    Check("ManageList", 1);
    m_KeysToLoad.clear();

    const tdst_KeySet& current = *m_pst_CurrentKeys;
    // Walks the wanted keys and the loaded worlds together, in key order.
    auto wanted = next.begin();
    auto loaded = m_LoadedWorlds.begin();
    // With 2 and 5 wanted and 3 and 5 loaded and merged, 2 is queued for loading, 3 is a candidate
    // for the purge and 5 stays as it is.
    while (wanted != next.end() && loaded != m_LoadedWorlds.end())
    {
        if (*wanted == loaded->first)
        {
            // A world marked for the purge but wanted again is still in memory, so it is taken
            // back without a reload.
            if (loaded->second == State_Purge)
                loaded->second = State_Merged;
            ++wanted;
            ++loaded;
        }
        else if (*wanted < loaded->first)
            m_KeysToLoad.insert(*wanted++);
        else if (loaded->second == State_Merged)
        {
            // While slicing, the current list is still in use until the switch, so its worlds are
            // spared even if the new list drops them. SwitchToWOL deals with them later.
            if (!m_ul_Sliced || !current.count(loaded->first))
                MarkForPurge(loaded->first, &loaded->second);
            ++loaded;
        }
        else if (loaded->second == State_Loaded)
        {
            PCApp_Assert(0, "cLoader", 437, "0", "This case is not supported yet", "", 1);
        }
        else
        {
            PCApp_Assert(0, "cLoader", 460, "0", "Doh!!!! Pas suppose de passer ici...", "", 1);
        }
    }
    for (; wanted != next.end(); ++wanted)
        m_KeysToLoad.insert(*wanted);
    for (; loaded != m_LoadedWorlds.end(); ++loaded)
    {
        const bool keep = m_ul_Sliced ? current.count(loaded->first) != 0 : next.count(loaded->first) != 0;
        if (!keep)
            MarkForPurge(loaded->first, &loaded->second);
    }
}

void cLoader::PurgeLoadedWorlds(bool all)
{
    // First pass: worlds are only taken out of the super world here, and the second pass frees
    // them after the frames in between.
    for (auto& [key, state] : m_LoadedWorlds)
        if ((all || state == State_Purge) && WOR_b_KeyHasPosition(key))
            if (WOR_tdst_World* w = WOR_pst_LoadedWorldOfKey(key))
            {
                WOR_RemoveWorld(m_pst_SuperWorld, w);
                Check("PurgeLoadedWorlds", 1);
            }
    // The frames in between no longer draw the removed worlds.
    if (m_ul_Sliced && !m_ul_Flush && m_po_Thread->IsLoaderThread())
    {
        // Only the loading thread may do this: on the main thread, which purges from SwitchToWOL,
        // the yield would wait for a token that nobody else hands over.
        for (int32_t i = 0; i < 4; ++i)
            m_po_Thread->YieldToMain();
        RestartSlice();
    }
    for (auto at = m_LoadedWorlds.begin(); at != m_LoadedWorlds.end();)
    {
        if (!all && at->second != State_Purge)
        {
            ++at;
            continue;
        }
        Check("PurgeLoadedWorlds", 1);
        if (WOR_b_KeyHasPosition(at->first))
            WOR_FreeWorld(WOR_pst_LoadedWorldOfKey(at->first));
        Check("PurgeLoadedWorlds", 2);
        // Erasing returns the following entry, so the walk goes on without touching the erased
        // one.
        at = m_LoadedWorlds.erase(at);
    }
    if (!m_ul_Sliced)
        WOR_RemoveRunTimeCopies(m_pst_SuperWorld);
}

void cLoader::LoadWorlds()
{
    Check("LoadWorlds", 0);
    for (const uint32_t key : m_KeysToLoad)
    {
        if (!WOR_b_KeyHasPosition(key) || WOR_pst_LoadedWorldOfKey(key))
            continue;
        BIG_SpeedMode_Start(key, false);
        WaitForDisk();
        WOR_tdst_World* w = WOR_LoadWorldForMerge(key);
        Check("LoadWorlds", 1);
        if (w)
            TEX_LoadDisplayTextures(w);
        BIG_SpeedMode_Stop();
        Check("LoadWorlds", 2);
        // Recorded only on success. A key whose load gave null has no entry, so the next list that
        // wants it queues it again.
        if (w)
            m_LoadedWorlds[key] = State_Loaded;
    }
    if (WOR_tdst_World* main = WOR_pst_LoadedWorldOfKey(m_ul_MainWorldKey))
    {
        WOR_gul_TextKey = main->ul_TextKey;
        TEXT_LoadWorldText(WOR_gul_TextKey);
    }
}

void cLoader::MergeLoadedWorlds()
{
    for (auto& [key, state] : m_LoadedWorlds)
    {
        if (state == State_Loaded && WOR_b_KeyHasPosition(key))
        {
            if (WOR_tdst_World* w = WOR_pst_LoadedWorldOfKey(key))
                MergeWorld(m_pst_SuperWorld, w);
            Check("MergeLoadedWorlds", 1);
            state = State_Merged;
        }
        // RequestWOL emptied the current set, so it is refilled with the merged worlds. After the
        // swap SwitchToWOL finds them as old keys and purges those the new list lacks.
        if (!m_ul_Sliced && state == State_Merged)
            m_pst_CurrentKeys->insert(key);
    }
    m_ul_CurrentKey = m_ul_LoadingKey;
    m_b_SwitchPending = true;
    // Turns the slice check off, so the steps below are not cut by it and the main thread doesn't
    // see a half-finished merge. ThreadMain clears it.
    m_ul_Flush = 1;
    WOR_InitLoadedObjects(m_pst_SuperWorld);
    AI_LinkDynAIFunctions();
    m_pst_SuperWorld->b_TablesChanged = 1;
    AI_gul_WorldLoadCounter++;
}

void cLoader::SwitchToWOL(uint32_t key, bool keep)
{
    // A list under way is finished first, even if it is not the wanted one: with 5 loading and 8
    // asked for, 5 completes and then 8 is loaded.
    if (!m_ul_Idle)
    {
        g_PCClock.m_i_RepeatFrame = 1;
        Flush();
    }
    if (key != m_ul_CurrentKey)
    {
        g_PCClock.m_i_RepeatFrame = 1;
        m_ul_RequestedKey = key;
        Flush();
    }
    WOR_SwitchBankSet(m_ul_CurrentKey, !m_ul_Sliced);

    if (m_b_SwitchPending)
    {
        // The new list's keys become current.
        std::swap(m_pst_CurrentKeys, m_pst_NextKeys);
        m_b_SwitchPending = false;
        const tdst_KeySet& now = *m_pst_CurrentKeys;
        for (const uint32_t old : *m_pst_NextKeys)
        {
            if (now.count(old))
                continue;
            auto at = m_LoadedWorlds.find(old);
            if (keep)
            {
                // The state stays merged, so a later list that wants this world finds it loaded.
                if (WOR_tdst_World* w = WOR_pst_LoadedWorldOfKey(old))
                    WOR_ReleaseObjectsPresence(w);
            }
            else if (at != m_LoadedWorlds.end())
                at->second = State_Purge;
        }
    }
    else if (!keep)
    {
        // The list is current already: swapping again would bring the old
        // keys back. Worlds that a portal switch kept go now.
        for (auto& [loaded, state] : m_LoadedWorlds)
            if (!m_pst_CurrentKeys->count(loaded))
                state = State_Purge;
    }
    if (!keep)
    {
        m_pst_NextKeys->clear();
        PurgeLoadedWorlds(false);
    }
    // Comes after the purge and covers the whole list, so worlds whose presence an earlier switch
    // released get it back.
    for (const uint32_t k : *m_pst_CurrentKeys)
        if (WOR_tdst_World* w = WOR_pst_LoadedWorldOfKey(k))
            WOR_MarkObjectsPresent(w);
    WOR_gi_LoadCallbacksPending = 1;
}

WOR_tdst_World* cLoader::RequestWOL(uint32_t key)
{
    ENG_SetDeferredRelease(0);
    ENG_FlushDeferredReleases(1);
    Flush();
    // Set only after the flush, so that work already begun ends in the mode it started in.
    m_ul_Sliced = 0;
    if (key != m_ul_LoadingKey)
    {
        m_pst_CurrentKeys->clear();
        m_pst_NextKeys->clear();
        SetRequest(key, 1);
        // Needed for a thread that has had no slice yet: its first one does no work, and Flush
        // alone would stop after it because the loader is still marked idle.
        if (!m_ul_Idle || key != m_ul_LoadingKey)
            RunLoader();
        Flush();
    }
    SwitchToWOL(key, key != m_ul_LoadingKey);
    ENG_SetDeferredRelease(1);
    m_ul_Sliced = 1;
    return WOR_b_KeyHasPosition(m_ul_MainWorldKey) ? WOR_pst_LoadedWorldOfKey(m_ul_MainWorldKey) : nullptr;
}

void cLoader::Shutdown()
{
    m_b_ShuttingDown = true;
    // Must precede the flush, which then finishes a running list without starting a requested one.
    m_ul_Enabled = 0;
    Flush();
    m_ul_ExitRequest = 1;
    RunLoader();
    m_ul_Sliced = 0;
    // Bounded: a thread that never ends is given up on rather than hanging
    // the close; what it may still use (the loader, its worlds) is left.
    const bool ended = !m_b_ThreadStuck && m_po_Thread->Join();
    if (!ended)
    {
        PCLog_Printf("[Error] cLoader::Shutdown() - The loading thread did not end\n");
        if (s_po_Current == this)
            s_po_Current = nullptr;
        return;
    }
    delete m_pst_CurrentKeys;
    delete m_pst_NextKeys;
    // The destructor deletes both sets again, which is harmless only on null.
    m_pst_CurrentKeys = m_pst_NextKeys = nullptr;
    PurgeLoadedWorlds(true);
    m_LoadedWorlds.clear();
    m_KeysToLoad.clear();
    if (s_po_Current == this)
        s_po_Current = nullptr;
    // The loader deletes itself, so the caller's pointer is dead after this call, except on the
    // early return above.
    delete this;
}
