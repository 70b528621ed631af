// A SornMan taken into a cinematic and given back: it stops, shows itself,
// plays its intro and remembers what to take up again afterwards; and its
// sight's blend, which cinematics set.
#include "AIfunctions_act.h"
#include "AIfunctions_dyn.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

namespace
{
constexpr int32_t WaitAction = 0;
constexpr int32_t StandInAction = 16;
constexpr int32_t IntroAction = 130;
// Actions above this offset are brought back to their base number before being remembered.
constexpr int32_t AltSetOffset = 150;
constexpr int32_t Fighting = 2;
constexpr uint32_t CategoryWaiting = 0x8000000u;
constexpr uint32_t CategoryKept = 0x10000u;

// A cinematic stops the actor and its sight's blend.
void Stop(OBJ_tdst_GameObject* self, char* v)
{
    SM_FLOAT("mf_SightBlend") = 0.0f;
    SM_FLOAT("mf_SightProgress") = 0.0f;
    MATH_tdst_Vector still = {0, 0, 0};
    AI_DYNSetSpeed(self, &still);
}

void StartIntro(OBJ_tdst_GameObject* self, char* v)
{
    fn_ShowActor(self);
    const int32_t word = fn_StartBehavior(self, fn_iGetRegisteredAction(self, IntroAction));
    // Only the top byte of the returned word is stored as the category; the id and the other bits
    // are dropped.
    SM_INT("mi_BehaviorCategory") = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xff000000u);
    fn_SetCombatAction(self, IntroAction);
}
} // namespace

void fn_StartCinematic(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_InCinematic") = 1;
    SM_INT("mi_HoldFlag") = 0;
    SM_FLOAT("mf_CinematicStartTime") += SM_f_Now();
    Stop(self, v);
    // The current action must be read before StartIntro replaces it. It is remembered only outside
    // presence 2, the reverse of the short cinematic below.
    if (SM_INT("mi_Presence") != Fighting)
        SM_INT("mi_ResumeBehavior") = AI_ACTGetCurrentAction(self);
    StartIntro(self, v);
}

void fn_StartShortCinematic(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    Stop(self, v);
    if (SM_INT("mi_Presence") == Fighting)
    {
        const int32_t current = AI_ACTGetCurrentAction(self);
        // Action 165 is remembered as 15, while 150 itself stays as it is.
        SM_INT("mi_ResumeBehavior") = current > AltSetOffset ? current - AltSetOffset : current;
    }
    StartIntro(self, v);
}

void fn_EndCinematic(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_InCinematic") = 0;
    SM_INT("mb_StateDone") = 1;
    fn_StampStanceSwitch(self);
    // A reference, so writing -1 clears the stored field. -1 means there is nothing to resume, and
    // clearing it keeps the next cinematic's end from repeating this request.
    int32_t& resume = SM_INT("mi_ResumeBehavior");
    if (resume != -1)
    {
        fn_RequestBehavior(self, resume, 0, 1);
        resume = -1;
        return;
    }
    // With nothing to resume, a busy or presentation-waiting actor takes action 16 and any other
    // takes 0.
    const int32_t id = fn_bIsCombatBusy(self) || fn_bIsPresentationWaiting(self) ? StandInAction : WaitAction;
    fn_RequestBehavior(self, fn_iGetRegisteredAction(self, id), 1, 0);
    // A category carrying bit 0x10000 survives; anything else is replaced by the waiting one.
    if (!(static_cast<uint32_t>(SM_INT("mi_BehaviorCategory")) & CategoryKept))
        SM_INT("mi_BehaviorCategory") = static_cast<int32_t>(CategoryWaiting);
}

void fn_SetSightBlend(OBJ_tdst_GameObject* sornMan, float blend)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_SightBlend") = blend;
}
