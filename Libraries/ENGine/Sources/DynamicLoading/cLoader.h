// The dynamic loader: loads world lists on a thread of its own in slices of
// the main thread's frames. The two threads never run at once: they pass one
// token between them through the semaphores of cLoaderThread.
#pragma once

#include <cstdint>
#include <map>
#include <set>

struct WOR_tdst_World;
class cLoaderThread;

class cLoader
{
public:
    // Reads the state of the disk request the stream waits for: 1 or more
    // once its data has arrived.
    typedef int32_t (*tdpfn_DiskStatus)();
    // Called with every loading step's label on whichever thread runs it;
    // diagnostics only (null: none).
    typedef void (*tdpfn_StepObserver)(const char* label, uint32_t step);

    typedef std::set<uint32_t> tdst_KeySet;

    enum : uint32_t
    {
        State_Loaded = 0, // loaded, not merged yet
        State_Merged = 1,
        State_Purge = 3,
    };

    // Starts the thread, which waits for its first slice.
    cLoader(tdpfn_DiskStatus diskStatus, WOR_tdst_World* superWorld);
    cLoader(const cLoader&) = delete;
    cLoader& operator=(const cLoader&) = delete;

    // Called by every long loading step after each unit of work, with the
    // step's name and number. On the loading thread it hands control back to
    // the main thread once the slice is used up; elsewhere it does nothing.
    static void CheckTimeSlice(const char* label, uint32_t step);

    // The loader of the super world; null when none exists.
    static cLoader* GetCurrent() { return s_po_Current; }
    static void SetCurrent(cLoader* loader) { s_po_Current = loader; }
    static tdpfn_StepObserver s_pfn_StepObserver;

    // Loader side: yields slices until the stream's disk request completed.
    void WaitForDisk();
    // Main side: one slice, unless idle with nothing requested.
    void GiveSlice();
    // Main side: runs the loader until it is idle.
    void Flush();
    // Main side: loads a list through the loader now and switches to it;
    // the main world or null.
    WOR_tdst_World* RequestWOL(uint32_t key);
    // Main side: makes the loaded list current; with keep, worlds the new
    // list drops stay loaded with their objects absent.
    void SwitchToWOL(uint32_t key, bool keep);
    // A world loaded by the synchronous first-list load: merged and current.
    void MarkMerged(uint32_t key);
    // Stops the thread, frees every world it holds and deletes the loader.
    void Shutdown();

    // What a portal asks for: stream this list in.
    void SetRequest(uint32_t key, uint32_t removalMayYield);
    bool IsIdle() const { return m_ul_Idle != 0; }
    // Whether its thread was started.
    bool HasThread() const { return !m_b_ThreadLost; }
    // Whether the caller runs on the loading thread.
    bool IsLoaderThreadNow() const;
    // Idle with nothing requested: no loading work is waiting.
    bool HasNothingToDo() const { return m_ul_Idle && m_ul_RequestedKey == m_ul_LoadingKey; }
    void SetEnabled(bool enabled) { m_ul_Enabled = enabled; }
    bool RemovalMayYield() const { return m_ul_RemovalMayYield && m_ul_SlicingAllowedNow; }
    void SetSlicingAllowedNow(bool allowed) { m_ul_SlicingAllowedNow = allowed; }

    uint32_t GetCurrentKey() const { return m_ul_CurrentKey; }
    uint32_t GetLoadingKey() const { return m_ul_LoadingKey; }
    uint32_t GetRequestedKey() const { return m_ul_RequestedKey; }
    const std::map<uint32_t, uint32_t>& GetLoadedWorlds() const { return m_LoadedWorlds; }
    const tdst_KeySet& GetCurrentKeys() const { return *m_pst_CurrentKeys; }
    // Slices given to the thread since it started.
    uint32_t GetSliceCount() const { return m_ul_Slices; }
    // Lists loaded to the end since the thread started.
    uint32_t GetLoadCount() const { return m_ul_Loads; }

private:
    ~cLoader();

    static uint32_t ThreadFunction(void* argument);
    void ThreadMain();
    void RunLoader();
    void YieldToMain();
    void RestartSlice();
    void LoadWOL();
    void ManageList();
    void PurgeLoadedWorlds(bool all);
    void LoadWorlds();
    void MergeLoadedWorlds();
    // A world wanted by no list: its objects lose their presence and it is
    // marked for the purge.
    void MarkForPurge(uint32_t key, uint32_t* state);

    static int64_t ReadCounter();

    static cLoader* s_po_Current;
    // Performance-counter ticks in a millisecond, and the end of the slice.
    static int64_t s_ll_TicksPerMs;
    static int64_t s_ll_SliceDeadline;

    uint32_t m_ul_LoadingKey = 0;
    uint32_t m_ul_CurrentKey = 0;
    uint32_t m_ul_RequestedKey = 0;
    uint32_t m_ul_MainWorldKey = 0xFFFFFFFF;
    tdpfn_DiskStatus m_pfn_DiskStatus = nullptr;
    tdst_KeySet m_KeysToLoad;
    tdst_KeySet* m_pst_CurrentKeys = nullptr;
    tdst_KeySet* m_pst_NextKeys = nullptr;
    WOR_tdst_World* m_pst_SuperWorld = nullptr;
    cLoaderThread* m_po_Thread = nullptr;
    uint32_t m_ul_Idle = 1;
    uint32_t m_ul_Sliced = 1;
    uint32_t m_ul_Flush = 0;
    uint32_t m_ul_ExitRequest = 0;
    uint32_t m_ul_Enabled = 1;
    uint32_t m_ul_RemovalMayYield = 1;
    uint32_t m_ul_SlicingAllowedNow = 1;
    uint32_t m_ul_RequestedRemovalMayYield = 1;
    std::map<uint32_t, uint32_t> m_LoadedWorlds;
    uint32_t m_ul_Slices = 0;
    uint32_t m_ul_Loads = 0;
    bool m_b_ThreadLost = false;
    bool m_b_ShuttingDown = false;
    bool m_b_ThreadStuck = false; // gave no answer at shut-down
    // A list was merged since the last switch: its keys wait in the next set.
    bool m_b_SwitchPending = false;
};
