// The combat manager as the hero's tests see it: registration is recorded
// and accepted whenever a manager exists.
#include "AIhook.h"
#include "CombatManager.h"

int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind)
{
    AI_ReportBuiltin("fn_RegisterCombatActor", actor, {double(kind)});
    return manager ? 1 : 0;
}
