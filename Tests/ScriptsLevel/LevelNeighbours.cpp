// The sector manager as the area scripts' tests see it: joining and leaving
// its objects report the call, so the tests read what the script asked.
#include "AIhook.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"

#include <cstdint>

void fn_AddSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_AddSectorObject", manager, {double(reinterpret_cast<uintptr_t>(object))});
}

void fn_RemoveSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_RemoveSectorObject", manager, {double(reinterpret_cast<uintptr_t>(object))});
}

// The companion's go-to command (her walk needs a navigation grid).
void fn_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    AI_ReportBuiltin("fn_GoToObject", companion, {double(reinterpret_cast<uintptr_t>(target))});
}

// The companion's forgetting, reported so the area scripts' tests see it.
void fn_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_ForgetObject", companion, {double(reinterpret_cast<uintptr_t>(object))});
}
