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

// The companion keeps no combat target yet.
void fn_ForgetCombatTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
