// The Scripted Path model's states: set-up, start, the message state, the
// stop, leave and save files.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CamManagerProcs.h"
#include "CinematicKeys.h"
#include "SCRbuiltins.h"
#include "ScriptedPathPrivate.h"
#include "ScriptedPathProcs.h"

namespace
{
// The routines here take a scripted path object from set-up to level exit, working on the
// variables buffer of the current script instance. Set-up resets the play flags and hands track 0
// to the message routine by its key. Start loads the saved state, from which it picks actor poses
// and camera handling, and registers the leave routine as a listener. The message routine empties
// the object's box and turns messages into start, disable or save calls. Every routine returns
// AI_C_Code_CompiledEnd, even when it finds nothing to work on.
constexpr int32_t PathExtFlagDone = 0x4000;
constexpr int32_t SelfStartKind = 3;
constexpr int32_t SelfStartPad = 32;
constexpr int32_t SelfStartType = 110;
constexpr int32_t LeaveCallback = 6;
constexpr int32_t CameraStartPending = 2;
// The top bit does not fit a positive int32_t, hence the unsigned literal and the cast: 0x80000001
// becomes -2147483647. ActionEndPoseFinished is ActionEndPose with that bit added.
constexpr int32_t ActionStartPose = static_cast<int32_t>(0x80000001u);
constexpr int32_t ActionEndPoseFinished = static_cast<int32_t>(0x80000002u);
constexpr int32_t ActionEndPose = 2;

char* PathVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

bool Is(const AI_tdst_Message* m, AI_tdst_MessageKind kind)
{
    return m->i_Type == kind.i_Type && m->i_Id == kind.i_Id;
}
} // namespace

int32_t ScriptedPath_SetUp()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PathVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_OBJSetExtFlagsA(self, PathExtFlagDone, 0);
    PATH_INT(v, "mb_Playing") = PATH_INT(v, "mb_Finished") = PATH_INT(v, "mb_Skippable") = 0;
    for (uint32_t i = 0; i < Path_C_ObjectSlots; i++)
        if (OBJ_tdst_GameObject* o = PATH_OBJ(v, "mo_Objects", i))
            Path_ShowObject(o, PATH_INT(v, "mb_ObjectHiddenAtStart", i) == 1);
    // Must follow the reset above, which would otherwise clear the flag again for save modes 1 and
    // 4.
    if (PATH_INT(v, "mi_SaveMode") == 1 || PATH_INT(v, "mi_SaveMode") == 4)
        PATH_INT(v, "mb_Skippable") = 1;
    if (PATH_INT(v, "mk_owner") == -1)
        EmptyRoutine("Scripted Path: The owner key is not set for this object");
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Cinematic_C_Key_ScriptedPath_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t ScriptedPath_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PathVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    fn_LoadScriptedPathState(self);
    const int32_t saved = PATH_INT(v, "mi_SavedState");
    const int32_t kind = PATH_INT(v, "mi_PathKind");
    for (uint32_t i = 0; i < Path_C_ActorSlots; i++)
    {
        OBJ_tdst_GameObject* a = PATH_OBJ(v, "mg_PathActors", i);
        if (!a)
            continue;
        // For kinds 2 to 4 the finish-on-load bit alone picks the branch: with it set, an actor
        // without mb_PathEndPose is left as it is, even if mb_PathStartPose is set. Kinds 0 and 1
        // touch an actor only once the path has been played.
        if (kind >= 2 && kind <= 4)
        {
            if (saved & Path_C_SavedFinishOnLoad)
            {
                if (PATH_INT(v, "mb_PathEndPose", i))
                    AI_ACTSetAction(a, ActionEndPoseFinished);
            }
            else if (PATH_INT(v, "mb_PathStartPose", i))
                AI_ACTSetAction(a, ActionStartPose);
        }
        else if ((kind == 0 || kind == 1) && (saved & Path_C_SavedPlayed) && PATH_INT(v, "mb_PathEndPose", i))
            AI_ACTSetAction(a, ActionEndPose);
    }
    if (PATH_INT(v, "mb_PathTakesCamera"))
    {
        const int32_t start = PATH_INT(v, "mi_PathCameraStart");
        // A non-zero start only sets the pending flag: 2 gives 1, any other value 0. With 0 the
        // camera mode starts right here, unless the path was already played; then the flag keeps
        // its value.
        if (start != 0)
            PATH_INT(v, "mb_PathPending") = start == CameraStartPending ? 1 : 0;
        else if (!(saved & Path_C_SavedPlayed))
        {
            PATH_INT(v, "mb_PathPending") = 1;
            fn_StartScriptedPathMode(Cam_pst_Manager(), self);
        }
    }
    AI_AIAddListener(self, self, LeaveCallback, AI_pst_FunctionOfKey(Cinematic_C_Key_ScriptedPath_Leave));
    return AI_C_Code_CompiledEnd;
}

int32_t ScriptedPath_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PathVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (PATH_INT(v, "mi_TriggerKind") == SelfStartKind && AI_INOIsActivePad(SelfStartPad))
        AI_MSGSendTypeIdParam(self, SelfStartType, 0, 0);
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied by value, so the tests and calls below do not lean on the box's own storage.
        const AI_tdst_Message m = *AI_MSGPop(self);
        bool start = Is(&m, Path_C_Msg_Start);
        // The listed types start the path whatever their id, while Path_C_Msg_Start must match in
        // both type and id.
        for (int32_t type : Path_C_MsgStartTypes)
            start = start || m.i_Type == type;
        if (start)
            fn_StartScriptedPath(self, nullptr);
        else if (Is(&m, Path_C_Msg_Disable))
            fn_DisableScriptedPath(self);
        else if (Is(&m, C_Msg_SaveState))
            fn_SaveScriptedPathState(self, 1);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t ScriptedPath_Stop()
{
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t ScriptedPath_Leave()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PathVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Saved before the path is ended, so the save runs while mb_Playing still tells of a running
    // path.
    fn_SaveScriptedPathState(self, 0);
    if (PATH_INT(v, "mb_Playing"))
        fn_EndScriptedPathNow(self);
    return AI_C_Code_CompiledEnd;
}

int32_t ScriptedPath_Save()
{
    if (AI_gpst_CurrentGameObject)
        fn_SaveScriptedPathState(AI_gpst_CurrentGameObject, 0);
    return AI_C_Code_CompiledEnd;
}
