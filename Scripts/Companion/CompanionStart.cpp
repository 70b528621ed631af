// How the companion starts at a checkpoint: her start flag, and whether
// she is held where her saved record or a switch keeps her.
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "CompanionProcs.h"
#include "CompanionVars.h"
#include "IOManager.h"
#include "SCRguard.h"
#include "SCRresolve.h"

void fn_SetCompanionStartFlag(OBJ_tdst_GameObject* companion, int32_t value)
{
    SCR_tdst_ProcGuard guard(companion);
    if (char* v = guard.Vars())
        *SCR_pVar<int32_t>(v, SCR_Var(Companion_Vars, "mi_StartFlag")) = value;
}

void fn_bIsCompanionHeld(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    {
        SCR_tdst_ProcGuard guard(companion);
        char* v = guard.Vars();
        if (!v)
            return;
        const int32_t key = *SCR_pVar<int32_t>(v, SCR_Var(Companion_Vars, "mk_FactoryKey"));
        if (key != -1 && AI_FACTAttachSaved(guard.pst_Object, static_cast<uint32_t>(key)) &&
            AI_FACTTestFlags(guard.pst_Object, AI_C_Factory_Integer))
        {
            *out = 1;
            return;
        }
    }
    fn_bAnyLinkedSwitchOn(SCR_pst_ObjectOfKey(IO_C_ManagerKey), out);
}
