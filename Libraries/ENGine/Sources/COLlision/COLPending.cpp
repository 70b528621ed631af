// Collision and dynamics are built by a later issue: no broad phase and no
// cob shapes exist until then.
#include "COLstruct.h"

#include "base/memory/Allocator.h"

void COL_BroadPhase_Add(COL_tdst_BroadPhase*, OBJ_tdst_GameObject*) {}
void COL_BroadPhase_Remove(COL_tdst_BroadPhase*, OBJ_tdst_GameObject*) {}
void COL_BroadPhase_SortAxes(COL_tdst_BroadPhase*) {}
void COL_RemoveObjectReports(WOR_tdst_World*, OBJ_tdst_GameObject*) {}

void COL_FreeCob(COL_tdst_Cob* cob)
{
    nok::Free(cob);
}

void DYN_SetFlags(DYN_tdst_Dyna* dyna, uint32_t flags)
{
    dyna->ul_DynFlags = flags;
}

const MATH_tdst_Vector* COL_GetCobMeshPoints(const COL_tdst_Cob*, uint32_t* count)
{
    *count = 0;
    return nullptr;
}

uint32_t COL_ul_CallbackLoadColMap(uint32_t)
{
    return 0;
}
uint32_t COL_ul_CallbackLoadZoneSet(uint32_t)
{
    return 0;
}
void COL_ColMap_Init(OBJ_tdst_GameObject*) {}
// No broad phase is ever made until then.
void COL_BroadPhase_Free(WOR_tdst_World*) {}
