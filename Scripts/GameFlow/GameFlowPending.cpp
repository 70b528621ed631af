// Game-flow procedures whose models are not built yet: they report the call
// and keep no more than their caller reads back.
#include "AIhook.h"
#include "GameFlowManagers.h"

void fn_ChangeMap(OBJ_tdst_GameObject* global, int32_t map, int32_t checkpoint)
{
    AI_ReportBuiltin("fn_ChangeMap", global, {double(map), double(checkpoint)});
}

void fn_ChangeMapDefaultEntry(OBJ_tdst_GameObject* global, int32_t map)
{
    AI_ReportBuiltin("fn_ChangeMapDefaultEntry", global, {double(map)});
}

void fn_SetInterfaceState(OBJ_tdst_GameObject* manager, int32_t value)
{
    AI_ReportBuiltin("fn_SetInterfaceState", manager, {double(value)});
}

void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu)
{
    AI_ReportBuiltin("fn_OpenInGameMenu", menu, {});
}

void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t value)
{
    AI_ReportBuiltin("fn_SyncHeroGauges", manager, {double(value)});
}
