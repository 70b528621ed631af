// The Scripted Path queries the CAM_Manager asks, and the slots a
// spawner's arrival cinematic gives its actors.
#include "ScriptedPathProcs.h"

#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "SCRguard.h"
#include "ScriptedPathPrivate.h"

void fn_bPathStarted(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = Cam_i_VarAt(path, Path_C_Started);
}

void fn_bPathFinished(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = Cam_i_VarAt(path, Path_C_Finished);
}

void fn_bPathReady(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = AI_ActorCodeToObject(path) && Cam_i_VarAt(path, Path_C_Blocked) == 0 &&
                   Cam_i_VarAt(path, Path_C_Finished) != 1 && Cam_i_VarAt(path, Path_C_Pending) != 0
               ? 1
               : 0;
}

void fn_SetCinematicSlotActor(OBJ_tdst_GameObject* cinematic, int32_t slot, OBJ_tdst_GameObject* actor)
{
    fn_SetCinematicActor(cinematic, actor, slot);
    SCR_tdst_ProcGuard g(cinematic);
    if (char* v = g.Vars(); v && slot >= 0 && slot < static_cast<int32_t>(Path_C_ActorSlots))
        PATH_INT(v, "mb_SlotUsed", static_cast<uint32_t>(slot)) = 1;
}

MATH_tdst_Vector fn_GetCinematicSlotPos(OBJ_tdst_GameObject* cinematic, int32_t slot)
{
    MATH_tdst_Vector at{};
    fnv_GetStartWaypointPos(cinematic, &at, slot);
    return at;
}

// A played cinematic refuses to start again: a finished fight keeps its
// arrival from replaying after a load.
void fn_SetCinematicPlayed(OBJ_tdst_GameObject* cinematic)
{
    SCR_tdst_ProcGuard g(cinematic);
    if (char* v = g.Vars())
        PATH_INT(v, "mb_Disabled") = 1;
}
