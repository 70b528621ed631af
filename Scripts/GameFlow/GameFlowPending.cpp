// Game-flow procedures whose models are not built yet: they report the call
// and keep no more than their caller reads back.
#include "AIhook.h"
#include "GameFlowManagers.h"

void fn_SetInterfaceState(OBJ_tdst_GameObject* manager, int32_t value)
{
    AI_ReportBuiltin("fn_SetInterfaceState", manager, {double(value)});
}

void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t value)
{
    AI_ReportBuiltin("fn_SyncHeroGauges", manager, {double(value)});
}
