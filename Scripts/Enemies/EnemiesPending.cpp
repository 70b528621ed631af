// Manager procedures whose models are not built yet: they report the call
// and keep nothing.
#include "ActorManager.h"
#include "AIhook.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "CreatureProcs.h"

// The enemy models' answers: neutral until each model is built.

OBJ_tdst_GameObject* fno_GetBoundActor(OBJ_tdst_GameObject*)
{
    return nullptr;
}

// No actor counts as busy until the engagement levels of the actors exist.
int32_t fn_bIsActorBusy(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return 0;
}

void fn_ClearSpawner(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ClearSpawner", sornMan, {});
}

void fn_AddProgressSource(OBJ_tdst_GameObject* listener, OBJ_tdst_GameObject* spawner)
{
    AI_ReportBuiltin("fn_AddProgressSource", listener, {double(reinterpret_cast<uintptr_t>(spawner))});
}

void fn_ShowBoneParts(OBJ_tdst_GameObject* object, int32_t flag)
{
    AI_ReportBuiltin("fn_ShowBoneParts", object, {double(flag)});
}

void fn_SetMainActorFlag(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject*, int32_t value)
{
    AI_ReportBuiltin("fn_SetMainActorFlag", manager, {double(value)});
    *out = 0;
}
