// Game-flow procedures whose models are not built yet: they report the call
// and keep no more than their caller reads back.
#include "AIhook.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"

void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_CutRewindHistory", manager, {seconds});
}

// The Global's frame routine reads back the lock and the commit counter
// these store; the pad and the commit themselves wait for it.
void fn_LockPlayerControl(OBJ_tdst_GameObject* global, float seconds)
{
    AI_ReportBuiltin("fn_LockPlayerControl", global, {seconds});
    SCR_tdst_ProcGuard guard(global);
    if (char* v = guard.Vars())
    {
        float& lock = *SCR_pVar<float>(v, SCR_Var(Global_Vars, "mf_ControlLock"));
        if (lock < seconds)
            lock = seconds;
    }
}

void fn_SetFactoryCommitDelay(OBJ_tdst_GameObject* global, int32_t frames)
{
    AI_ReportBuiltin("fn_SetFactoryCommitDelay", global, {double(frames)});
    SCR_tdst_ProcGuard guard(global);
    if (char* v = guard.Vars())
        *SCR_pVar<int32_t>(v, SCR_Var(Global_Vars, "mi_FactoryCommitDelay")) = frames;
}
