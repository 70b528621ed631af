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

int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject*)
{
    return 0;
}

void fn_SetSlowMotionActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t on)
{
    AI_ReportBuiltin("fn_SetSlowMotionActor", actor, {double(on)});
}

int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject*)
{
    return 0;
}
