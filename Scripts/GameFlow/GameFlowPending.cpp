// Game-flow procedures whose models are not built yet: they report the call
// and keep nothing.
#include "AIhook.h"
#include "GameFlowManagers.h"

void fn_AddSectorActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    AI_ReportBuiltin("fn_AddSectorActor", actor, {});
}

void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_CutRewindHistory", manager, {seconds});
}

int32_t fn_bIsScriptedPathActive(OBJ_tdst_GameObject*)
{
    return 0;
}

// No rewind starts until the VCR_Manager's model is built.
int32_t fn_StartRewind(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_StartRewind", manager, {seconds});
    return 0;
}

void fn_UpdateHudGauges(OBJ_tdst_GameObject* manager, int32_t kind)
{
    AI_ReportBuiltin("fn_UpdateHudGauges", manager, {double(kind)});
}

void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t value)
{
    AI_ReportBuiltin("fn_SyncHeroGauges", manager, {double(value)});
}

void fn_SetInterfaceState(OBJ_tdst_GameObject* manager, int32_t state)
{
    AI_ReportBuiltin("fn_SetInterfaceState", manager, {double(state)});
}

void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu)
{
    AI_ReportBuiltin("fn_OpenInGameMenu", menu, {});
}
