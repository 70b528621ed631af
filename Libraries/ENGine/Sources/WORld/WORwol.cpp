// World lists (".wol"): their expansion into sets of world keys, the
// world-list index and the synchronous load of a list into the super world.
#include "WORworldlist.h"

#include "AIbuiltins.h"
#include "AIdynfunc.h"
#include "AIobject.h"
#include "CVCRManager.h"
#include "DISdata.h"
#include "DISpending.h"
#include "GFX.h"
#include "SORTlist.h"
#include "TEXture/TEXlist.h"
#include "ENGloop.h"
#include "VIEWcamera.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "BIGread.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAkeytable.h"
#include "LOAread.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "PCLog.h"
#include "SOUNDbinding.h"
#include "TEXTload.h"
#include "TXOvars.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORportal.h"
#include "WORwolprivate.h"
#include "WORdynload.h"
#include "cLoader.h"
#include "INOjoy.h"
#include "Win32.h"

#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// Maps a list key to the address of a record allocated by WOR_LoadWorldListIndex. The table holds
// bare addresses, so WOR_FreeWorldListIndex frees each record and its keys before the table
// itself.
LOA_tdst_KeyTable WOR_gst_WorldListIndex{};
uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

namespace
{
constexpr uint32_t NoKey = LOA_C_NoKey;

bool StreamingNow()
{
    return BIG_gb_SpeedModeAllowed && BIG_gi_SpeedMode == BIG_SpeedMode_Streaming;
}

bool HasPosition(uint32_t key)
{
    return WOR_b_KeyHasPosition(key);
}

WOR_tdst_World* LoadedWorld(uint32_t key)
{
    return WOR_pst_LoadedWorldOfKey(key);
}

// The lists being expanded, outermost first: a list met again below itself
// would expand for ever.
std::vector<uint32_t>& ExpansionPath()
{
    // One path serves every expansion, so only one may run at a time.
    static std::vector<uint32_t> path;
    return path;
}

// Adds the worlds of a list and its sub-lists to keys and returns the main world: the last world
// the list names itself, or, if it names none, the result of its last expanded sub-list. A list
// naming world 1, list B and world 2 returns 2, whatever B returns.
uint32_t ExpandList(uint32_t listKey, WOR_tdst_KeySet* keys)
{
    void* data = nullptr;
    uint32_t length = 0;
    // While streaming, the read is not placed by the list's key, so the order in which lists are
    // read matters.
    if (StreamingNow())
        data = BIG_ReadFile(0, &length, true);
    else
    {
        const uint32_t position = BIG_KeyToPos(listKey);
        if (position == BIG_NoPosition)
        {
            char message[64];
            std::snprintf(message, sizeof message, "Invalid key (%08X) found WOR_ExpandWorldList", listKey);
            PCApp_Assert(0, "WORDynLoad", 206, "", message, "", 1);
        }
        data = BIG_ReadFile(position, &length, true);
    }
    uint32_t result = NoKey;
    bool hasWorld = false;
    // Sub-lists wait until this list has been read through; expanding them at once would start
    // another BIG_ReadFile while the cursor is still walking this one's data.
    std::vector<uint32_t> lists;
    char* cursor = static_cast<char*>(data);
    // An entry is a key and a tag of 4 bytes each. A length of 20 gives two entries and the last 4
    // bytes are ignored; null data gives none.
    for (uint32_t i = 0; data && i < length / 8; ++i)
    {
        const uint32_t key = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
        const uint32_t tag = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
        // A list that names itself is passed over silently here; longer circles are caught by the
        // path below and logged.
        if (tag == WOR_C_WolTagList && key != listKey)
            lists.push_back(key);
        else if (tag == WOR_C_WolTagWorld)
        {
            keys->insert(key);
            result = key;
            hasWorld = true;
        }
    }
    std::vector<uint32_t>& path = ExpansionPath();
    uint32_t lastMain = NoKey;
    for (const uint32_t sub : lists)
    {
        if (std::find(path.begin(), path.end(), sub) != path.end())
        {
            PCLog_Printf("[Error] WOR_ExpandWorldList() - World list 0x%08X names 0x%08X, which names it back\n",
                         listKey, sub);
            continue;
        }
        // The path holds only the lists above the current one, so a list reached through two
        // separate branches is not an error and is expanded both times.
        path.push_back(sub);
        lastMain = ExpandList(sub, keys);
        path.pop_back();
    }
    return hasWorld ? result : lastMain;
}

void BankSetName(uint32_t key, char (&name)[16])
{
    // Two characters of prefix, eight digits and the terminator take 11 of the 16 bytes, as in
    // 0x0000ab12.
    std::snprintf(name, sizeof name, "0x%08x", key);
}

// A sound engine that never finishes a request must not hang the load.
constexpr uint32_t BankSetWaitMs = 5000;
// What the display and the graphics library keep of the worlds being
// replaced: dropped before a list loads.
void DropDisplayState()
{
    if (ENG_gpst_DisplayData)
        DISP_DetachWorld(ENG_gpst_DisplayData);
    GFX_ReleaseSharedObject();
    VIEW_FreeWorkRecord();
    TXO_ClearKeyTable();
    SORT_Reset();
    TEX_ClearPending();
}

// The driver hears that a list is in; what it does then is its own affair.
void TellDriverListLoaded(WOR_tdst_World* super)
{
    if (!super->pst_View || !super->ul_NbViews)
        return;
    // Only the display of the first view is told.
    if (DISP_tdst_DisplayData* d = super->pst_View.Get()[0].pst_DisplayData)
        d->st_Driver.pfnl_Request(DISP_C_Request_ListLoaded, 0);
}

void LoadAndMerge(WOR_tdst_World* super, uint32_t key)
{
    // Keys without a position and worlds already loaded are passed over, so a caller may pass a
    // key without checking it first.
    if (!HasPosition(key) || LoadedWorld(key))
        return;
    BIG_SpeedMode_Start(key, false);
    WOR_tdst_World* w = WOR_LoadWorldForMerge(key);
    if (w)
    {
        MergeWorld(super, w);
        TEX_LoadDisplayTextures(w);
    }
    // Stopped before the null test, so a failed load does not leave speed mode running.
    BIG_SpeedMode_Stop();
    if (!w)
        return;
    // Only a world that was really merged gets its key listed; the next list load and
    // WOR_UnloadMergedWorld rely on that.
    WOR_gst_LoadedWorldKeys.push_back(key);
    if (cLoader* loader = cLoader::GetCurrent())
        loader->MarkMerged(key);
}
} // namespace

bool WOR_b_KeyHasPosition(uint32_t key)
{
    const uint32_t position = BIG_KeyToPos(key);
    // While streaming, a position equal to the key itself counts as no position.
    return position != BIG_NoPosition && !(BIG_IsStreaming() && position == key);
}

WOR_tdst_World* WOR_pst_LoadedWorldOfKey(uint32_t key)
{
    if (!WOR_b_KeyHasPosition(key))
        return nullptr;
    // Loaded addresses are filed by position and not by key, hence the conversion first.
    const uint32_t address = LOA_GetLoadedAddress(BIG_KeyToPos(key));
    return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<WOR_tdst_World>(address);
}

bool WOR_b_HasLoader()
{
    return BIG_gb_SpeedModeAllowed && cLoader::GetCurrent();
}

void WOR_SwitchBankSet(uint32_t listKey, bool wait)
{
    // With sound off the key is not recorded either, so a later call with sound on still makes the
    // request.
    if (!SOUND_gb_SoundOn || listKey == WOR_gul_BankSetKey)
        return;
    char name[16];
    char old[16];
    BankSetName(listKey, name);
    const bool unload = WOR_gul_BankSetKey != NoKey;
    if (unload)
    {
        BankSetName(WOR_gul_BankSetKey, old);
        SOUND_RequestBankSet(old, 0);
    }
    // The new set is asked for after the old one's unloading, and both requests are then processed
    // together.
    SOUND_RequestBankSet(name, 1);
    SOUND_ProcessBankSetRequests();
    const uint32_t start = GetTickCount();
    // Waits while the new set is in state 2 or the old one in state 1. Without wait the function
    // returns with the requests still under way.
    while (wait && (SOUND_i_BankSetState(name, 1) == 2 || (unload && SOUND_i_BankSetState(old, 0) == 1)))
    {
        // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFF00
        // and a reading of 0x100 give 512 ms.
        if (GetTickCount() - start > BankSetWaitMs)
        {
            PCLog_Printf("[Error] WOR_SwitchBankSet() - Bank set %s did not load in time\n", name);
            break;
        }
        SOUND_ProgressBankSets();
    }
    // Recorded even after a timeout, so the same list is not requested again on the next call.
    WOR_gul_BankSetKey = listKey;
}

uint32_t WOR_ExpandWorldList(uint32_t listKey, WOR_tdst_KeySet* keys)
{
    std::vector<uint32_t>& path = ExpansionPath();
    // The path starts with the list itself, so a sub-list naming it back is refused at any depth.
    path.assign(1, listKey);
    const uint32_t main = ExpandList(listKey, keys);
    path.clear();
    return main;
}

void WOR_UnloadMergedWorld(WOR_tdst_World* super, uint32_t key)
{
    auto at = std::find(WOR_gst_LoadedWorldKeys.begin(), WOR_gst_LoadedWorldKeys.end(), key);
    if (at == WOR_gst_LoadedWorldKeys.end())
        return;
    WOR_tdst_World* w = LoadedWorld(key);
    if (!HasPosition(key) || !w)
        return;
    // The super world only borrows the objects, so they leave it before the world that owns them
    // is freed. The iterator is used again afterwards, so neither call may change the key list.
    WOR_RemoveWorld(super, w);
    WOR_FreeWorld(w);
    WOR_gst_LoadedWorldKeys.erase(at);
}

void WOR_LoadWorldListIndex()
{
    WOR_FreeWorldListIndex();
    const uint32_t position = BIG_KeyToPos(WOR_C_WorldListIndexKey);
    // Without an index the table is still set up, empty, so lookups simply find nothing.
    if (position == BIG_NoPosition || position == WOR_C_WorldListIndexKey)
    {
        LOA_KeyTable_Init(&WOR_gst_WorldListIndex, 10);
        return;
    }
    uint32_t length = 0;
    void* data = BIG_ReadFileAlloc(position, &length, true);
    char* cursor = static_cast<char*>(data);
    const char* end = cursor + length;
    const uint32_t count = length >= 4 ? static_cast<uint32_t>(LOA_ReadLong(&cursor, 0)) : 0;
    // Each record takes at least 8 bytes: a larger count cannot be right.
    const uint32_t capacity = std::min<uint32_t>(count, length / 8);
    LOA_KeyTable_Init(&WOR_gst_WorldListIndex, capacity ? capacity : 10);
    // Sorting is held off during the inserts and done once at the end. The switch is global and
    // must come back on, so a bad record leaves the loop with a break and never with a return.
    LOA_gb_SortKeyTables = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (end - cursor < 8)
            break;
        const uint32_t list = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
        const uint32_t n = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
        // Compared in 64 bits, because n * 4 can wrap in 32: a count of 0x40000001 would come out
        // as 4 and pass.
        if (uint64_t(n) * 4 > uint64_t(end - cursor))
        {
            PCLog_Printf("[Error] WOR_LoadWorldListIndex() - World list 0x%08X runs past the index\n", list);
            break;
        }
        auto* record = static_cast<WOR_tdst_ListIndexRecord*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(WOR_tdst_ListIndexRecord)));
        record->ul_Count = n;
        record->pul_Keys =
            n ? static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), n * 4)) : nullptr;
        // The order of the file is kept, because the last key of a record is taken as the main
        // world.
        for (uint32_t k = 0; k < n; ++k)
            record->pul_Keys[k] = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
        LOA_KeyTable_Insert(list, host::Addr32(record), &WOR_gst_WorldListIndex);
    }
    LOA_gb_SortKeyTables = true;
    LOA_KeyTable_Sort(&WOR_gst_WorldListIndex);
    nok::Free(data);
}

void WOR_FreeWorldListIndex()
{
    LOA_tdst_KeyTable* t = &WOR_gst_WorldListIndex;
    for (uint32_t i = 0; t->p_Pairs && i < t->ul_Count; ++i)
    {
        auto* record = host::FromAddr32<WOR_tdst_ListIndexRecord>(t->p_Pairs.Get()[i].ul_Value);
        nok::Free(record->pul_Keys);
        nok::Free(record);
    }
    LOA_KeyTable_Free(t);
    *t = LOA_tdst_KeyTable{};
}

const WOR_tdst_ListIndexRecord* WOR_FindWorldListIndex(uint32_t listKey)
{
    if (!WOR_gst_WorldListIndex.p_Pairs)
        return nullptr;
    // The record still belongs to the index and is gone once the index is loaded again or freed.
    const uint32_t value = LOA_KeyTable_Find(listKey, &WOR_gst_WorldListIndex);
    return value == LOA_KeyTable_NotFound ? nullptr : host::FromAddr32<WOR_tdst_ListIndexRecord>(value);
}

// Zero means no replacement; any other key is loaded by the first WOR_LoadWOL instead of the one
// asked for.
uint32_t WOR_gul_StartList = 0;

uint32_t WOR_ul_UniverseWorldList()
{
    const uint32_t position = BIG_KeyToPos(WOR_C_WorldListIndexKey);
    if (position == BIG_NoPosition)
        return 0;
    uint32_t length = 0;
    // The file is read again because the table is sorted by key and no longer tells which list
    // came first. The least that serves is 8 bytes: the count and the first list's key.
    char* cursor = static_cast<char*>(BIG_ReadFile(position, &length, true));
    if (!cursor || length < 8 || LOA_ReadLong(&cursor, 0) == 0)
        return 0;
    const uint32_t list = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
    // The list counts only if the table has it too, so WOR_LoadWorldListIndex must have run
    // before.
    return WOR_FindWorldListIndex(list) ? list : 0;
}

uint32_t WOR_ul_FindWorldListByName(const char* name)
{
    const LOA_tdst_KeyPair* pairs = WOR_gst_WorldListIndex.p_Pairs;
    if (!pairs || !name || !*name)
        return 0;
    for (uint32_t i = 0; i < WOR_gst_WorldListIndex.ul_Count; i++)
    {
        const auto* record = host::FromAddr32<WOR_tdst_ListIndexRecord>(pairs[i].ul_Value);
        if (!record || record->ul_Count == 0)
            continue;
        // A list is known by the name of its main world, the last key of its record. Each
        // candidate's file is read until one matches, so the search can be slow, and the first
        // match in key order wins.
        const uint32_t position = BIG_KeyToPos(record->pul_Keys[record->ul_Count - 1]);
        if (position == BIG_NoPosition)
            continue;
        uint32_t length = 0;
        void* data = BIG_ReadFile(position, &length, true);
        // Tag, version, capacity and the editor word come before the name.
        LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
        // The check covers the 16 bytes before the name and the 60 of the name, so the skips and
        // the copy below stay within the data.
        if (!data || !LOA_Cursor_Has(&c, 16 + 60) || std::memcmp(c.pc_Cur, ".wow", 4) != 0)
            continue;
        LOA_Cursor_Skip(&c, 12);
        LOA_Cursor_Skip(&c, 4, LOA_ReadFlag_EditorOnly);
        char world[60];
        LOA_Cursor_String(&c, world, sizeof world);
        if (std::strcmp(world, name) == 0)
            return pairs[i].ul_Key;
    }
    return 0;
}

// Loads by difference: worlds 1, 2 and 3 loaded and a list of 2, 3 and 4 means that 1 is unloaded,
// 4 is merged, and 2 and 3 stay as they are. Returns the super world and not the main world, or
// null before the universe boot.
WOR_tdst_World* WOR_LoadWOL(uint32_t key, int32_t streamRunning)
{
    WOR_tdst_World* super = WOR_gpst_SuperWorld;
    // Lists load into the super world of the universe booted before them.
    if (!super)
    {
        PCLog_Printf("[Error] WOR_LoadWOL() - World list 0x%08X asked for before the universe boot\n", key);
        return nullptr;
    }
    // Only the first list loads here when a loading thread exists.
    if (!WOR_gi_FirstListPending && WOR_b_HasLoader())
    {
        // WOR_RequestWOL hands the key to the loader and calls back here only when there is none,
        // so the two functions cannot call each other in a circle.
        WOR_RequestWOL(key);
        return super;
    }
    // Kept in a local because the flag is cleared at once, while the start list and the function
    // table below still depend on it.
    const bool first = WOR_gi_FirstListPending != 0;
    WOR_gi_FirstListPending = 0;
    // The host's start list replaces the list the boot asks for.
    if (first && WOR_gul_StartList != 0 && WOR_gul_StartList != key)
    {
        PCLog_Printf("World list 0x%08X loads in place of 0x%08X\n", WOR_gul_StartList, key);
        key = WOR_gul_StartList;
    }
    PCLog_Printf("===========================Loading WOL: 0X%X===========================\n", key);
    AI_gul_WorldLoadCounter++;
    AI_ClearSectors();
    // ENG_GameUpdate sees this on its next frame and sends the load callbacks or resets the
    // worlds.
    WOR_gi_LoadCallbacksPending = 1;
    DropDisplayState();
    TEXT_Unload(0);
    AI_OBJResetCurrent();
    ENG_ReenableGameActions();
    // Cross-model functions of the boot go: the list's scripts link their own.
    if (first)
        AI_FreeDynAIFunctionTable();

    // The new set of world keys.
    WOR_tdst_KeySet keys;
    uint32_t main = NoKey;
    // While streaming, the index gives the keys without reading the list; a list missing from it
    // is expanded like any other.
    const WOR_tdst_ListIndexRecord* record = StreamingNow() ? WOR_FindWorldListIndex(key) : nullptr;
    if (record)
    {
        keys.insert(record->pul_Keys, record->pul_Keys + record->ul_Count);
        main = record->ul_Count ? record->pul_Keys[record->ul_Count - 1] : NoKey;
    }
    else
    {
        // A running stream already has its speed mode, so the mode and the any-key fetch are
        // switched on, and off again below, only without one.
        if (!streamRunning)
        {
            LOA_SetFetchAnyKey(true);
            BIG_SpeedMode_Start(key, false);
        }
        main = WOR_ExpandWorldList(key, &keys);
        if (!streamRunning)
        {
            BIG_SpeedMode_Stop();
            LOA_SetFetchAnyKey(false);
        }
    }
    WOR_gul_MainWorldKey = main;

    // Worlds no longer listed go, those newly listed come, the main world last.
    std::vector<uint32_t> gone;
    // Both ranges must be sorted for this, which the sort near the end of the previous load
    // ensures. The result is a separate vector because unloading erases from the loaded keys.
    std::set_difference(WOR_gst_LoadedWorldKeys.begin(), WOR_gst_LoadedWorldKeys.end(), keys.begin(), keys.end(),
                        std::back_inserter(gone));
    for (const uint32_t k : gone)
        WOR_UnloadMergedWorld(super, k);
    std::vector<uint32_t> added;
    std::set_difference(keys.begin(), keys.end(), WOR_gst_LoadedWorldKeys.begin(), WOR_gst_LoadedWorldKeys.end(),
                        std::back_inserter(added));
    for (const uint32_t k : added)
        if (k != main)
            LoadAndMerge(super, k);
    // Called even when the main world is not newly listed; LoadAndMerge does nothing if it is
    // already loaded.
    if (main != NoKey && main != 0)
        LoadAndMerge(super, main);

    // The bank set goes by the key of the list, not by that of its main world.
    WOR_SwitchBankSet(key, true);

    WOR_tdst_World* mainWorld = LoadedWorld(main);
    // If the main world is not loaded, the actor's world becomes null.
    if (OBJ_tdst_GameObject* hero = AI_gapst_MainActors[0])
        hero->pst_World = mainWorld;
    // LoadAndMerge appends keys in load order with the main world last, so the order has to be
    // restored for the next load's differences.
    std::sort(WOR_gst_LoadedWorldKeys.begin(), WOR_gst_LoadedWorldKeys.end());

    WOR_gpst_CurrentWorld = super;
    WOR_PrepareAfterLoad(super);
    // Makes the next update hand the active objects to the broad phase, which has not seen the
    // merged ones.
    super->b_TablesChanged = 1;
    if (mainWorld)
    {
        WOR_gul_TextKey = mainWorld->ul_TextKey;
        TEXT_LoadWorldText(WOR_gul_TextKey);
    }
    TellDriverListLoaded(super);
    WOR_gi_DisplayRefresh = 1;
    WOR_InitLoadedObjects(super);
    // Linking waits until every world of the list is in and its objects are set up.
    AI_LinkDynAIFunctions();
    BIG_FreeReadBuffers();
    // A recording that is already running or being rewound carries on across the load.
    if (!CVCRManager::IsRecording() && !CVCRManager::IsRewinding())
        CVCRManager::StartRecording();
    WOR_gpst_DisplayedWorld = super;
    if (ENG_gpst_DisplayData)
        ENG_RefreshDisplayWorld(ENG_gpst_DisplayData);
    WOR_MarkObjectsPresent(super);
    return super;
}

WOR_tdst_World* WOR_RequestWOL(uint32_t key)
{
    // A request takes the actor elsewhere: no gate is being approached.
    WOR_gpst_ApproachedPortal = nullptr;
    if (WOR_b_HasLoader())
    {
        WOR_tdst_World* main = cLoader::GetCurrent()->RequestWOL(key);
        // The long load must not leave a stale action mask behind.
        INO_JoyUpdate();
        return main;
    }
    // Without a loader the list is fully loaded when this returns. The main world is looked up by
    // the key WOR_LoadWOL has just stored, and is null if that load failed.
    WOR_LoadWOL(key, 0);
    return LoadedWorld(WOR_gul_MainWorldKey);
}
