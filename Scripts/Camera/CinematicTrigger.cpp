// The cinematic camera trigger: its message wait, the world freeze, the
// saved use count, and its arm, main, save and load states.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIbuiltins.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraBlend.h"
#include "CameraKeys.h"
#include "CameraProcs.h"
#include "CameraZoneProcs.h"
#include "CinematicKeys.h"
#include "CinematicTriggerPrivate.h"
#include "CinematicTriggerProcs.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "SCRbuiltins.h"
#include "SCRresolve.h"
#include "ScriptedPathProcs.h"
#include "Spawner.h"

namespace
{
// Runs a cinematic trigger as a loop steered by mi_TriggerState. CinematicTrigger_Arm empties the
// message box and passes to CinematicTrigger_Main, which waits for the arming message; HandOver
// then gives the view to a zone or a scripted path. In the running state Main waits for the ending
// message and Exit gives the view back, after which Trig_Finish counts the use, undoes the freeze
// and the pad lock and returns to Arm. Hand-overs and exits that take time go through
// CinematicTrigger_Sequence on the way. The count of uses left is saved and loaded under the owner
// key.
constexpr int32_t FreezeMask = 32 | 2;
constexpr int32_t FactoryInteger = 32;
constexpr int32_t ScriptedExtFlag = 0x1000;
constexpr float RewindHold = 0.25f;
constexpr float ReturnBlendLeast = 0.001f;
constexpr int32_t ExitCutReason = 11;
constexpr int32_t FlashColour = 0xffffff;
constexpr int32_t FlashSoundGroup = 2;

char* TriggerVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// False for a null object or an unresolved model, so callers can pass a target or a sender
// unchecked.
bool HasModel(OBJ_tdst_GameObject* object, uint32_t key)
{
    AI_tdst_Model* model = SCR_pst_ModelOfKey(key);
    return object && model && AI_AIHasModel(object, model);
}

OBJ_tdst_GameObject* Hero()
{
    return AI_AIGetMainActor(0);
}

void EmptyBox(OBJ_tdst_GameObject* self)
{
    while (AI_MSGGetCount(self) > 0)
        AI_MSGPop(self);
}

bool CameraBusy()
{
    int32_t busy = 0;
    fn_bCameraBusy(Cam_pst_Camera(), &busy);
    return busy != 0;
}

void SetFirstZoneFrame()
{
    if (char* c = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_Camera())))
        CAM_INT(c, "mb_FirstZoneFrame") = 1;
}

// The arming or ending wait with its delay: 1 once the message came and
// the delay (when not 0) has run.
bool WaitWithDelay(OBJ_tdst_GameObject* self, char* v, const char* step, int32_t key, float delay)
{
    // The step variable is 0 while the message is awaited and 1 while the delay runs; entry and
    // exit each have their own. It is a reference into the variable block, so its value lasts from
    // one call to the next.
    int32_t& waiting = Cam_Ref<int32_t>(v, CinematicTrigger_Var(step));
    int32_t triggered = 0;
    if (waiting == 0)
    {
        fn_bWaitTriggerMessage(self, &triggered, key);
        if (triggered && delay != 0.0f)
        {
            TRIG_FLOAT(v, "mf_TriggerDelayStart") = AI_TIMEGetTime();
            TRIG_INT(v, "mb_TriggerDelayRunning") = 1;
            waiting = 1;
            return false;
        }
        return triggered != 0;
    }
    fn_bTimeSince(self, &triggered, delay);
    if (!triggered)
        return false;
    // Both flags go back so that the next round waits for a message again.
    TRIG_INT(v, "mb_TriggerDelayRunning") = 0;
    waiting = 0;
    return true;
}

void HandOver(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* camera = Cam_pst_Camera();
    OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mg_TriggerTarget");
    // The test of camera itself keeps a missing sender from matching a missing camera.
    if (TRIG_OBJ(v, "mg_TriggerSender") == camera && camera)
        fn_SetTimeScale(camera, 1.0f, 1);
    if (TRIG_INT(v, "mb_FreezeIfBusy") && CameraBusy())
        TRIG_INT(v, "mb_WorldFrozen") = 1;
    if (TRIG_INT(v, "mb_WorldFrozen"))
        fn_FreezeWorld(self);
    if (TRIG_INT(v, "mb_TakePad"))
        fn_SetPlayerControl(Hero(), 0);
    if (TRIG_INT(v, "mb_TriggerAlternate"))
    {
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_WaitHeroShot;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Sequence));
        return;
    }
    char* c = SCR_pc_Vars(AI_ActorCodeToInstance(camera));
    // A zone switch of kind 1 is ended here with a flash and a sound; zeroing the wait rules out
    // the pre-start branch below.
    if (c && CAM_INT(c, "mi_ZoneSwitchKind") == 1)
    {
        AI_GFXResetEffect1023(self, FlashColour, 0.0f, 0.2f, 0.3f);
        AI_SNDPlay(self, FlashSoundGroup, Trigger_C_FlashSound);
        TRIG_FLOAT(v, "mf_TriggerWait") = 0.0f;
        fn_EndCinematicCut(camera);
    }
    // Null camera variables count as no previous zone, and without one the hand-over below is
    // immediate whatever mi_HandOverMode says.
    const bool previousZone = c && AI_ActorCodeToObject(CAM_OBJ(c, "mg_PrevZone").Get());
    if (previousZone && TRIG_FLOAT(v, "mf_TriggerWait") > 0.0f)
    {
        fn_SetLetterbox(camera, TRIG_INT(v, "mb_WaitLetterbox") ? Trigger_C_Letterbox : 0.0f);
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_PreStart;
        TRIG_FLOAT(v, "mf_TriggerStateTime") = AI_TIMEGetTime();
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Sequence));
        return;
    }
    if (TRIG_INT(v, "mi_HandOverMode") == 0 || !previousZone)
    {
        if (Trig_b_IsZone(target))
            fn_ZoneHandOver(target, self, 0);
        else
            fn_PathHandOver(target, self);
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_Running;
        // Arm clears the box and starts Main, where the running state set above selects the ending
        // wait.
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Arm));
        return;
    }
    fn_CameraCutToTarget(camera, target, TRIG_FLOAT(v, "mi_HandOverParam2"), TRIG_INT(v, "mi_HandOverParam"),
                         Trig_b_IsZone(target) ? 1 : 0);
    TRIG_FLOAT(v, "mf_TriggerDelayStart") = AI_TIMEGetTime();
    TRIG_INT(v, "mi_TriggerState") = Trigger_C_ObjectView;
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Sequence));
}

void Exit(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* camera = Cam_pst_Camera();
    OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mg_TriggerTarget");
    const bool zone = Trig_b_IsZone(target);
    // A parameter other than 0 rules out both slower exits, leaving the immediate one at the end.
    const bool plain = TRIG_INT(v, "mi_TriggerParam") == 0;
    if (TRIG_INT(v, "mi_ExitMode") == 1 && plain)
    {
        if (TRIG_INT(v, "mb_TakePad"))
            fn_SetPlayerControl(Hero(), 0);
        fn_StartCameraCut(camera, TRIG_FLOAT(v, "mf_ExitBlendTime"), TRIG_INT(v, "mi_ExitCutEffect"), ExitCutReason,
                          zone ? 1 : 2);
        if (TRIG_INT(v, "mb_TriggerLetterbox"))
            fn_SetLetterbox(camera, Trigger_C_Letterbox);
        TRIG_FLOAT(v, "mf_TriggerDelayStart") = AI_TIMEGetTime();
        if (CameraBusy())
        {
            TRIG_INT(v, "mb_WorldFrozen") = 1;
            fn_FreezeWorld(self);
        }
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_FixedView;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Sequence));
        return;
    }
    // A blend of 0.001 or less counts as none and falls through to the immediate return.
    if (TRIG_FLOAT(v, "mf_ReturnBlend") > ReturnBlendLeast && plain)
    {
        if (zone)
            fn_ZoneReturn(target, self, 1, 0);
        else
            fn_BlockPath(target);
        if (CameraBusy())
        {
            TRIG_INT(v, "mb_WorldFrozen") = 1;
            fn_FreezeWorld(self);
        }
        TRIG_INT(v, "mi_TriggerState") = Trigger_C_EndHold;
        TRIG_FLOAT(v, "mf_TriggerStateTime") = AI_TIMEGetTime();
        SetFirstZoneFrame();
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Sequence));
        return;
    }
    if (zone)
        fn_ZoneReturn(target, self, 0, 0);
    else
    {
        fn_BlockPath(target);
        fn_SnapToZoneCamera(camera);
    }
    Trig_Finish(self, v, false);
}
} // namespace

// A null target is not a zone, so callers send it down the path branch.
bool Trig_b_IsZone(OBJ_tdst_GameObject* target)
{
    return HasModel(target, Camera_C_ZoneModel);
}

void Trig_StartTarget(OBJ_tdst_GameObject* self, char* v, int32_t zoneFlag)
{
    OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mo_CamTarget");
    if (Trig_b_IsZone(target))
        fnv_SetActorFlagAndEnter(target, self, zoneFlag);
    else
        fn_StartScriptedPath(target, self);
}

void Trig_Finish(OBJ_tdst_GameObject* self, char* v, bool letterboxAlways)
{
    TRIG_INT(v, "mi_TriggerState") = Trigger_C_Armed;
    // A positive count goes down, 3 to 2, and at 0 Arm stops the trigger. A negative count is left
    // alone and so never runs out.
    if (TRIG_INT(v, "mi_UsesLeft") > 0)
        TRIG_INT(v, "mi_UsesLeft") -= 1;
    if (TRIG_INT(v, "mb_WorldFrozen"))
    {
        fn_UnfreezeWorld(self);
        // A later run freezes again only when it asks to.
        TRIG_INT(v, "mb_WorldFrozen") = 0;
    }
    if (TRIG_INT(v, "mb_TakePad"))
        fn_SetPlayerControl(Hero(), 1);
    // letterboxAlways removes the bars even where mb_TriggerLetterbox did not ask for them.
    if (letterboxAlways || TRIG_INT(v, "mb_TriggerLetterbox"))
        fn_SetLetterbox(Cam_pst_Camera(), 0.0f);
    SetFirstZoneFrame();
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Arm));
    fn_CutRewindHistory(Cam_pst_VcrManager(), RewindHold);
}

// Goes to Main directly, without Arm's tests of uses and target. Emptying the box drops messages
// that came in earlier, so an old one cannot end the run at once.
void Trig_GoOnRunning(OBJ_tdst_GameObject* self, char* v)
{
    AI_MSGAddMessageBox(self);
    EmptyBox(self);
    TRIG_INT(v, "mi_TriggerState") = Trigger_C_Running;
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Main));
}

void fn_bWaitTriggerMessage(OBJ_tdst_GameObject* trigger, int32_t* triggered, int32_t key)
{
    *triggered = 0;
    SCR_tdst_ProcGuard g(trigger);
    char* v = g.Vars();
    if (!v)
        return;
    // Newest first. Messages that do not match are thrown away, while those still in the box after
    // a match wait for a later call.
    while (AI_MSGGetCount(g.pst_Object) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(g.pst_Object);
        // Three forms match: type 2 with the key as id, the value type with the key as id, and the
        // key itself as type. Only the first stores its parameter.
        if (m.i_Type == 2 && m.i_Id == key)
        {
            TRIG_INT(v, "mi_EventParam") = m.i_Param;
        }
        else if (m.i_Type == Trigger_C_ValueMessageType && m.i_Id == key)
        {
            // With a threshold of 5, a value of 4 is dropped and the search goes on; 5 is
            // accepted.
            if (m.f_ValueA < TRIG_FLOAT(v, "mf_ValueThreshold"))
                continue;
        }
        else if (m.i_Type == key)
        {
            // An ignored sender ends the call at once, not triggered; older messages stay in the
            // box.
            if (HasModel(m.pst_Sender.Get(), Trigger_C_IgnoredSenderModel))
                return;
            Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(v, CinematicTrigger_Var("mo_TriggerSender")) = m.pst_Sender.Get();
            // Only this form can set the flag; the shared end below clears it for the other two.
            TRIG_INT(v, "mb_AfterHeroShot") = HasModel(m.pst_Object.Get(), Spawner_C_Model) ? 1 : 0;
            *triggered = 1;
            return;
        }
        else
            continue;
        Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(v, CinematicTrigger_Var("mo_TriggerSender")) = m.pst_Sender.Get();
        TRIG_INT(v, "mb_AfterHeroShot") = 0;
        *triggered = 1;
        return;
    }
}

// The limit is strict: exactly the given seconds is not yet enough. A failed guard answers 0.
void fn_bTimeSince(OBJ_tdst_GameObject* trigger, int32_t* out, float seconds)
{
    SCR_tdst_ProcGuard g(trigger);
    *out = g && AI_TIMEGetTime() - TRIG_FLOAT(g.Vars(), "mf_TimerStart") > seconds ? 1 : 0;
}

// Disables first and resumes after, as the other order would disable the exceptions again. The
// trigger, its target, the manager, the camera, the listed slots and main actor 1 go on; main
// actor 0, the hero, is not resumed here unless a slot names it.
void fn_FreezeWorld(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard g(trigger);
    char* v = g.Vars();
    if (!v)
        return;
    AI_WORDisableObjects(0, FreezeMask);
    AI_OBJResume(g.pst_Object);
    if (OBJ_tdst_GameObject* target = TRIG_OBJ(v, "mo_CamTarget"))
        AI_OBJResume(target);
    if (OBJ_tdst_GameObject* manager = Cam_pst_Manager())
        AI_OBJResume(manager);
    if (OBJ_tdst_GameObject* camera = Cam_pst_Camera())
        AI_OBJResume(camera);
    for (uint32_t i = 0; i < Trigger_C_KeepActiveSlots; i++)
        if (OBJ_tdst_GameObject* kept = TRIG_OBJ(v, "mo_KeepActive", i))
            AI_OBJResume(kept);
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
        AI_OBJResume(companion);
}

// Enables with a mask of all bits, wider than the freeze mask of 34, and leaves mb_WorldFrozen to
// the caller.
void fn_UnfreezeWorld(OBJ_tdst_GameObject*)
{
    AI_WOREnableObjects(0, -1);
}

void fn_SaveTriggerUses(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard g(trigger);
    char* v = g.Vars();
    // Without an owner key there is no record to keep the count in.
    if (!v || TRIG_INT(v, "mi_SaveKey") == -1)
        return;
    const uint32_t key = static_cast<uint32_t>(TRIG_INT(v, "mi_SaveKey"));
    // Creates the record only when attaching to an existing one fails; if both fail the count is
    // not saved.
    if (AI_FACTAttach(g.pst_Object, key) || AI_FACTCreate(g.pst_Object, key))
        AI_FACTSetInteger(g.pst_Object, TRIG_INT(v, "mi_UsesLeft"));
}

// Never creates a record. Without one, or with one that fails the integer flag test, mi_UsesLeft
// keeps its value.
void fn_LoadUses(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard g(trigger);
    char* v = g.Vars();
    if (!v || TRIG_INT(v, "mi_SaveKey") == -1)
        return;
    if (AI_FACTAttach(g.pst_Object, static_cast<uint32_t>(TRIG_INT(v, "mi_SaveKey"))) &&
        AI_FACTTestFlags(g.pst_Object, FactoryInteger))
        TRIG_INT(v, "mi_UsesLeft") = AI_FACTGetInteger(g.pst_Object);
}

void fn_CameraCutToTarget(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* target, float seconds, int32_t param,
                          int32_t isZone)
{
    fn_StartObjectShot(camera, target, seconds, param, isZone);
}

void fn_StartCameraCut(OBJ_tdst_GameObject* camera, float blend, int32_t effect, int32_t reason, int32_t kind)
{
    fn_StartFixedShot(camera, blend, effect, reason, kind);
}

void fn_ZoneHandOver(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t flag)
{
    fnv_SetActorFlagAndEnter(zone, trigger, flag);
}

void fn_ZoneReturn(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t flag, int32_t value)
{
    fnv_SetActorFlagAndLeave(zone, trigger, flag, value);
}

// Busy means in a fight: the answer is that of fn_bInFight.
void fn_bCameraBusy(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bInFight(camera, out);
}

void fn_EndCinematicCut(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    if (OBJ_tdst_GameObject* hero = Hero())
        AI_OBJSetHidden(hero, 0);
    CAM_INT(g.Vars(), "mi_ZoneSwitchKind") = 0;
    // Depends on the guard having made the camera the running object, since the call names no
    // object and HandOver comes here from the trigger.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_LookExit));
}

// Leaves mi_TriggerState as it finds it, so this one state serves a finished run as well as the
// step into the running state. A missing scripted mark is only logged; no uses left or no target
// stops the track.
int32_t CinematicTrigger_Arm()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TriggerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (!AI_OBJTestExtFlagsA(self, ScriptedExtFlag))
        EmptyRoutine("CinematicTrigger: the object is not marked as scripted");
    if (TRIG_INT(v, "mi_UsesLeft") == 0 || !TRIG_OBJ(v, "mo_CamTarget"))
        return AI_AITrackCurStop();
    AI_MSGAddMessageBox(self);
    EmptyBox(self);
    TRIG_FLOAT(v, "mf_TimerStart") = AI_TIMEGetTime();
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Main));
    return AI_C_Code_CompiledEnd;
}

int32_t CinematicTrigger_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TriggerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Looked for before the waits below, which pop and drop whatever does not match their key and
    // would lose it.
    if (AI_MSGFindMessage(self, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id) >= 0)
        fn_SaveTriggerUses(self);
    switch (TRIG_INT(v, "mi_TriggerState"))
    {
    case Trigger_C_Armed: {
        const bool armed =
            WaitWithDelay(self, v, "mi_EntryWait", TRIG_INT(v, "mi_ArmKey"), TRIG_FLOAT(v, "mf_EntryDelay"));
        // Only the ending message's parameter counts.
        TRIG_INT(v, "mi_TriggerParam") = 0;
        if (armed)
            HandOver(self, v);
        return AI_C_Code_CompiledEnd;
    }
    case Trigger_C_Running:
        if (WaitWithDelay(self, v, "mi_ExitWait", TRIG_INT(v, "mi_ExitKey"), TRIG_FLOAT(v, "mf_ExitDelay")))
            Exit(self, v);
        return AI_C_Code_CompiledEnd;
    // The values that HandOver and Exit set for CinematicTrigger_Sequence have no wait here, so
    // Main stops if it meets one.
    default:
        return AI_AITrackCurStop();
    }
}

// Drains the whole box, so messages other than the save are lost to any later reader.
int32_t CinematicTrigger_Save()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveTriggerUses(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t CinematicTrigger_SaveUses()
{
    fn_SaveTriggerUses(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t CinematicTrigger_Load()
{
    char* v = TriggerVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // A key of -1 is only logged here: fn_LoadUses makes the same test and leaves the count alone.
    if (TRIG_INT(v, "mi_SaveKey") == -1)
        EmptyRoutine("CinematicTrigger: the owner key is not set for this object");
    fn_LoadUses(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}
