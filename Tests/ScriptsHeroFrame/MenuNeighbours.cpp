// Recording stand-ins of the game flow's procedures the hero calls: these
// tests read the call the hero makes on his pause key, or at his death with
// an empty recorder, and his refresh of the interface gauges.
#include "AIhook.h"
#include "GameFlowManagers.h"

void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu)
{
    AI_ReportBuiltin("fn_OpenInGameMenu", menu, {});
}

void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t immediate)
{
    AI_ReportBuiltin("fn_SyncHeroGauges", manager, {double(immediate)});
}
