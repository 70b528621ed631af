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

OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject*, int32_t, OBJ_tdst_GameObject*, float)
{
    return nullptr;
}

OBJ_tdst_GameObject* fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, int32_t, OBJ_tdst_GameObject*,
                                                    OBJ_tdst_GameObject*, const MATH_tdst_Vector*, float, float,
                                                    int32_t)
{
    return nullptr;
}
