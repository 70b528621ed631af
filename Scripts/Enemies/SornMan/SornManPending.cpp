// What the SornMan procedures call and nothing describes further: each
// reports the call and answers the neutral value (no reaction, nothing,
// no, nothing to remove). The marks and blends they would clear or set
// have no place in the record and nothing reads them; the per-frame
// services left here have no step of their own beside those already run.
#include "AIhook.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"

#include <cstdint>

void fn_ClearReactionSlots(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ClearReactionSlots", sornMan, {});
}

void fn_ResetReactionBlend(OBJ_tdst_GameObject* sornMan, float)
{
    AI_ReportBuiltin("fn_ResetReactionBlend", sornMan, {});
}

void fn_SetStaggerMark(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_SetStaggerMark", sornMan, {});
}

void fn_PrepareRunIn(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_PrepareRunIn", sornMan, {});
}

void fn_SetMoveTarget(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_SetMoveTarget", sornMan, {});
}

void fn_SetZoneGoal(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_SetZoneGoal", sornMan, {});
}

void fn_SetOrderTarget(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_SetOrderTarget", sornMan, {});
}

void fn_ResetRecovery(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ResetRecovery", sornMan, {});
}

void fn_SlideUpdate(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_SlideUpdate", sornMan, {});
}

void fn_UpdateSlotWatch(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSlotWatch", sornMan, {});
}

void fn_UpdateOrders(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateOrders", sornMan, {});
}

void fn_UpdateAim(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateAim", sornMan, {});
}

void fn_UpdateSideState(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSideState", sornMan, {});
}

void fn_UpdateSounds(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSounds", sornMan, {});
}

void fn_UpdateGuard(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateGuard", sornMan, {});
}

void fn_UpdateLook(OBJ_tdst_GameObject* sornMan, int32_t, int32_t)
{
    AI_ReportBuiltin("fn_UpdateLook", sornMan, {});
}

void fn_UpdateAttackChoice(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateAttackChoice", sornMan, {});
}

void fn_UpdateSlotTime(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSlotTime", sornMan, {});
}

// The model's hook after each action start: nothing is said of what it does.
void fn_OnActionItemStart(OBJ_tdst_GameObject*, int32_t) {}
