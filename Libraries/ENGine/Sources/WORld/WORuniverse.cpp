// The world table, the super world and the boot of the universe.
#include "WORworldlist.h"

#include "AIbuiltins.h"
#include "AIobject.h"
#include "BIGio.h"
#include "ENGloop.h"
#include "GRIDstruct.h"
#include "LOAdefs.h"
#include "PCLog.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORnetworks.h"
#include "WORstruct.h"
#include "WORdynload.h"
#include "WORwolprivate.h"
#include "cLoader.h"

#include <algorithm>
#include <cstdio>

// Pairs of a world's 32-bit address and a value whose bit 0 marks the world as active. The appends
// here enter worlds with 0, so a new world is not updated until that bit is set.
TAB_tdst_Table WOR_WorldTable{};
AI_tdst_Instance* AI_gpst_UniverseInstance = nullptr;
uint8_t WOR_guc_WorldRequest = 0;
// Keys of the worlds merged into the super world; the super world itself is not among them.
std::vector<uint32_t> WOR_gst_LoadedWorldKeys;
uint32_t WOR_gul_MainWorldKey = 0xFFFFFFFF;
// Stays 1 until the first WOR_LoadWOL, which loads on the spot even when a loading thread exists.
int32_t WOR_gi_FirstListPending = 1;
// List whose bank set was asked for last; all ones means none, and the next switch then has
// nothing to unload.
uint32_t WOR_gul_BankSetKey = 0xFFFFFFFF;
// Set by WOR_LoadWOL and cleared by ENG_GameUpdate once the callbacks or a full reset have run.
int32_t WOR_gi_LoadCallbacksPending = 0;

namespace
{
constexpr uint8_t NoWorldRequest = 254;
uint32_t s_ul_SuperWorldCounter = 0;
} // namespace

void WOR_InitWorldTable()
{
    AI_gpst_UniverseInstance = nullptr;
    WOR_guc_WorldRequest = 0;
    TAB_PairTable_Init(&WOR_WorldTable, 4, 0.1f);
}

void WOR_InitWorldTableModule()
{
    WOR_InitWorldTable();
}

void WOR_CloseWorldTableModule()
{
    WOR_CloseWorldTable();
}

void WOR_CloseWorldTable()
{
    // Must come before the table is destroyed, since closing the super world takes its pair out of
    // that table.
    WOR_CloseSuperWorld();
    AI_FreeInstance(AI_gpst_UniverseInstance);
    AI_gpst_UniverseInstance = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_guc_WorldRequest = NoWorldRequest;
    if (WOR_WorldTable.p_Table)
        TAB_Destroy(&WOR_WorldTable);
    // A null p_Table is how the other functions know that there is no table.
    WOR_WorldTable = TAB_tdst_Table{};
}

WOR_tdst_World* WOR_CreateSuperWorld()
{
    WOR_tdst_World* w = WOR_AllocWorld();
    WOR_InitWorld(w, 4000, 1);
    // The table may have been closed earlier, so it is made again on demand.
    if (!WOR_WorldTable.p_Table)
        TAB_PairTable_Init(&WOR_WorldTable, 4, 0.1f);
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(w), 0);
    std::snprintf(w->sz_Name, sizeof w->sz_Name, "SuperWorld %u", s_ul_SuperWorldCounter++);
    w->ul_Key = LOA_C_NoKey;
    WOR_gst_LoadedWorldKeys.clear();
    WOR_gst_LoadedWorldKeys.reserve(30);
    if (BIG_gb_SpeedModeAllowed)
    {
        // A loader that got no thread is shut down without being made current, and lists then load
        // synchronously.
        auto* loader = new cLoader(&BIG_i_DiskRequestStatus, w);
        if (loader->HasThread())
            cLoader::SetCurrent(loader);
        else
            loader->Shutdown();
    }
    return w;
}

void WOR_CloseSuperWorld()
{
    WOR_tdst_World* super = WOR_gpst_SuperWorld;
    // The merged worlds go first: the super world only borrows their objects.
    // With a loader, its map holds every merged world and its shut-down
    // frees them.
    if (cLoader* loader = cLoader::GetCurrent())
    {
        // Emptied before the shut-down, so the loop below does not go over worlds the loader has
        // already freed.
        WOR_gst_LoadedWorldKeys.clear();
        loader->Shutdown();
    }
    // The loop walks a copy, because WOR_UnloadMergedWorld erases from the list itself.
    if (super)
        for (const uint32_t key : std::vector<uint32_t>(WOR_gst_LoadedWorldKeys))
            WOR_UnloadMergedWorld(super, key);
    WOR_gst_LoadedWorldKeys.clear();
    WOR_gst_LoadedWorldKeys.shrink_to_fit();
    if (super)
    {
        // The pair goes before the world is freed, or walks over the table would meet a dead
        // address.
        if (WOR_WorldTable.p_Table)
            TAB_PairTable_RemoveKey(&WOR_WorldTable, host::Addr32(super));
        WOR_FreeWorld(super);
    }
    WOR_gpst_SuperWorld = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
}

void WOR_SetSuperWorld(WOR_tdst_World* world)
{
    WOR_gpst_SuperWorld = world;
}

WOR_tdst_World* WOR_GetSuperWorld()
{
    return WOR_gpst_SuperWorld;
}

void WOR_LoadUniverse(uint32_t key)
{
    WOR_CloseSuperWorld();
    AI_FreeInstance(AI_gpst_UniverseInstance);
    AI_gpst_UniverseInstance = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_guc_WorldRequest = NoWorldRequest;
    // The super world has to stand before the universe instance is loaded, because WOR_LoadWOL
    // turns a list down without one.
    WOR_SetSuperWorld(WOR_CreateSuperWorld());
    BIG_SpeedMode_Start(key, false);
    if (key != LOA_C_NoKey)
        AI_gpst_UniverseInstance = AI_LoadInstanceByKey(key);
    // The game then runs with no universe: nothing to play, so say why.
    if (key == LOA_C_NoKey || key == 0)
        PCLog_Printf("[Error] WOR_LoadUniverse() - The data bigfile names no universe (key 0x%08X)\n", key);
    BIG_SpeedMode_Stop();
}

int32_t WOR_GetWorldIndex(const WOR_tdst_World* world)
{
    return world && WOR_WorldTable.p_Table ? TAB_PairTable_IndexOf(&WOR_WorldTable, host::Addr32(world)) : -1;
}

WOR_tdst_World* WOR_GetActiveWorldFrom(uint32_t index)
{
    // The search starts at index itself, so a caller that wants the next active world must pass
    // the index after the last one found.
    if (!WOR_WorldTable.p_Table)
        return nullptr;
    for (uint32_t i = index; i < TAB_EndIndex(&WOR_WorldTable); ++i)
    {
        const TAB_tdst_PairElem& e = TAB_PairTable_First(&WOR_WorldTable)[i];
        if (!TAB_IsFreeOrEmpty(e.ul_Ptr) && (e.ul_Value & 1))
            return host::FromAddr32<WOR_tdst_World>(e.ul_Ptr);
    }
    return nullptr;
}

void WOR_ForEachLoadedWorld(const std::function<void(WOR_tdst_World*)>& fn)
{
    // The worlds are gathered before fn runs, so fn may change the table or the key list without
    // upsetting the walk, but it must not free a world still to be visited. A world found in
    // several places is visited once.
    std::vector<WOR_tdst_World*> worlds;
    auto add = [&worlds](WOR_tdst_World* w)
    {
        if (w && std::find(worlds.begin(), worlds.end(), w) == worlds.end())
            worlds.push_back(w);
    };
    for (uint32_t i = 0; WOR_WorldTable.p_Table && i < TAB_EndIndex(&WOR_WorldTable); ++i)
    {
        const uint32_t e = TAB_PairTable_First(&WOR_WorldTable)[i].ul_Ptr;
        if (!TAB_IsFreeOrEmpty(e))
            add(host::FromAddr32<WOR_tdst_World>(e));
    }
    for (const uint32_t key : WOR_gst_LoadedWorldKeys)
        add(WOR_pst_LoadedWorldOfKey(key));
    add(WOR_gpst_CurrentWorld);
    for (WOR_tdst_World* w : worlds)
        fn(w);
}

WOR_tdst_World* WOR_LoadWorldByKey(uint32_t key, int32_t initObjects)
{
    WOR_tdst_World* w = WOR_LoadWorld(key, initObjects);
    if (!w)
        return nullptr;
    WOR_PrepareAfterLoad(w);
    // A world that is already in the table keeps its pair and its active bit.
    if (WOR_GetWorldIndex(w) < 0)
        TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(w), 0);
    return w;
}

void WOR_ResetGrids(WOR_tdst_World* w)
{
    if (GRID_tdst_GroupGrid* grids = w->pst_Grids)
        for (uint32_t i = 0; i < grids->ul_Num; ++i)
            if (GRID_tdst_Grid* g = grids->ppst_AllGrids.Get()[i])
                GRID_Reset(g);
}

void WOR_PrepareAfterLoad(WOR_tdst_World* w)
{
    // The next update of the active worlds sorts the broad-phase axes; ENG_GameUpdate clears the
    // request after its loop over them.
    ENG_gi_BroadPhaseResort = 1;
    // Old reports and ray hits may name objects of worlds that have gone, so both counts start
    // again at zero.
    w->st_Collision.ul_NbReports = 0;
    w->st_Collision.l_RayPassedCount = 0;
    NET_ComputeLinkLengths(w);
    WOR_ResetGrids(w);
    AI_gf_MathEpsilon = 0.0001f;
}
