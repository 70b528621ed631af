// The dissolved form as the hurt, interaction and update procedures ask for
// it: the actor slowed on its time-factor stack, its holder showing the
// dissolve band, and the charge's end through the dissolve death.
#include "AIfunctions_obj.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"

namespace
{
OBJ_tdst_GameObject* Holder(char* v)
{
    return AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder"));
}
} // namespace

// A dissolve step is one timed request on the time-factor stack.
void fn_QueueDissolveStep(OBJ_tdst_GameObject* sornMan, float duration, float target)
{
    fn_PushTimeFactor(sornMan, duration, target);
}

void fn_SetDissolveParams(OBJ_tdst_GameObject* sornMan, float time)
{
    SM_ENTER(sornMan, );
    fn_SetDissolveBand(self, Holder(v), time);
}

// A timed freeze can be shorter than the band's own start and width: the
// band then starts at once instead of before its time.
void fn_SetDissolveTiming(OBJ_tdst_GameObject* sornMan, float time)
{
    SM_ENTER(sornMan, );
    fn_SetClampedDissolveBand(self, Holder(v), time);
}

void fn_EnterDissolvedForm(OBJ_tdst_GameObject* sornMan, float time)
{
    fn_StartSlowDown(sornMan, time);
}

void fn_EndDissolveCharge(OBJ_tdst_GameObject* sornMan)
{
    fn_StartDissolveDeath(sornMan);
}

void fn_UpdatePowerDissolve(OBJ_tdst_GameObject* sornMan)
{
    fn_CheckHeroPowerFreeze(sornMan);
}
