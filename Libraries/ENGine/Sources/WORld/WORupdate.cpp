// The game update of a frame and the update of one world.
#include "WORupdate.h"

#include "AIcontext.h"
#include "AImain.h"
#include "ANImain.h"
#include "COLbroadphase.h"
#include "COLpass.h"
#include "COLstruct.h"
#include "CVCRManager.h"
#include "DYNmain.h"
#include "ENGloop.h"
#include "Events/EVEtracks.h"
#include "MDFmodifier.h"
#include "OBJtables.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORworldlist.h"

int32_t ENG_gi_InScriptPass = 0;
int32_t ENG_gi_InEventPass = 0;
int32_t ENG_gi_BroadPhaseResort = 0;

namespace
{
void ForEachObject(const TAB_tdst_Table& table, void (*fn)(OBJ_tdst_GameObject*))
{
    const TAB_tdst_PairElem* pairs = reinterpret_cast<const TAB_tdst_PairElem*>(table.p_Table.Get());
    // Freed entries leave holes, so the walk covers them too: 10 elements and 3 free slots make 13
    // to test. The count and the pointer are read once, so fn must not make the table grow.
    const uint32_t count = pairs ? table.ul_NbElems + table.ul_NbFree : 0;
    for (uint32_t i = 0; i < count; i++)
        if (!TAB_IsFreeOrEmpty(pairs[i].ul_Ptr))
            fn(host::FromAddr32<OBJ_tdst_GameObject>(pairs[i].ul_Ptr));
}

void RefreshViews(WOR_tdst_World* world)
{
    WOR_tdst_View* views = world->pst_View;
    for (uint32_t v = 0; views && v < world->ul_NbViews; v++)
        if (views[v].pst_DisplayData && views[v].pfn_Refresh)
            views[v].pfn_Refresh(&views[v]);
}
} // namespace

void WOR_UpdateWorld(WOR_tdst_World* world)
{
    WOR_gpst_CurrentWorld = world;
    // Sorting waits for the update, so many changes to the script table in one frame cost a single
    // sort.
    if (world->b_AIListChanged)
    {
        WOR_SortScriptTable(&world->st_AITable);
        world->b_AIListChanged = 0;
    }
    if (ENG_gi_BroadPhaseResort && world->pst_BroadPhase)
        COL_BroadPhase_SortAxes(world->pst_BroadPhase, 0);
    // Opens a bracket around the whole update, closed by the last line of the function. A return
    // in between would leave these modifiers applied.
    ForEachObject(world->st_ModifierTableA, MDF_WorldBracketApply);
    if (world->b_TablesChanged)
    {
        if (world->pst_BroadPhase)
            COL_BroadPhase_AddTable(world->pst_BroadPhase, &world->st_ActivObjects);
        world->b_TablesChanged = 0;
    }

    if (CVCRManager::IsRewinding())
    {
        CVCRManager::RewindFrame();
        // No events, scripts, dynamics or collision run while rewinding. The hierarchy table is
        // rebuilt from the flags of the active objects after the recorded frame is played back and
        // before the update that walks it.
        OBJ_RebuildTableByFlags(&world->st_HierarchyTable, OBJ_C_IdentityFlag_Hierarchy, &world->st_ActivObjects);
        WOR_RebuildLateHierarchy(&world->st_HierarchyTable);
        WOR_UpdateHierarchy(world);
    }
    else
    {
        ENG_gi_InEventPass = 1;
        EVE_MainCall(world);
        ENG_gi_InEventPass = 0;
        ANI_WorldPass(world);
        ENG_gi_InScriptPass = 1;
        AI_MainCall(world);
        ENG_gi_InScriptPass = 0;
        // Scripts and animation may have moved fathers, so the children follow before dynamics and
        // collision look at them. The same update runs again after the collision reports are
        // applied, and a third time only if callback 2 reports something.
        WOR_UpdateHierarchy(world);
        DYN_WorldPass(world);
        COL_WorldPass(world);
        COL_ColMapVsColMapPass(world);
        DYN_ApplyCollisionReports(world, 0);
        WOR_UpdateHierarchy(world);
        if (ENG_gi_LoopRunning && AI_RunCallbackOnAllObjects(world, 2))
            WOR_UpdateHierarchy(world);
    }

    MDF_WorldFramePass(world);
    ANI_WorldPostPass(world);
    WOR_UpdateHierarchyLate(world);
    RefreshViews(world);
    ForEachObject(world->st_ModifierTableA, MDF_WorldBracketUnapply);
}

void ENG_GameUpdate()
{
    if (AI_gpst_UniverseInstance)
    {
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = AI_gpst_UniverseInstance;
        ENG_gi_InScriptPass = 1;
        AI_ExecuteInstance(AI_gpst_UniverseInstance);
        ENG_gi_InScriptPass = 0;
    }

    if (WOR_gi_LoadCallbacksPending)
    {
        // A pending reset takes the place of the load callbacks: one or the other runs, and both
        // requests are cleared.
        if (WOR_gi_ResetAllPending)
            WOR_ResetAllWorlds();
        else
            WOR_SendLoadCallbacks();
        WOR_gi_LoadCallbacksPending = WOR_gi_ResetAllPending = 0;
    }
    else if (WOR_gi_ResetAllPending)
    {
        WOR_ResetAllWorlds();
        WOR_gi_LoadCallbacksPending = WOR_gi_ResetAllPending = 0;
    }

    // Read only now, because the universe script and the callbacks above may load worlds and make
    // the table move.
    const TAB_tdst_PairElem* pairs = reinterpret_cast<const TAB_tdst_PairElem*>(WOR_WorldTable.p_Table.Get());
    const uint32_t count = pairs ? WOR_WorldTable.ul_NbElems + WOR_WorldTable.ul_NbFree : 0;
    for (uint32_t i = 0; i < count; i++)
        if (!TAB_IsFreeOrEmpty(pairs[i].ul_Ptr) && (pairs[i].ul_Value & 1))
            WOR_UpdateWorld(host::FromAddr32<WOR_tdst_World>(pairs[i].ul_Ptr));

    AI_ClearObjectFrameState();
    // Cleared after the loop, so every active world gets the sort and not just the first.
    ENG_gi_BroadPhaseResort = 0;
}
