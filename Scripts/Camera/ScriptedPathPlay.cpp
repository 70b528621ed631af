// The Scripted Path's playing state on track 2: the first pass takes the
// camera and starts the event tracks, every pass keeps the game clock in
// step with the music and lets the player skip, and the end gives the game
// back and tells whoever waits for the path.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_wor.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "CinematicKeys.h"
#include "GameFlowManagers.h"
#include "IOManager.h"
#include "SCRbuiltins.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "ScriptedPathPrivate.h"
#include "ScriptedPathProcs.h"

namespace
{
constexpr float Letterbox = 0.13964f;
constexpr float SkipDelay = 1.0f;
constexpr float CatchUpFactor = 0.9f;
constexpr float RewindCut = 1.0f;
constexpr int32_t FlashColour = 0xffffff;
constexpr int32_t SkipMusicKind = 6;
constexpr int32_t SkipSoundGroup = 2;
constexpr int32_t SkippableAfterPlayKind = 3;
constexpr int32_t ActionEndPose = 2;
constexpr int32_t SkipAction = 0;
constexpr int32_t SkipHoldAction = 2;
// The game state's mi_AllowPathSkip.
constexpr uint32_t AllowSkipOffset = 216;
constexpr uint32_t ExitKeyOffset = 56;

OBJ_tdst_GameObject* Global()
{
    return SCR_pst_ObjectOfKey(Camera_C_GlobalObject);
}

// The game clock against the music: slower until the music catches up,
// then following it; released when no music plays.
void SyncToMusic(OBJ_tdst_GameObject* self, char* v)
{
    const float m = AI_SNDGetMusicPosition();
    const float t = AI_EVEGetTrackTime(self);
    float& anchor = PATH_FLOAT(v, "mf_PathSyncAnchor");
    float& on = PATH_FLOAT(v, "mf_PathSyncOn");
    if (m < 0.0f)
    {
        anchor = t;
        if (on == 1.0f)
        {
            AI_TIMESetGlobalFactor(1.0f);
            AI_SNDUnsyncClock();
        }
    }
    else if (anchor >= 0.0f && (m == 0.0f || m + anchor <= t))
    {
        on = 1.0f;
        AI_TIMESetGlobalFactor(CatchUpFactor);
    }
    else
    {
        AI_TIMESetGlobalFactor(1.0f);
        AI_SNDSyncClockToMusic();
        anchor = -1.0f;
        on = 1.0f;
    }
}

void StartPass(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* camera = Cam_pst_Camera();
    if (PATH_INT(v, "mb_PathStartEffect"))
        AI_GFXResetEffect1023(self, PATH_INT(v, "mi_PathEffectColour"), 0.0f, 1.0f, 0.0f);
    fn_SetTimeScale(camera, 1.0f, 1);
    if (camera)
    {
        MATH_tdst_Vector at, sight, up;
        AI_OBJGetPos(self, &at);
        AI_OBJSetPos(camera, &at);
        AI_COLSetZonePrevPosition(camera, &at);
        AI_OBJGetSight(self, &sight);
        AI_OBJGetUp(self, &up);
        AI_OBJSetSightAndUp(camera, &sight, &up);
        AI_OBJSetFather(camera, self);
    }
    AI_GFXDeleteDynamicEffects(self);
    AI_EVEPlayAllTracks(self);
    fn_SetUpPathActors(self);
    PATH_INT(v, "mb_PathStarted") = 1;
    fn_IncScriptedPathCount(Global());
    AI_tdst_Message start = SCR_st_Message(Path_C_Msg_StartBroadcast, PATH_INT(v, "mi_PathStartParam"));
    AI_MSGBroadcast(self, &start);
    PATH_INT(v, "mb_PathLetterboxSet") = 0;
    if (AI_WORGetLetterbox() == 0.0f)
    {
        PATH_INT(v, "mb_PathLetterboxSet") = 1;
        fn_SetLetterbox(camera, Letterbox);
    }
    PATH_FLOAT(v, "mf_PathSkipDelay") = SkipDelay;
    fn_CutRewindHistory(Cam_pst_VcrManager(), RewindCut);
}

bool SkipAsked(char* v)
{
    if (PATH_INT(v, "mb_PathSkippable") && AI_INOIsJustPressed(0, SkipAction))
        return true;
    return Cam_i_VarAt(Cam_pst_GameState(), AllowSkipOffset) && AI_INOIsPressed(0, SkipAction) &&
           AI_INOIsPressed(0, SkipHoldAction);
}

void EndPass(OBJ_tdst_GameObject* self, char* v)
{
    fn_SetTimeScale(Cam_pst_Camera(), 1.0f, 1);
    fn_RestorePathActors(self);
    AI_GFXDeleteDynamicEffects(self);
    for (uint32_t i = 0; i < Path_C_ActorSlots; i++)
        if (OBJ_tdst_GameObject* a = PATH_OBJ(v, "mg_PathActors", i); a && PATH_INT(v, "mb_PathEndPose", i))
            AI_ACTSetAction(a, ActionEndPose);
    for (uint32_t i = 0; i < Path_C_ObjectSlots; i++)
        if (OBJ_tdst_GameObject* o = PATH_OBJ(v, "mg_PathEndObjects", i))
            Path_ShowObject(o, PATH_INT(v, "mb_PathHideAtEnd", i) != 0);
    fn_DecScriptedPathCount(Global());
    AI_tdst_Message end = SCR_st_Message(Path_C_Msg_EndBroadcast, (PATH_INT(v, "mi_PathStartParam") ? 1 : 0) |
                                                                      (PATH_INT(v, "mb_PathHeroKeepsPose") ? 2 : 0));
    AI_MSGBroadcast(self, &end);
    if (PATH_INT(v, "mb_PathLetterboxSet"))
        fn_SetLetterbox(Cam_pst_Camera(), 0.0f);
    if (OBJ_tdst_GameObject* trigger = PATH_OBJ(v, "mg_PathTrigger"))
        AI_MSGSendTypeIdParam(trigger, 2, Cam_i_VarAt(trigger, ExitKeyOffset), PATH_INT(v, "mb_PathSkipped"));
    for (uint32_t i = 0; i < Path_C_NotifySlots; i++)
        if (OBJ_tdst_GameObject* o = PATH_OBJ(v, "mg_PathNotify", i))
            AI_MSGSendTypeIdParam(o, PATH_INT(v, "mi_PathNotifyType", i), 0, 0);
    fn_ResetPadState(Global());
    if (PATH_INT(v, "mi_PathEndEvent") != -1)
    {
        const AI_tdst_Message run = SCR_st_Message(C_Msg_EventRun, PATH_INT(v, "mi_PathEndEvent"));
        fn_RelayMessage(SCR_pst_ObjectOfKey(Path_C_IoManagerObject), &run);
    }
    fn_ResetPadState(Global());
    fn_CutRewindHistory(Cam_pst_VcrManager(), RewindCut);
    fn_SavePathState(self, 0);
    if (PATH_INT(v, "mi_PathKind") == SkippableAfterPlayKind)
        PATH_INT(v, "mb_PathSkippable") = 1;
    AI_FACTCommit(self);
    AI_AITrackStop(2);
}
} // namespace

int32_t ScriptedPath_Play()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t started = 0, ready = 0;
    fn_bPathStarted(self, &started);
    fn_bPathReady(self, &ready);
    if (!started && ready)
    {
        StartPass(self, v);
        return AI_C_Code_CompiledEnd;
    }
    SyncToMusic(self, v);
    if (PATH_INT(v, "mb_PathDrivesSight"))
        if (char* c = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_Camera())))
        {
            AI_OBJGetSight(self, &CAM_VEC(c, "mv_Sight"));
            AI_OBJGetUp(self, &CAM_VEC(c, "mv_ShakeUp"));
        }
    float& delay = PATH_FLOAT(v, "mf_PathSkipDelay");
    if (AI_EVEAreTracksStopped(self))
    {
        PATH_INT(v, "mb_PathStarted") = 0;
        PATH_INT(v, "mb_PathFinished") = 1;
    }
    else if (delay > 0.0f)
    {
        delay -= AI_TIMEGetObjectFrameTime();
        if (delay <= 0.0f)
            delay = 0.0f;
    }
    else if (SkipAsked(v))
    {
        AI_GFXResetEffect1023(self, FlashColour, 0.0f, 0.2f, 0.3f);
        AI_SNDMusicStop(SkipMusicKind);
        AI_SNDPlay(self, SkipSoundGroup, Path_C_SkipSound);
        AI_EVEStopAllTracks(self);
        PATH_INT(v, "mb_PathSkipped") = 1;
        PATH_INT(v, "mb_PathStarted") = 0;
        PATH_INT(v, "mb_PathFinished") = 1;
    }
    if (!PATH_INT(v, "mb_PathFinished"))
        return AI_C_Code_CompiledEnd;
    EndPass(self, v);
    return AI_C_Code_CompiledEnd;
}
