// The broad phase, the reports, line events and rotation dynamics are built
// by later issues: no broad phase exists, a cob keeps no line events and a
// rotating object does not turn until then.
#include "COLinit.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "DYNmain.h"

void COL_BroadPhase_Add(COL_tdst_BroadPhase*, OBJ_tdst_GameObject*) {}
void COL_BroadPhase_Remove(COL_tdst_BroadPhase*, OBJ_tdst_GameObject*) {}
void COL_BroadPhase_SortAxes(COL_tdst_BroadPhase*) {}
void COL_RemoveObjectReports(WOR_tdst_World*, OBJ_tdst_GameObject*) {}

// Steps over the block (it ends the cob file) and keeps none of it.
uint32_t COL_LoadLineEvtList(Ptr32<COL_tdst_LineEvtList>* out, const char*, uint32_t available)
{
    *out = nullptr;
    return available;
}
void COL_FreeLineEvtList(COL_tdst_LineEvtList*) {}

void DYN_IntegrateTorque(OBJ_tdst_GameObject*, DYN_tdst_Dyna*, float) {}
void DYN_LimitAngularMomentum(DYN_tdst_Dyna*) {}
void DYN_Rotate(OBJ_tdst_GameObject*, DYN_tdst_Dyna*, float) {}

// Neither reports nor ray hits exist yet: a border walk finds no start.
int32_t COL_GetBorderWalkStart(WOR_tdst_World*, OBJ_tdst_GameObject*, int32_t, COL_tdst_BorderStart*)
{
    return 0;
}

// No broad phase is ever made until then.
void COL_BroadPhase_Free(WOR_tdst_World*) {}

// Until the collision update keeps the last frame's position, an object is
// taken as not having moved.
#include "OBJstruct.h"
void COL_GetPreviousPosition(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = OBJ_pst_GetGlobalMatrix(object)->st_T;
}
