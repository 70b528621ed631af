// The interface manager's timed display: the gauges shown for a while after
// the hero's counters changed.
#include "AItime.h"
#include "GameFlowManagers.h"
#include "InterfaceVars.h"
#include "SCRguard.h"

void fn_StartTimedDisplay(OBJ_tdst_GameObject* manager, float duration)
{
    SCR_tdst_ProcGuard guard(manager);
    if (!guard)
        return;
    char* v = guard.Vars();
    float& start = *SCR_pVar<float>(v, SCR_Var(Interface_Vars, "mt_DisplayStart"));
    // A display that runs keeps its start and duration.
    if (start >= 0.0f)
        return;
    start = AI_TIMEGetTime();
    *SCR_pVar<float>(v, SCR_Var(Interface_Vars, "mf_DisplayDuration")) = duration;
}
