// The proximity animator: rests, rises when the hero (or a second watched
// object) comes near, stays up, goes down when they have left, and runs an
// alternative sequence when another script triggers it.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "CreaturesKomodo.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "EnemyModels.h"

namespace
{
#define PA_INT(name) CRK_Ref<int32_t>(v, Animator_Var(name))
#define PA_FLOAT(name) CRK_Ref<float>(v, Animator_Var(name))
#define PA_OBJ(name) CRK_Ref<CRK_Obj>(v, Animator_Var(name))

// Go stores these in mi_AnimCode next to the state it starts. fn_TriggerProximityAnimator reads
// the code to choose its delay, so code and state must change together.
enum : int32_t
{
    CodeRest = 0,
    CodeUp = 1,
    CodeHold = 2,
    CodeRise = 3,
    CodeLower = 4,
    CodeTriggerWait = 5,
    CodeReturn = 6,
};
// Squared metres, compared with squared distances so that no root is needed. Rising at 5 m at most
// and lowering only beyond 8 m leaves a gap in which a raised animator stays up.
constexpr float NearRise2 = 4.0f;   // 2 m: rises while its rest action plays
constexpr float NearRest2 = 25.0f;  // 5 m: rises when its rest action ends
constexpr float FarLower2 = 64.0f;  // 8 m: goes down
constexpr AI_tdst_MessageKind Reset{7, 3};

// Squared horizontal distance to a watched reference; none is infinitely far.
float Distance2(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* reference)
{
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(reference);
    // Nearly the largest float: an object that can't be resolved is never near, and it counts as
    // gone in the lowering test.
    if (!o)
        return 3.4e38f;
    const MATH_tdst_Vector a = CRK_st_Pos(self), b = CRK_st_Pos(o);
    float d2 = 0.0f;
    fn_GetFlatDistance2(self, &d2, &a, &b);
    return d2;
}

// The hero, or a set second object, nearer than the squared distance.
bool SomeoneWithin(OBJ_tdst_GameObject* self, char* v, float limit2)
{
    if (Distance2(self, PA_OBJ("mo_Watcher")) < limit2)
        return true;
    return PA_OBJ("mo_Watched") && Distance2(self, PA_OBJ("mo_Watched")) < limit2;
}

// The way from one state to the next. The states share mi_Step, so it has to return to 0 here, or
// the new state would skip starting its action and wait for the end of one it never began.
void Go(char* v, int32_t code, uint32_t state)
{
    PA_INT("mi_AnimCode") = code;
    PA_INT("mi_Step") = 0;
    AI_AITrackSet(2, CRK_Routine(state));
}

// Step 0 starts the action; true once it has run out in step 1.
bool PlayThenDone(OBJ_tdst_GameObject* self, char* v, int32_t action)
{
    // The call that starts the action returns false at once, so the end is tested on the next call
    // at the earliest.
    if (PA_INT("mi_Step") == 0)
    {
        AI_ACTSetAction(self, action);
        PA_INT("mi_Step") = 1;
        return false;
    }
    return AI_ANIIsMainPlayerDone(self) != 0;
}

// Hold and pause: the action for a time, then the return sequence.
int32_t TimedThenReturn(int32_t action, const SCR_tdst_Var& duration)
{
    CRK_CURRENT();
    if (PA_INT("mi_Step") == 0)
    {
        AI_ACTSetAction(self, action);
        PA_FLOAT("mf_StepStart") = CRK_f_Now();
        PA_INT("mi_Step") = 1;
    }
    else if (CRK_f_Now() - PA_FLOAT("mf_StepStart") >= CRK_Ref<float>(v, duration))
        Go(v, CodeReturn, CreaturesKomodo_C_Key_st_ProximityAnimator_Return);
    return AI_C_Code_CompiledEnd;
}
} // namespace

// Height is ignored: (1, 2, 0) and (4, 6, 9) give 9 + 16 = 25, which is not below NearRest2, as
// that test is strict. With a null pointer the value is left untouched, so callers set it
// beforehand.
void fn_GetFlatDistance2(OBJ_tdst_GameObject*, float* value, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    if (!value || !a || !b)
        return;
    const float dx = a->x - b->x, dy = a->y - b->y;
    *value = dy * dy + dx * dx;
}

// Null clears the second object, and SomeoneWithin then looks at mo_Watcher alone.
void fn_SetWatchedObject(OBJ_tdst_GameObject* animator, OBJ_tdst_GameObject* value)
{
    CRK_ENTER(animator, );
    PA_OBJ("mo_Watched") = value;
}

// Only leaves a request; the states pick it up when their action ends, and it stays set until
// TriggerWait starts action 8. A trigger during Hold therefore waits through Return, Rise and
// Lower.
void fn_TriggerProximityAnimator(OBJ_tdst_GameObject* animator)
{
    CRK_ENTER(animator, );
    PA_FLOAT("mf_TriggerTime") = CRK_f_Now();
    const int32_t code = PA_INT("mi_AnimCode");
    // The delay counts from the trigger, not from the arrival in TriggerWait. Triggered at rest
    // with 0.4 s of the action left, the animator waits only another 0.6 s there.
    PA_FLOAT("mf_TriggerDelay") = code == CodeRest ? 1.0f : code == CodeLower ? 0.5f : 0.0f;
    PA_INT("mb_Triggered") = 1;
}

int32_t st_ProximityAnimator_Messages()
{
    CRK_CURRENT();
    AI_tdst_Message waiting[AI_C_MessageBoxSize];
    const int32_t n = CRK_i_TakeMessages(self, waiting, AI_C_MessageBoxSize);
    // Takes the waiting messages and acts on the reset alone. Several resets in one batch just
    // repeat the same switch.
    for (int32_t i = 0; i < n; i++)
        if (waiting[i].i_Type == Reset.i_Type && waiting[i].i_Id == Reset.i_Id)
            Go(v, CodeRest, CreaturesKomodo_C_Key_st_ProximityAnimator_Rest);
    return AI_C_Code_CompiledEnd;
}

int32_t st_ProximityAnimator_Rest()
{
    CRK_CURRENT();
    if (PA_INT("mi_Step") == 0)
    {
        AI_ACTSetAction(self, 5);
        PA_INT("mi_Step") = 1;
        return AI_C_Code_CompiledEnd;
    }
    // The end of the rest action is the moment for the wide 5 m test, and a pending trigger goes
    // before it. While the action still plays, only someone within 2 m interrupts it.
    if (AI_ANIIsMainPlayerDone(self))
    {
        if (PA_INT("mb_Triggered"))
            Go(v, CodeTriggerWait, CreaturesKomodo_C_Key_st_ProximityAnimator_TriggerWait);
        else if (SomeoneWithin(self, v, NearRest2))
            Go(v, CodeRise, CreaturesKomodo_C_Key_st_ProximityAnimator_Rise);
        else
            AI_ACTSetAction(self, 5 | static_cast<int32_t>(0x80000000u));
    }
    else if (SomeoneWithin(self, v, NearRise2))
        Go(v, CodeRise, CreaturesKomodo_C_Key_st_ProximityAnimator_Rise);
    return AI_C_Code_CompiledEnd;
}

// Also the last leg of the alternative sequence. A trigger that came meanwhile sends it straight
// down again, since TriggerWait is entered from the lowered side.
int32_t st_ProximityAnimator_Rise()
{
    CRK_CURRENT();
    if (PlayThenDone(self, v, 4))
    {
        if (PA_INT("mb_Triggered"))
            Go(v, CodeLower, CreaturesKomodo_C_Key_st_ProximityAnimator_Lower);
        else
            Go(v, CodeUp, CreaturesKomodo_C_Key_st_ProximityAnimator_Up);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_ProximityAnimator_Lower()
{
    CRK_CURRENT();
    if (PlayThenDone(self, v, 2))
    {
        if (PA_INT("mb_Triggered"))
            Go(v, CodeTriggerWait, CreaturesKomodo_C_Key_st_ProximityAnimator_TriggerWait);
        else
            Go(v, CodeRest, CreaturesKomodo_C_Key_st_ProximityAnimator_Rest);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_ProximityAnimator_Up()
{
    CRK_CURRENT();
    if (PA_INT("mi_Step") == 0)
    {
        AI_ACTSetAction(self, 3);
        PA_FLOAT("mf_StepStart") = CRK_f_Now();
        PA_INT("mi_Step") = 1;
        return AI_C_Code_CompiledEnd;
    }
    if (!AI_ANIIsMainPlayerDone(self))
    {
        AI_ACTSetAction(self, 3);
        return AI_C_Code_CompiledEnd;
    }
    // Set by Return: after the alternative sequence it stays up for mf_UpDuration whatever the
    // distances or triggers. With 3 s, a trigger after 1 s is not looked at until the 3 s are
    // over. The flag is then cleared and Up starts afresh, this time with the usual tests.
    if (PA_INT("mb_Returned"))
    {
        if (CRK_f_Now() - PA_FLOAT("mf_StepStart") >= PA_FLOAT("mf_UpDuration"))
        {
            PA_INT("mb_Returned") = 0;
            Go(v, CodeUp, CreaturesKomodo_C_Key_st_ProximityAnimator_Up);
        }
        else
            AI_ACTSetAction(self, 3 | static_cast<int32_t>(0x80000000u));
        return AI_C_Code_CompiledEnd;
    }
    // Both must be beyond 8 m; one of them at 7 m keeps it up.
    const bool allGone = PA_OBJ("mo_Watched") && Distance2(self, PA_OBJ("mo_Watcher")) > FarLower2 &&
                         Distance2(self, PA_OBJ("mo_Watched")) > FarLower2;
    if (PA_INT("mb_Triggered") || allGone)
        Go(v, CodeLower, CreaturesKomodo_C_Key_st_ProximityAnimator_Lower);
    else
        AI_ACTSetAction(self, 3 | static_cast<int32_t>(0x80000000u));
    return AI_C_Code_CompiledEnd;
}

int32_t st_ProximityAnimator_TriggerWait()
{
    CRK_CURRENT();
    if (PA_INT("mi_Step") == 0)
    {
        // Step 0 lasts until the delay is over. The trigger is cleared only as action 8 starts, so
        // a trigger that comes later asks for another run.
        if (CRK_f_Now() - PA_FLOAT("mf_TriggerTime") >= PA_FLOAT("mf_TriggerDelay"))
        {
            AI_ACTSetAction(self, 8);
            PA_INT("mb_Triggered") = 0;
            PA_INT("mi_Step") = 1;
        }
    }
    else if (AI_ANIIsMainPlayerDone(self))
        Go(v, CodeHold, CreaturesKomodo_C_Key_st_ProximityAnimator_Hold);
    return AI_C_Code_CompiledEnd;
}

int32_t st_ProximityAnimator_Return()
{
    CRK_CURRENT();
    if (PlayThenDone(self, v, 7))
    {
        // Must be set before the rise, as Up reads it to keep the animator raised for its time.
        PA_INT("mb_Returned") = 1;
        Go(v, CodeRise, CreaturesKomodo_C_Key_st_ProximityAnimator_Rise);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_ProximityAnimator_Hold()
{
    return TimedThenReturn(6, Animator_Var("mf_HoldDuration"));
}

int32_t st_ProximityAnimator_Pause()
{
    return TimedThenReturn(4, Animator_Var("mf_UpDuration"));
}

int32_t st_ProximityAnimator_Receive()
{
    if (AI_gpst_CurrentGameObject)
        AI_MSGAddMessageBox(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

// Sets the object that the distance tests measure to; the second one comes from
// fn_SetWatchedObject.
int32_t st_ProximityAnimator_Init()
{
    CRK_CURRENT();
    PA_OBJ("mo_Watcher") = AI_AIGetMainActor(0);
    return AI_C_Code_CompiledEnd;
}
