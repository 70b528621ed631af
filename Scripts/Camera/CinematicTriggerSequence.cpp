// The cinematic trigger's timed steps (states 2-7): the wait before the
// start, the object view, the fixed view and the hold at the end, and the
// wait for the hero's shot.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "CameraZoneProcs.h"
#include "CinematicKeys.h"
#include "CinematicTriggerPrivate.h"
#include "CinematicTriggerProcs.h"
#include "HeroProcs.h"
#include "ScriptedPathProcs.h"

namespace
{
// Seconds that must pass in the after-hero-shot state before the trigger goes on.
constexpr float HeroShotWait = 2.0f;
// Larger than the wait above on purpose: the hero-shot state backdates its start by this much, so
// the next state's wait is already over when it first runs.
constexpr float HeroShotWaitOver = 3.0f;
constexpr int32_t CameraResumeType = 118;

// The comparison is strict, so a span of exactly the given seconds is not over yet. A start that
// lies in the future gives a negative span and also counts as not over.
bool Since(float start, float seconds)
{
    return AI_TIMEGetTime() - start > seconds;
}

// Called on each waiting pass of the fixed view and the end hold, so the hero stays without
// control for as long as they last.
void KeepPad(char* v)
{
    if (TRIG_INT(v, "mb_TakeControl"))
        fn_SetPlayerControl(AI_AIGetMainActor(0), 0);
}

// The flag reaches a zone only; a path has no such choice and is just disabled.
void EndTarget(OBJ_tdst_GameObject* self, char* v, int32_t flag)
{
    OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mo_CamTarget");
    if (Trig_b_IsZone(target))
        fnv_SetActorFlagAndLeave(target, self, flag, 0);
    else
        fn_DisableScriptedPath(target);
}

// Starts the object shot but leaves the trigger's state and timer alone; the caller sets both,
// because the two callers time the shot differently.
void ObjectView(char* v)
{
    OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mo_CamTarget");
    const bool zone = Trig_b_IsZone(target);
    fn_StartObjectShot(Cam_pst_Camera(), target, TRIG_FLOAT(v, "mf_ObjectViewTime"), TRIG_INT(v, "mi_ViewParam"),
                       zone ? 1 : 0);
}
} // namespace

int32_t CinematicTrigger_Sequence()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* camera = Cam_pst_Camera();
    OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mo_CamTarget");
    switch (TRIG_INT(v, "mi_TriggerState"))
    {
    case Trigger_C_PreStart:
        if (!Since(TRIG_FLOAT(v, "mf_StateStart"), TRIG_FLOAT(v, "mf_PreStartWait")))
            break;
        // Kind 0 starts the target at once; another kind shows the object first and starts the
        // target when that view ends.
        if (TRIG_INT(v, "mi_StartKind") == 0)
        {
            Trig_StartTarget(self, v, 0);
            TRIG_FLOAT(v, "mf_TimerStart") = AI_TIMEGetTime();
            Trig_GoOnRunning(self, v);
            break;
        }
        ObjectView(v);
        // Flag kinds 1 and 3 switch on the letterbox in the target's own variables, since the
        // target takes over after the object view.
        if (TRIG_INT(v, "mi_TargetFlagKind") == 1 || TRIG_INT(v, "mi_TargetFlagKind") == 3)
        {
            SCR_tdst_ProcGuard g(target);
            if (char* t = g.Vars())
                *reinterpret_cast<int32_t*>(t + CamZone_C_Letterbox) = 1;
        }
        TRIG_FLOAT(v, "mf_TimerStart") = AI_TIMEGetTime();
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_ObjectView;
        break;
    case Trigger_C_EndHold:
        // While the hold lasts, letterbox and pad are set again on each pass; the run is finished
        // on the first pass after it.
        if (!Since(TRIG_FLOAT(v, "mf_StateStart"), TRIG_FLOAT(v, "mf_EndHold")))
        {
            if (TRIG_INT(v, "mb_Letterbox"))
                fn_SetLetterbox(camera, Trigger_C_Letterbox);
            KeepPad(v);
            break;
        }
        Trig_Finish(self, v, true);
        break;
    case Trigger_C_ObjectView:
        if (!Since(TRIG_FLOAT(v, "mf_TimerStart"), TRIG_FLOAT(v, "mf_ObjectViewTime")))
            break;
        if (Trig_b_IsZone(target))
            fnv_SetActorFlagAndEnter(target, self, 1);
        else
        {
            fn_SetLetterbox(camera, Trigger_C_Letterbox);
            fn_StartScriptedPath(target, self);
        }
        // The timer measured the object view until here; it restarts so that the running state
        // counts from the target's start.
        TRIG_FLOAT(v, "mf_TimerStart") = AI_TIMEGetTime();
        Trig_GoOnRunning(self, v);
        break;
    case Trigger_C_AfterHeroShot:
        if (!Since(TRIG_FLOAT(v, "mf_StateStart"), HeroShotWait))
            break;
        // Sent once per hero shot, as each branch below leaves this state.
        AI_MSGSendTypeIdParam(camera, CameraResumeType, 0, 0);
        // A pre-start wait still has to be served: the pre-start state then makes the same
        // start-kind choice as below.
        if (TRIG_FLOAT(v, "mf_PreStartWait") > 0.0f)
        {
            fn_SetLetterbox(camera, TRIG_INT(v, "mb_DelayLetterbox") ? Trigger_C_Letterbox : 0.0f);
            TRIG_INT(v, "mi_TriggerState") = Trigger_C_PreStart;
            TRIG_FLOAT(v, "mf_StateStart") = AI_TIMEGetTime();
            break;
        }
        if (TRIG_INT(v, "mi_StartKind") == 0)
        {
            Trig_StartTarget(self, v, 0);
            TRIG_INT(v, "mi_TriggerState") = Trigger_C_Running;
            AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Arm));
            break;
        }
        ObjectView(v);
        Trig_StartTarget(self, v, 1);
        // The target starts together with the view, so the timer is set ahead by the view's
        // length. At time 10 with a view of 2.5 seconds it holds 12.5, and elapsed time stays
        // negative until the view is over.
        TRIG_FLOAT(v, "mf_TimerStart") = AI_TIMEGetTime() + TRIG_FLOAT(v, "mf_ObjectViewTime");
        Trig_GoOnRunning(self, v);
        break;
    case Trigger_C_FixedView:
        if (!Since(TRIG_FLOAT(v, "mf_TimerStart"), TRIG_FLOAT(v, "mf_FixedViewTime")))
        {
            KeepPad(v);
            fn_SetLetterbox(camera, Trigger_C_Letterbox);
            break;
        }
        // With an end hold the target is left with flag 1 and the finish comes later from the hold
        // state; without one it is left with flag 0 and the run finishes in this pass.
        if (TRIG_FLOAT(v, "mf_EndHold") > 0.0f)
        {
            EndTarget(self, v, 1);
            TRIG_INT(v, "mi_TriggerState") = Trigger_C_EndHold;
            TRIG_FLOAT(v, "mf_StateStart") = AI_TIMEGetTime();
            break;
        }
        EndTarget(self, v, 0);
        Trig_Finish(self, v, true);
        break;
    case Trigger_C_WaitHeroShot: {
        int32_t over = 0;
        fn_bHeroShotOver(camera, &over);
        if (!over)
            break;
        KeepPad(v);
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_AfterHeroShot;
        // At time 20 the start becomes 17, so the next state already sees 3 seconds, more than its
        // 2.
        TRIG_FLOAT(v, "mf_StateStart") = AI_TIMEGetTime() - HeroShotWaitOver;
        break;
    }
    // Armed, running or an unknown state has no step on this track, so the run is ended instead of
    // hanging here.
    default:
        Trig_Finish(self, v, true);
        break;
    }
    return AI_C_Code_CompiledEnd;
}
