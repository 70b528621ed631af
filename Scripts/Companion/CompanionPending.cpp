// Companion procedures whose model is not built yet: they report the call
// and answer "none".
#include "AIhook.h"
#include "CompanionProcs.h"

void fn_bIsCompanionGaugeShown(OBJ_tdst_GameObject* companion, int32_t* out)
{
    AI_ReportBuiltin("fn_bIsCompanionGaugeShown", companion, {});
    if (out)
        *out = 0;
}

void fn_iGetCounterValue(OBJ_tdst_GameObject* companion, int32_t* out)
{
    AI_ReportBuiltin("fn_iGetCounterValue", companion, {});
    if (out)
        *out = 0;
}

void fn_SetCombatAllowed(OBJ_tdst_GameObject*, int32_t) {}

void fn_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_ForgetObject", companion, {double(reinterpret_cast<uintptr_t>(object))});
}
// The companion keeps no combat target yet.
void fn_ForgetCombatTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
