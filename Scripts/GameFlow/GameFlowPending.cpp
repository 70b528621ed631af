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

void fn_OpenDeathMenu(OBJ_tdst_GameObject* global)
{
    AI_ReportBuiltin("fn_OpenDeathMenu", global, {});
}
