// The CAM_Manager's states: initialisation and start-up, the data check,
// the message state, and the idle, zone, scripted-path and hand-over
// states of track 2, with its removal listener.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraMessages.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "ScriptedPathProcs.h"

namespace
{
constexpr int32_t ExecOrder = 30;
constexpr int32_t RemovalCallback = 6;

// Reads the instance that is running at the moment, so it gives the manager's variables only while
// one of the manager's own states or callbacks runs. The states end their pass on null.
char* ManagerVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// The variable may hold an actor code instead of an object, so it is resolved on each call. The
// result can be null.
OBJ_tdst_GameObject* Camera(char* v)
{
    return AI_ActorCodeToObject(MGR_OBJ(v, "mo_Camera"));
}

// Does nothing when the game state has no variables to write to.
void SetGameState(const char* name, int32_t value)
{
    if (char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState())))
        *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, name)) = value;
}

void SetTrack(int32_t track, uint32_t key)
{
    AI_AITrackSet(track, AI_pst_FunctionOfKey(key));
}

OBJ_tdst_GameObject* SelectedZone(char* v)
{
    const int32_t count = MGR_INT(v, "mi_ZoneCount");
    const int32_t selected = MGR_INT(v, "mi_SelectedZone");
    // With a count of 3, index 2 gives the third entry and index 3 gives null. The "none selected"
    // value -1 gets past this test, which is why the entry pointer is checked as well.
    if (selected >= count)
        return nullptr;
    auto* entry = SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, ManagerVar("mk_Zones"), selected);
    return entry ? entry->Get() : nullptr;
}
} // namespace

// Brings the manager to a known empty state whatever the data held, and raises the ready flag
// last, once the table and its indices agree.
int32_t CAM_Manager_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, ExecOrder);
    const SCR_tdst_Var& zones = ManagerVar("mk_Zones");
    // Clears the row's full 300 elements, not just those below the stored count.
    for (uint32_t i = 0; i < zones.ul_Elements; i++)
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, zones, i) = nullptr;
    MGR_INT(v, "mi_ZoneCursor") = 0;
    // The table is empty: a count or selection from the data would point
    // at cleared entries.
    MGR_INT(v, "mi_ZoneCount") = 0;
    // The scan looks for -1: the first zone it then finds around the actor becomes the selection.
    MGR_INT(v, "mi_SelectedZone") = -1;
    // Only reported; set-up goes on for this object all the same.
    if (self != Cam_pst_Manager())
        EmptyRoutine("CAM_Manager: the manager is not the level's CAM_Manager object");
    SetGameState("mi_CameraManagerReady", 1);
    return AI_C_Code_CompiledEnd;
}

// Splits the manager's work over two tracks: track 0 handles messages, while on track 2 the idle,
// zone, path and wait states take over from one another.
int32_t CAM_Manager_StartUp()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    fn_SetCameraActor(Camera(v), MGR_OBJ(v, "mo_CurrentActor"));
    // The manager listens to itself, so that CAM_Manager_OnRemove can lower the ready flag raised
    // in CAM_Manager_Init.
    AI_AIAddListener(self, self, RemovalCallback, AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_OnRemove));
    SetTrack(0, Camera_C_Key_CAM_Manager_Messages);
    SetTrack(2, Camera_C_Key_CAM_Manager_Idle);
    return AI_C_Code_CompiledEnd;
}

// Needs both a camera and an actor. On success mb_KeepTrack decides whether track 2 goes on; on
// failure the track is stopped regardless of it. The two faults are tested separately, so both are
// reported in one pass.
int32_t CAM_Manager_DataCheck()
{
    char* v = ManagerVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    const bool camera = Camera(v) != nullptr;
    const bool actor = AI_ActorCodeToObject(MGR_OBJ(v, "mo_CurrentActor")) != nullptr;
    if (camera && actor)
    {
        if (!MGR_INT(v, "mb_KeepTrack"))
            AI_AITrackStop(2);
        return AI_C_Code_CompiledEnd;
    }
    if (!camera)
        EmptyRoutine("CAM_Manager: no camera object");
    if (!actor)
        EmptyRoutine("CAM_Manager: no actor to follow");
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

// Empties the message box in one pass. Each accepted request is applied before the next is popped,
// so several requests take effect in the order they are popped.
int32_t CAM_Manager_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    EmptyRoutine("CAM_Manager: messages");
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied out, so the fields stay readable whatever happens to the box while the mode is
        // applied. Messages of another type or from another sender are dropped, having already
        // been popped.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type != CamManager_C_MsgMode.i_Type || !Cam_b_Same(m.pst_Sender, self))
            continue;
        MGR_INT(v, "mi_RequestedMode") = m.i_Id;
        int32_t started = 0;
        // This state runs on track 0, so the track that carries the modes has to be named.
        fn_ApplyRequestedMode(self, &started, 2);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t CAM_Manager_Idle()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t started = 0;
    if (MGR_OBJ(v, "mk_ScriptedPath").Get())
    {
        // A scripted path wins over whatever mode was requested before, as the request is
        // overwritten.
        MGR_INT(v, "mi_RequestedMode") = CamManager_C_ModePath;
        fn_ApplyRequestedMode(self, &started, 2);
        if (started)
            SetTrack(2, Camera_C_Key_CAM_Manager_PathMode);
    }
    fn_ApplyRequestedMode(self, &started, 2);
    return AI_C_Code_CompiledEnd;
}

// A pending mode request comes first and, if it starts a mode, ends the pass. Otherwise a forced
// zone replaces the scan entirely, or the table is scanned for the followed actor.
int32_t CAM_Manager_ZoneMode()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (MGR_INT(v, "mb_Trace"))
        EmptyRoutine("CAM_Manager: zone mode, %d zones", MGR_INT(v, "mi_ZoneCount"));
    int32_t started = 0;
    fn_ApplyRequestedMode(self, &started, 2);
    if (started)
        return AI_C_Code_CompiledEnd;

    OBJ_tdst_GameObject* camera = Camera(v);
    if (MGR_INT(v, "mb_ZoneForced"))
    {
        OBJ_tdst_GameObject* zone = SelectedZone(v);
        OBJ_tdst_GameObject* active = nullptr;
        if (camera)
            fno_GetCameraZone(camera, &active);
        // The enter message is repeated on each pass until the camera reports the forced zone as
        // its own; after that nothing more is sent.
        if (zone && camera && !Cam_b_Same(active, zone))
        {
            AI_tdst_Message m{};
            m.pst_Sender = zone;
            m.pst_Object = zone;
            m.i_Type = Camera_C_MsgEnterZone.i_Type;
            AI_MSGSend(camera, &m);
        }
        return AI_C_Code_CompiledEnd;
    }
    // The 0 means no rewind has just happened, so the scan will not fall back to a free-camera
    // zone.
    fnv_UpdateActiveZones(self, 0);
    OBJ_tdst_GameObject* active = nullptr;
    // The active zone stays null unless debugging is exactly 1 and there is a camera, so the
    // single test below covers both conditions.
    if (MGR_INT(v, "mb_ShowZoneDebug") == 1 && camera)
        fno_GetCameraZone(camera, &active);
    if (active)
        fn_DebugDrawZone(active);
    // Reached only after a scan; the forced-zone branch returns earlier and leaves the flag as it
    // was.
    MGR_INT(v, "mb_ScanFlag") = 0;
    return AI_C_Code_CompiledEnd;
}

// Polls the path: it waits while the path is not ready, starts it once it is, then waits for it to
// finish. A path that no longer resolves counts as ended, so the state cannot hang on a missing
// object.
int32_t CAM_Manager_PathMode()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* path = AI_ActorCodeToObject(MGR_OBJ(v, "mk_ScriptedPath"));
    int32_t started = 0, finished = 0, ready = 0;
    if (path)
    {
        fn_bPathStarted(path, &started);
        fn_bPathFinished(path, &finished);
    }
    if (path && !finished)
    {
        fn_bPathReady(path, &ready);
        if (!started && ready)
        {
            SCR_Send(path, CamManager_C_MsgPathStart);
            // Called together with the start message, so the hero's control is left alone while
            // the path is still getting ready.
            fn_SetPlayerControl(SCR_pst_ObjectOfKey(Hero_C_Object), 0);
        }
        return AI_C_Code_CompiledEnd;
    }
    fn_EndScriptedPath(self);
    return AI_C_Code_CompiledEnd;
}

// Holds track 2 for the hand-over delay, then enters zone mode directly, leaving mi_RequestedMode
// untouched. With a start of 10.0 and a delay of 0.5, it still waits at 10.4 and switches at 10.5.
int32_t CAM_Manager_Wait()
{
    char* v = ManagerVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (AI_TIMEGetTime() - MGR_FLOAT(v, "mf_HandOverStart") >= MGR_FLOAT(v, "mf_HandOverDelay"))
    {
        MGR_INT(v, "mi_Mode") = CamManager_C_ModeZone;
        SetTrack(2, Camera_C_Key_CAM_Manager_ZoneMode);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t CAM_Manager_OnRemove()
{
    SetGameState("mi_CameraManagerReady", 0);
    return AI_C_Code_CompiledEnd;
}
