// Bank sets and bank requests: sets count references on their banks, and the
// requests are served a loader step at a time from the per-frame update.
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "sndbank_p.h"
#include "sndproj.h"
#include "sndstr.h"
#include "sndlock.h"
#include "sndwin.h"
#include "PCStaticInit.h"

namespace
{
constexpr uint32_t kSetNameBytes = 36;

// Bank-set states.
enum : int32_t
{
    // A set normally goes from unloaded to loading, loaded, unloading and back to unloaded. When a
    // bank fails, it goes from loading straight to unloading.
    kSetLoading = 1,
    kSetLoaded = 2,
    kSetNotLoaded = 3,
    kSetUnloading = 4,
    kSetUnloaded = 5,
};

enum : int32_t
{
    kLoad = 0,
    kUnload = 1,
};
} // namespace

struct SndBankEntry
{
    char szName[SND_C_BankNameBytes];
    // Set only while this entry waits for a load it asked for itself, and cleared once the outcome
    // has been read.
    SndBank* hLoad;
    // The same for an unload; it stays null when other sets still hold the bank.
    SndBank* hUnload;
};

struct SndBankSet
{
    char szName[kSetNameBytes];
    int32_t lState;
    // Points into the block that also holds the sets, so it is not freed on its own.
    SndBankEntry* pEntries;
    uint32_t ulCount;
};

namespace
{
struct BankRequest
{
    int32_t lKind;
    SndBank* pBank;
};
struct SetRequest
{
    int32_t lKind;
    SndBankSet* pSet;
};

struct Banks
{
    bool bStarted = false;
    // 0 before a project is set, 1 for a project without bank sets, 2 for one with them. It
    // decides which queues the update serves.
    int32_t lRequestMode = 0;
    SndBankSet* pSets = nullptr;
    uint32_t ulSetCount = 0;
    // True once the front bank request has been handed to the loader or unloader. It must go back
    // to false whenever that request leaves the queue, or the next one would be stepped without
    // being started.
    bool bFrontStarted = false;
};
Banks g_stBanks;

// The four containers are made and destroyed with the program's other global
// objects, in its fixed order. The banks of the list are the sound heap's,
// freed when the project goes, so the list itself has nothing more to free.
struct BankList
{
    SndBank* pFirst = nullptr;
};
using BankQueue = std::deque<BankRequest>;
using SetQueue = std::deque<SetRequest>;
using ActiveSets = std::vector<SndBankSet*>;

BankList& List()
{
    return PCStaticObject<BankList, PCStatic_SoundBankList, true>::Get();
}
BankQueue& Requests()
{
    return PCStaticObject<BankQueue, PCStatic_SoundBankRequests, true>::Get();
}
SetQueue& SetRequests()
{
    return PCStaticObject<SetQueue, PCStatic_SoundBankSetRequests, true>::Get();
}
ActiveSets& Active()
{
    return PCStaticObject<ActiveSets, PCStatic_SoundActiveBankSets, true>::Get();
}

void Report(int32_t code, const char* text)
{
    SND_fn_vDisplayError(code, text);
}

SndBankSet* FindSet(const char* name)
{
    // A null name ends the loop at once and gives null, so callers can pass one on.
    for (uint32_t i = 0; name && i < g_stBanks.ulSetCount; ++i)
        if (SND_fn_lStriCmp(g_stBanks.pSets[i].szName, name) == 0)
            return &g_stBanks.pSets[i];
    return nullptr;
}

SndBank* FindBank(const char* name)
{
    for (SndBank* b = List().pFirst; b; b = b->pNext)
        if (SND_fn_lStriCmp(b->szName, name) == 0)
            return b;
    return nullptr;
}

SndBank* FindOrCreateBank(const char* name)
{
    if (SndBank* b = FindBank(name))
        return b;
    SndBank* bank = static_cast<SndBank*>(SND_fn_pvMallocSnd_Real(sizeof(SndBank), 0));
    if (!bank)
    {
        Report(10, "Problem while Allocating memory.");
        return nullptr;
    }
    // Clears the counts, the pointers and the loaded flag. The state needs its own value below, as
    // 0 is not one of the bank states.
    std::memset(static_cast<void*>(bank), 0, sizeof(SndBank));
    // Names keep at most 10 characters; a longer one is cut (and reported).
    SND_fn_vStrncpy(bank->szName, name, SND_C_BankNameBytes - 1);
    bank->lState = SND_C_BankNotLoaded;
    // New banks go to the end, so the list keeps the order of first mention. A record then stays
    // there through loads and unloads until FreeBanks.
    SndBank** tail = &List().pFirst;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = bank;
    return bank;
}

void DropRequests(SndBank* bank, int32_t kind)
{
    auto& q = Requests();
    // A negative kind drops both kinds. The index stays put after an erase, because the next
    // request moves into the same place.
    for (size_t i = 0; i < q.size();)
    {
        // The request being served stays: the loader works on it.
        if (q[i].pBank == bank && (kind < 0 || q[i].lKind == kind) && !(i == 0 && g_stBanks.bFrontStarted))
            q.erase(q.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void Queue(SndBank* bank, int32_t kind)
{
    Requests().push_back(BankRequest{kind, bank});
}

void ServeBankQueue();

SndBank* RequestBankLoad(const char* name)
{
    SndBank* bank = FindOrCreateBank(name);
    if (!bank)
    {
        Report(8, "Bank not found.");
        return nullptr;
    }
    // The result is the bank to wait for, or null when no new load was arranged. What is done
    // depends on how far an earlier request has got.
    switch (bank->lState)
    {
    case SND_C_BankLoadFailed:
    case SND_C_BankNotLoaded:
        Queue(bank, kLoad);
        bank->lState = SND_C_BankLoadRequested;
        break;
    // The unload has not begun, so taking it back is enough: the bank's data is still there.
    case SND_C_BankUnloadRequested:
        DropRequests(bank, kUnload);
        bank->lState = SND_C_BankLoaded;
        break;
    // A running unload is left to finish; the load waits behind it in the queue, and the state
    // remembers that the bank is wanted again.
    case SND_C_BankUnloading:
        Queue(bank, kLoad);
        bank->lState = SND_C_BankUnloadingThenLoad;
        break;
    default:
        Report(8, "Warning: Bank is already loaded or is being loaded.");
        return nullptr;
    }
    return bank;
}

SndBank* RequestBankUnload(const char* name)
{
    SndBank* bank = FindBank(name);
    if (!bank)
    {
        Report(8, "Invalid bank");
        return nullptr;
    }
    switch (bank->lState)
    {
    // The load has not begun, so it is withdrawn and nothing needs unloading.
    case SND_C_BankLoadRequested:
        DropRequests(bank, kLoad);
        bank->lState = SND_C_BankNotLoaded;
        break;
    case SND_C_BankLoading:
        // No unload request is queued here. The aborted load stays at the front of the queue until
        // the loader reports its end, and ServeBankQueue then turns this unloading state into not
        // loaded.
        if (SND_fn_pGetBankBeingLoaded() == bank)
        {
            SND_fn_vAbortBankLoad();
            bank->lState = SND_C_BankUnloading;
        }
        else
        {
            ServeBankQueue();
            DropRequests(bank, -1);
            Queue(bank, kUnload);
            bank->lState = SND_C_BankUnloadRequested;
        }
        break;
    case SND_C_BankLoaded:
        Queue(bank, kUnload);
        bank->lState = SND_C_BankUnloadRequested;
        break;
    case SND_C_BankLoadFailed:
        bank->lState = SND_C_BankNotLoaded;
        break;
    // Only the queued reload is withdrawn; the unload in progress goes on.
    case SND_C_BankUnloadingThenLoad:
        DropRequests(bank, kLoad);
        bank->lState = SND_C_BankUnloading;
        break;
    default:
        Report(8, "Warning: Bank is already unloaded or is being unloaded.");
        return nullptr;
    }
    return bank;
}

// One call advances at most one unfinished request by one step.
void ServeBankQueue()
{
    auto& q = Requests();
    // A request that finishes is removed and the next one is started in the same call; the first
    // that is still running ends it.
    while (!q.empty())
    {
        SndBank* bank = q.front().pBank;
        bool finished = false;
        if (q.front().lKind == kLoad)
        {
            // The start happens once per request, and the later calls only step it. The flag also
            // keeps DropRequests from erasing the request while it is being worked on.
            if (!g_stBanks.bFrontStarted)
            {
                g_stBanks.bFrontStarted = true;
                SND_fn_vStartBankLoad(bank);
                bank->lState = SND_C_BankLoading;
            }
            SND_fn_vStepBankLoad();
            const int32_t status = SND_fn_lBankLoadStatus();
            if (status == 2)
            {
                finished = true;
                // A failed and an aborted load both end here, and the state tells them apart.
                // Loading means a real failure, unloading means it was aborted, and
                // unloading-then-load means it was aborted and then asked for again, with the new
                // request already waiting in the queue.
                bank->lState = bank->lState == SND_C_BankLoading     ? SND_C_BankLoadFailed
                               : bank->lState == SND_C_BankUnloading ? SND_C_BankNotLoaded
                               : bank->lState == SND_C_BankUnloadingThenLoad ? SND_C_BankLoadRequested
                                                                             : bank->lState;
            }
            else if (status == 3)
            {
                finished = true;
                bank->lState = SND_C_BankLoaded;
                // From here on SND_fn_pFindBankEvent and SND_fn_pFindBankResource search this
                // bank.
                bank->lLoaded = 1;
            }
            else if (status == 0)
                finished = true; // nothing can serve it
        }
        else
        {
            if (!g_stBanks.bFrontStarted)
            {
                g_stBanks.bFrontStarted = true;
                SND_fn_vStartBankUnload(bank);
                if (bank->lState == SND_C_BankUnloadRequested)
                    bank->lState = SND_C_BankUnloading;
            }
            SND_fn_vStepBankUnload();
            const int32_t status = SND_fn_lBankUnloadStatus();
            // Every status but running ends the request.
            if (status != 1)
            {
                finished = true;
                bank->lLoaded = 0;
                // If the bank was asked for again during the unload, its load request is already
                // in the queue, so only the state has to change.
                bank->lState = bank->lState == SND_C_BankUnloadingThenLoad ? SND_C_BankLoadRequested
                                                                           : SND_C_BankNotLoaded;
            }
        }
        if (!finished)
            return;
        // The request and its flag go together, so the next front request begins with its own
        // start call.
        q.pop_front();
        g_stBanks.bFrontStarted = false;
    }
}

int32_t BankLoadState(const SndBank* bank)
{
    // Uses the same numbers as SND_fn_lGetBankSetLoadState: 1 failed, 2 under way, 3 loaded. A
    // bank that must first finish unloading counts as under way.
    switch (bank->lState)
    {
    case SND_C_BankLoadRequested:
    case SND_C_BankLoading:
    case SND_C_BankUnloadingThenLoad:
        return 2;
    case SND_C_BankLoaded:
        return 3;
    case SND_C_BankLoadFailed:
        return 1;
    default:
        Report(8, "Invalid load status.");
        return 0;
    }
}

int32_t BankUnloadState(const SndBank* bank)
{
    // 1 means still unloading and 2 done. Other states are reported and give 0, which
    // AdvanceUnloadingSet treats as nothing left to wait for.
    switch (bank->lState)
    {
    case SND_C_BankUnloadRequested:
    case SND_C_BankUnloading:
        return 1;
    case SND_C_BankNotLoaded:
        return 2;
    default:
        Report(8, "Invalid load status.");
        return 0;
    }
}

void Activate(SndBankSet* set)
{
    // A set can be requested again while still active, for example loaded during its unload. It
    // must stand in the list once, or it would be advanced twice per update.
    for (SndBankSet* s : Active())
        if (s == set)
            return;
    Active().push_back(set);
}

// True when the set has finished unloading.
bool AdvanceUnloadingSet(SndBankSet* set)
{
    // Entries without a pending unload do not hold the set back, so a set whose banks are all kept
    // by other sets is done at its first update.
    bool done = true;
    for (uint32_t i = 0; i < set->ulCount; ++i)
    {
        SndBankEntry& e = set->pEntries[i];
        if (!e.hUnload)
            continue;
        if (BankUnloadState(e.hUnload) == 1)
            done = false;
        else
            e.hUnload = nullptr;
    }
    if (done)
        set->lState = kSetUnloaded;
    return done;
}

// True when the set leaves the active list.
bool AdvanceLoadingSet(SndBankSet* set)
{
    bool failed = false;
    for (uint32_t i = 0; i < set->ulCount; ++i)
    {
        SndBankEntry& e = set->pEntries[i];
        if (!e.hLoad)
            continue;
        const int32_t state = BankLoadState(e.hLoad);
        // With no failure so far, one bank under way is enough to keep the set waiting. After a
        // failure the loop goes on, to read and clear the entries that have also finished.
        if (state == 2)
        {
            if (!failed)
                return false;
            continue;
        }
        e.hLoad = nullptr;
        failed = failed || state != 3;
    }
    if (!failed)
    {
        // Also reached at once when the set had no load of its own to wait for.
        set->lState = kSetLoaded;
        return true;
    }
    // Not loaded, and at once unloading: its banks are given back.
    set->lState = kSetUnloading;
    for (uint32_t i = 0; i < set->ulCount; ++i)
    {
        SndBankEntry& e = set->pEntries[i];
        // Undoes the references that SND_fn_vProcessBankSetRequests counted for this set. A bank
        // is unloaded only when its count reaches 0: from 2 to 1 it stays for the other set, from
        // 1 to 0 it goes.
        SndBank* bank = FindBank(e.szName);
        if (!bank || bank->lRefCount <= 0)
            continue;
        if (--bank->lRefCount == 0)
            e.hUnload = RequestBankUnload(e.szName);
    }
    // The set stays active, and as its state is now unloading, the next update passes it to
    // AdvanceUnloadingSet.
    return false;
}

void FreeBanks()
{
    while (SndBank* bank = List().pFirst)
    {
        // The list head moves on first, because the link to the next bank lies in the record freed
        // below.
        List().pFirst = bank->pNext;
        SND_fn_vFreeSnd(bank->pEvents);
        SND_fn_vFreeSnd(bank->pResources);
        // The blocks' memory goes before the array that holds its addresses.
        for (uint32_t i = 0; bank->pBlocks && i < bank->ulBlockCount; ++i)
            SND_fn_vFreeSnd(bank->pBlocks[i].pAddress);
        SND_fn_vFreeSnd(bank->pBlocks);
        SND_fn_vFreeSnd(bank->pData);
        SND_fn_vFreeSnd(bank->pHeader);
        SND_fn_vFreeSnd(bank);
    }
}
} // namespace

void SND_fn_vMakeBankContainers()
{
    List();
    Requests();
    SetRequests();
    Active();
}

int32_t SND_fn_bSetProjectBankSets(const uint8_t* table, uint32_t count, const uint8_t* data, uint32_t dataSize)
{
    // The old sets go first, with the lists that point into them. This happens even if the new
    // table is then refused.
    SND_fn_vFreeProjectBankSets();
    // With sets, bank loads are driven by the set requests; without them only the bank queue is
    // served.
    g_stBanks.lRequestMode = count > 0 ? 2 : 1;
    if (count == 0 || !table)
        return 1;
    // Checked whole first: a bank list outside the data block refuses the table.
    uint64_t entries = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset, n;
        // In each 48-byte record the name fills the first 36 bytes, the offset of the bank list is
        // at 40 and the number of banks at 44. Copying the words out avoids any need for
        // alignment.
        std::memcpy(&offset, table + size_t(i) * 48 + 40, 4);
        std::memcpy(&n, table + size_t(i) * 48 + 44, 4);
        // Each bank takes 20 bytes, so offset 100 with 5 banks needs at least 200 bytes of data.
        // The sum is made in 64 bits, so a huge offset or count cannot wrap round to a small
        // number and pass.
        if (n > 0 && (!data || uint64_t(offset) + uint64_t(n) * 20 > dataSize))
            return 0;
        entries += n;
    }
    // One block holds all the sets, followed by all their entries, so a single free releases
    // everything.
    const uint64_t bytes = uint64_t(count) * sizeof(SndBankSet) + entries * sizeof(SndBankEntry);
    uint8_t* block = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(uint32_t(bytes), 0));
    std::memset(block, 0, size_t(bytes));
    SndBankSet* sets = reinterpret_cast<SndBankSet*>(block);
    SndBankEntry* next = reinterpret_cast<SndBankEntry*>(block + size_t(count) * sizeof(SndBankSet));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* src = table + size_t(i) * 48;
        SndBankSet& set = sets[i];
        std::memcpy(set.szName, src, kSetNameBytes);
        // The name may fill its whole field in the table, so the last byte is forced to end it.
        set.szName[kSetNameBytes - 1] = 0;
        set.lState = kSetUnloaded;
        uint32_t offset, n;
        std::memcpy(&offset, src + 40, 4);
        std::memcpy(&n, src + 44, 4);
        // Each set takes the next run of entries: with sets of 3 and 2 banks, the first begins at
        // entry 0 and the second at entry 3.
        set.pEntries = n > 0 ? next : nullptr;
        set.ulCount = n;
        for (uint32_t b = 0; b < n; ++b)
        {
            std::memcpy(next->szName, data + offset + size_t(b) * 20, SND_C_BankNameBytes);
            next->szName[SND_C_BankNameBytes - 1] = 0;
            ++next;
        }
    }
    // The sets become visible to FindSet only now that they are complete.
    g_stBanks.pSets = sets;
    g_stBanks.ulSetCount = count;
    return 1;
}

void SND_fn_vFreeProjectBankSets()
{
    SND_fn_vFreeSnd(g_stBanks.pSets);
    g_stBanks.pSets = nullptr;
    g_stBanks.ulSetCount = 0;
    // Both lists hold pointers into the block just freed, so they must be emptied with it.
    Active().clear();
    SetRequests().clear();
}

int32_t SND_fn_bStartBankSystem()
{
    // Clears whatever an earlier run left. The queue and the lists go too, since their entries
    // refer to banks and sets.
    FreeBanks();
    Requests().clear();
    SetRequests().clear();
    Active().clear();
    g_stBanks.bFrontStarted = false;
    if (!SND_fn_bCreateBankLoader())
    {
        Report(10, "Problem while Allocating memory.");
        return 0;
    }
    g_stBanks.bStarted = true;
    return 1;
}

int32_t SND_fn_bUnloadBankSystem()
{
    // Public functions take this lock and then call others that take it again, so one thread must
    // be able to hold it more than once.
    SndEngineLock lock;
    if (!g_stBanks.bStarted)
    {
        Report(8, "ERROR: Cannot unload project, project has not been initialized yet.");
        return 0;
    }
    // A load still running is taken apart first.
    while (SndBank* loading = SND_fn_pGetBankBeingLoaded())
    {
        SND_fn_vAbortBankLoad();
        SND_fn_vStepBankLoad();
        if (SND_fn_lBankLoadStatus() != 1)
            loading->lState = SND_C_BankNotLoaded;
    }
    // The front request may be the load just taken apart, so the queue and its flag are reset
    // before new unloads are queued.
    Requests().clear();
    g_stBanks.bFrontStarted = false;
    bool all = true;
    for (SndBank* bank = List().pFirst; bank; bank = bank->pNext)
    {
        if (!bank->lLoaded)
            continue;
        if (bank->lState != SND_C_BankUnloadRequested && bank->lState != SND_C_BankUnloading)
            RequestBankUnload(bank->szName);
        // Runs the queue to the end here instead of over several frames, so this call blocks until
        // the bank is unloaded.
        while (bank->lState == SND_C_BankUnloadRequested || bank->lState == SND_C_BankUnloading)
            ServeBankQueue();
        all = all && bank->lState == SND_C_BankNotLoaded;
    }
    // Everything is freed whatever the outcome; the result only tells whether each loaded bank
    // reached the not-loaded state.
    FreeBanks();
    Requests().clear();
    SND_fn_vFreeProjectBankSets();
    SND_fn_vDestroyBankLoader();
    g_stBanks.bStarted = false;
    return all ? 1 : 0;
}

SND_tdhBankSet SND_fn_hLoadBankSet(const char* name, int32_t mode)
{
    SndEngineLock lock;
    SndBankSet* set = FindSet(name);
    if (!set)
    {
        Report(8, "BankSet not found.");
        return nullptr;
    }
    // A set that is still unloading may be loaded again; only one loading or loaded is refused,
    // which keeps it from being counted twice on its banks.
    if (set->lState == kSetLoading || set->lState == kSetLoaded)
    {
        Report(8, "Warning: BankSet already loaded or is being loaded.");
        return nullptr;
    }
    set->lState = kSetLoading;
    SetRequests().push_back(SetRequest{kLoad, set});
    // Mode 0 turns all waiting set requests into bank requests at once. Mode 1 leaves them until
    // SND_fn_vProcessBankSetRequests is called, so that several loads and unloads can be balanced
    // against each other first.
    if (mode == 0)
        SND_fn_vProcessBankSetRequests();
    else if (mode != 1)
        return nullptr;
    return set;
}

SND_tdhBankSet SND_fn_hUnloadBankSet(const char* name, int32_t mode)
{
    SndEngineLock lock;
    SndBankSet* set = FindSet(name);
    if (!set)
    {
        Report(8, "BankSet not found.");
        return nullptr;
    }
    // Only a set that is loaded or still loading goes past this test, so its banks are not
    // released twice.
    if (set->lState == kSetUnloading || set->lState == kSetUnloaded)
    {
        Report(8, "BankSet not loaded.");
        return nullptr;
    }
    set->lState = kSetUnloading;
    SetRequests().push_back(SetRequest{kUnload, set});
    if (mode == 0)
        SND_fn_vProcessBankSetRequests();
    else if (mode != 1)
        return nullptr;
    return set;
}

int32_t SND_fn_lGetBankSetLoadState(SND_tdhBankSet set)
{
    SndEngineLock lock;
    if (!set)
    {
        Report(8, "Invalid sound bank handle.");
        return 0;
    }
    // A set that is unloading or unloaded ends in the default branch with 0. This includes a set
    // whose load failed, because its banks are given back at once.
    switch (set->lState)
    {
    case kSetNotLoaded:
        return 1;
    case kSetLoading:
        return 2;
    case kSetLoaded:
        return 3;
    default:
    {
        char text[80];
        std::snprintf(text, sizeof(text), "Invalid load status for BankSet %s.", set->szName);
        Report(8, text);
        return 0;
    }
    }
}

int32_t SND_fn_lGetBankSetUnloadState(SND_tdhBankSet set)
{
    SndEngineLock lock;
    if (!set)
    {
        Report(8, "Invalid sound bank handle.");
        return 0;
    }
    if (set->lState == kSetUnloading)
        return 1;
    if (set->lState == kSetUnloaded)
        return 2;
    Report(8, "Invalid load status.");
    return 0;
}

int32_t SND_fn_bIsBankRequestPending()
{
    SndEngineLock lock;
    // Without sets the bank queue tells whether work is left; with sets the active list does. Set
    // requests made with mode 1 therefore count only after they have been processed.
    if (g_stBanks.lRequestMode == 1)
        return Requests().empty() ? 0 : 1;
    if (g_stBanks.lRequestMode == 2)
        return Active().empty() ? 0 : 1;
    return 0;
}

void SND_fn_vProcessBankSetRequests()
{
    SndEngineLock lock;
    if (g_stBanks.lRequestMode != 2)
        return;
    // First pass: all waiting requests are summed per bank before any is acted on. If one set is
    // unloaded and another loaded and both use a bank, its sum is 0 and it stays in memory instead
    // of being unloaded and read again.
    for (const SetRequest& r : SetRequests())
        for (uint32_t i = 0; i < r.pSet->ulCount; ++i)
        {
            SndBank* bank = FindOrCreateBank(r.pSet->pEntries[i].szName);
            if (!bank)
                Report(8, "Error while loading a bank of a BankSet.");
            else
                bank->lDelta += r.lKind == kLoad ? 1 : -1;
        }
    while (!SetRequests().empty())
    {
        // Copied before the pop, which destroys the element in the queue.
        const SetRequest r = SetRequests().front();
        SetRequests().pop_front();
        for (uint32_t i = 0; i < r.pSet->ulCount; ++i)
        {
            SndBankEntry& e = r.pSet->pEntries[i];
            SndBank* bank = FindBank(e.szName);
            if (!bank)
                continue;
            const int32_t n = bank->lRefCount;
            int32_t d = bank->lDelta;
            // The count cannot fall below 0, however many unloads were asked for.
            if (d < -n)
                d = -n;
            // Only the change from unused to used starts a load. With the count already at 1 or
            // more, the bank is merely counted once more.
            if (n == 0 && d > 0)
            {
                e.hLoad = RequestBankLoad(e.szName);
                if (!e.hLoad)
                    Report(8, "Error while loading a bank of a BankSet.");
            }
            else if (d < 0 && d == -n)
            {
                // Reached only when the last reference goes: count 1 with change -1 unloads, count
                // 2 with change -1 keeps the bank at 1.
                e.hUnload = RequestBankUnload(e.szName);
                if (!e.hUnload)
                    Report(8, "Error while unloading a bank of a BankSet.");
            }
            bank->lRefCount = n + d;
            // The whole sum has been applied at the bank's first mention. Clearing it makes later
            // mentions in this pass leave the count as it is.
            bank->lDelta = 0;
        }
        // A set with nothing to wait for is added too, since only the update moves it on to loaded
        // or unloaded.
        Activate(r.pSet);
    }
}

void SND_fn_vUpdateBankRequests()
{
    SndEngineLock lock;
    if (g_stBanks.lRequestMode != 1 && g_stBanks.lRequestMode != 2)
        return;
    // The banks are advanced before the sets, so a set sees in the same update that its last bank
    // has finished.
    ServeBankQueue();
    if (g_stBanks.lRequestMode != 2)
        return;
    auto& active = Active();
    for (size_t i = 0; i < active.size();)
    {
        SndBankSet* set = active[i];
        // A set stays in the list until its load or unload is complete. After an erase the index
        // is kept, as the next set has moved into that place.
        const bool leaves = set->lState == kSetLoading ? AdvanceLoadingSet(set) : AdvanceUnloadingSet(set);
        if (leaves)
            active.erase(active.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

namespace
{
int32_t WaitSet(const char* name, int32_t whileState, int32_t goal)
{
    SndBankSet* set = FindSet(name);
    if (!set)
        return 0;
    // Steps the loader in a tight loop, so the caller is blocked until the set changes state. A
    // failed load ends the wait with 0 while the banks are still being given back.
    while (set->lState == whileState)
    {
        const int32_t before = g_stBanks.lRequestMode;
        // The update advances sets only in mode 2, so that mode is put in place for the call and
        // the earlier one restored after it.
        g_stBanks.lRequestMode = 2;
        SND_fn_vUpdateBankRequests();
        g_stBanks.lRequestMode = before;
    }
    return set->lState == goal ? 1 : 0;
}
} // namespace

int32_t SND_fn_bWaitBankSetLoaded(const char* name)
{
    SndEngineLock lock;
    // The result is not needed: a set already loaded or loading is refused here, but the wait
    // below still gives the right answer for it.
    SND_fn_hLoadBankSet(name, 0);
    return WaitSet(name, kSetLoading, kSetLoaded);
}

int32_t SND_fn_bWaitBankSetUnloaded(const char* name)
{
    SndEngineLock lock;
    // An unloaded set is refused in the same way, and the wait then returns 1 at once.
    SND_fn_hUnloadBankSet(name, 0);
    return WaitSet(name, kSetUnloading, kSetUnloaded);
}

SndBank* SND_fn_pGetBank(const char* name)
{
    return name ? FindBank(name) : nullptr;
}

SndEvent* SND_fn_pFindBankEvent(uint32_t editorId)
{
    // Banks that are not loaded are passed over, because their event arrays can outlive an unload.
    // With the same id in two loaded banks, the one first in the list wins.
    for (SndBank* bank = List().pFirst; bank; bank = bank->pNext)
        for (uint32_t i = 0; bank->lLoaded && bank->pEvents && i < bank->ulEventCount; ++i)
            if (bank->pEvents[i].aulWord[0] == editorId)
                return &bank->pEvents[i];
    return nullptr;
}

SndResRecord* SND_fn_pFindBankResource(uint32_t id)
{
    // Searches like SND_fn_pFindBankEvent; the pointer leads into the bank's own array and must
    // not be kept past its unload.
    for (SndBank* bank = List().pFirst; bank; bank = bank->pNext)
        for (uint32_t i = 0; bank->lLoaded && bank->pResources && i < bank->ulResourceCount; ++i)
            if (bank->pResources[i].ulId == id)
                return &bank->pResources[i];
    return nullptr;
}

SndEvent* SND_fn_pGetLoadingBankEvent(uint32_t index)
{
    // Reaches the bank still being loaded, which the searches by id pass over until its load has
    // succeeded. Null comes back when no bank is loading, its array is not there yet or the index
    // is past the end.
    SndBank* bank = SND_fn_pGetBankBeingLoaded();
    return bank && bank->pEvents && index < bank->ulEventCount ? &bank->pEvents[index] : nullptr;
}

SndResRecord* SND_fn_pGetLoadingBankResource(uint32_t index)
{
    SndBank* bank = SND_fn_pGetBankBeingLoaded();
    return bank && bank->pResources && index < bank->ulResourceCount ? &bank->pResources[index] : nullptr;
}
