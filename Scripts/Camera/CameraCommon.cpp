// Small steps the camera and manager routines share.
#include "CameraPrivate.h"

#include "AIfunctions_objhier.h"
#include "GameFlowManagers.h"
#include "CombatManager.h"
#include "SCRguard.h"
#include "SCRresolve.h"


// The bytes at the offset are read as a 32-bit object pointer without a check of the variable's
// type, so the offset must be that of an object variable; no address gives null.
OBJ_tdst_GameObject* Cam_pst_VarAt(OBJ_tdst_GameObject* zone, uint32_t offset)
{
    const char* p = Cam_pc_VarAt(zone, offset);
    return p ? reinterpret_cast<const Ptr32<OBJ_tdst_GameObject>*>(p)->Get() : nullptr;
}

// Compares what the two codes resolve to rather than the codes themselves, so two that both
// resolve to null count as the same.
bool Cam_b_Same(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    return AI_ActorCodeToObject(a) == AI_ActorCodeToObject(b);
}

OBJ_tdst_GameObject* Cam_pst_Camera()
{
    return SCR_pst_ObjectOfKey(Camera_C_Object);
}

OBJ_tdst_GameObject* Cam_pst_Manager()
{
    return SCR_pst_ObjectOfKey(Camera_C_ManagerObject);
}

OBJ_tdst_GameObject* Cam_pst_GameState()
{
    return SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey);
}

OBJ_tdst_GameObject* Cam_pst_CombatManager()
{
    return SCR_pst_ObjectOfKey(Combat_C_ManagerKey);
}

OBJ_tdst_GameObject* Cam_pst_VcrManager()
{
    return SCR_pst_ObjectOfKey(GameFlow_C_VcrManagerKey);
}

void Cam_DetachFromFather(OBJ_tdst_GameObject* object)
{
    if (object && AI_OBJGetFather(object))
        AI_OBJDetachFromFather(object);
}

namespace
{
// A missing global block or pad entry reads as a stick at rest, so callers need no null check.
MATH_tdst_Vector StickOf(char* global, const SCR_tdst_Var& sticks, int32_t pad)
{
    const MATH_tdst_Vector* s = global ? SCR_pVarAt<MATH_tdst_Vector>(global, sticks, pad) : nullptr;
    return s ? *s : MATH_tdst_Vector{};
}

char* GlobalVars()
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey)));
}
} // namespace

MATH_tdst_Vector Cam_st_PadStick(const SCR_tdst_Var& sticks, int32_t pad)
{
    return StickOf(GlobalVars(), sticks, pad);
}

// Both outputs are written in each case, and the global variables are looked up just once for the
// pair.
void Cam_PadSticks(int32_t pad, MATH_tdst_Vector* camera, MATH_tdst_Vector* move)
{
    char* global = GlobalVars();
    *camera = StickOf(global, CamGlobalVar("mv_CameraSticks"), pad);
    *move = StickOf(global, CamGlobalVar("mv_MoveSticks"), pad);
}
