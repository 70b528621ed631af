// The Global object's press times, read by every routine that asks how long
// ago a pad button went down.
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"

float fn_fGetButtonPressTime(OBJ_tdst_GameObject* global, int32_t pad, int32_t button)
{
    if (button > 15)
    {
        EmptyRoutine("Global->fn_fGetButtonPressTime : Button ID is greater than C_Max_Buttons");
        return 0.0f;
    }
    SCR_tdst_ProcGuard guard(global);
    // Two pads, sixteen buttons each.
    if (!guard || pad < 0 || pad > 1 || button < 0)
        return 0.0f;
    return *SCR_pVar<float>(guard.Vars(), SCR_Var(Global_Vars, "mf_PressTimes"),
                            static_cast<uint32_t>(button + 16 * pad));
}
