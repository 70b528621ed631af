// Manager procedures whose models are not built yet: they report the call
// and keep nothing.
#include "ActorManager.h"
#include "AIhook.h"
#include "CombatManager.h"
#include "CombatPrivate.h"

void fn_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t type)
{
    AI_ReportBuiltin("fn_AddActor", actor, {double(type)});
}

void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t list,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject*, const MATH_tdst_Vector*,
                                    float halfAngle, float range, int32_t context)
{
    AI_ReportBuiltin("fno_GetBestActorForMultiTarget", actor, {double(list), halfAngle, range, double(context)});
    *out = nullptr;
}

// The formation, the wave attack and the battle music of the Combat_Manager:
// no grid cell is marked, no ring is laid out, no music changes.
void fn_SetMainActorCell(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_LayoutFormation(OBJ_tdst_GameObject*, int32_t, int32_t, int32_t, float, float, float) {}
void fn_MarkAttackerCells(OBJ_tdst_GameObject*, int32_t) {}
void fn_RerollSlotModes(OBJ_tdst_GameObject*) {}
void fn_ReleaseStaleSlots(OBJ_tdst_GameObject*) {}
void fn_DrawFormation(OBJ_tdst_GameObject*, int32_t, uint32_t) {}
void fn_RefreshAttackSlots(OBJ_tdst_GameObject*) {}
void fn_UpdateWaveAttack(OBJ_tdst_GameObject*) {}
void fn_UpdateBattleMusic(OBJ_tdst_GameObject*) {}
