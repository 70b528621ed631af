// Manager procedures whose models are not built yet: they report the call
// and keep nothing.
#include "ActorManager.h"
#include "AIhook.h"
#include "CombatManager.h"

int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind)
{
    AI_ReportBuiltin("fn_RegisterCombatActor", actor, {double(kind)});
    return manager ? 1 : 0;
}

void fn_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t type)
{
    AI_ReportBuiltin("fn_AddActor", actor, {double(type)});
}

// No slow motion and no power is active until the manager is built.
int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject* manager)
{
    AI_ReportBuiltin("fn_bIsSlowMotionActive", manager, {});
    return 0;
}
int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject* manager)
{
    AI_ReportBuiltin("fn_bIsHeroPowerActive", manager, {});
    return 0;
}
void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t list,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject*, const MATH_tdst_Vector*,
                                    float halfAngle, float range, int32_t context)
{
    AI_ReportBuiltin("fno_GetBestActorForMultiTarget", actor, {double(list), halfAngle, range, double(context)});
    *out = nullptr;
}

void fn_SetSlowMotionActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t on)
{
    AI_ReportBuiltin("fn_SetSlowMotionActor", actor, {double(on)});
}

// No actor is near until the manager is built.
OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject*, int32_t, OBJ_tdst_GameObject*, float)
{
    return nullptr;
}

void fn_bTestActorManagerFlag(OBJ_tdst_GameObject* manager, int32_t* out, int32_t bit)
{
    AI_ReportBuiltin("fn_bTestActorManagerFlag", manager, {double(bit)});
    *out = 0;
}
