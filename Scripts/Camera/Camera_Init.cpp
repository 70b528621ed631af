// The camera's initialisation and start-up, its model-data states (stop,
// focal blend, debug hooks), and the procedures and rules its states share.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_view.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraKeys.h"
#include "CameraMessages.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"
#include "SCRmessages.h"

#include <cmath>

namespace
{
// Brings the camera to a known starting state and holds the small states and procedures that its
// other routines call. Camera_Init fills the variable block, clears the ray cache and puts
// Camera_Messages on track 0; Camera_StartUp makes the camera the view and the sound listener.
// Camera_FocalBlend moves the focal length towards its target and decides whether the hero is
// drawn. The fn_ procedures take the camera from any caller and reach its variables through
// SCR_tdst_ProcGuard; the yes-or-no queries among them answer 0 when that guard fails.
constexpr int32_t ExecOrder = 35;
constexpr int32_t Zone0Value = 32;
constexpr int32_t ZoneFlags = 0x40 | 0x8 | 0x4 | 0x3000;
constexpr int32_t ListenerCallback = 6;
constexpr float HeroEyeHeight = 1.5f;
constexpr float HeroHideDistance = 0.2f;
constexpr float StickDeadZone = 0.3f;
constexpr float BaseDistance = 8.0f;
constexpr int32_t RayCacheSlots = 20;
constexpr float RayCacheUnused = 9999.0f;

// Insert weight and chance by insert frequency 0-3.
constexpr float InsertValues[4][2] = {{0.0f, 0.0f}, {0.25f, 0.175f}, {0.5f, 0.5f}, {0.85f, 0.85f}};

char* CameraVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// Without a game state the answer is 0, which Camera_Init then passes on as insert frequency 0: no
// weight and no chance.
int32_t GameStateInt(const char* name)
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState()));
    return state ? *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, name)) : 0;
}
} // namespace

void fn_ResetCameraRayCache(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    const float now = AI_TIMEGetTime();
    for (int32_t i = 0; i < RayCacheSlots; i++)
    {
        const uint32_t slot = static_cast<uint32_t>(i);
        CAM_INT(v, "mi_RayCacheHit", slot) = 0;
        CAM_INT(v, "mi_RayCacheCobFlags", slot) = 0;
        // Dating each slot one interval back makes it due at once: with the time at 100 and an
        // interval of 0.25 it holds 99.75.
        CAM_FLOAT(v, "mf_RayCacheTime", slot) = now - CAM_FLOAT(v, "mf_RayCacheInterval", slot);
        CAM_FLOAT(v, "mf_RayCacheFrames", slot) = RayCacheUnused;
    }
    CAM_INT(v, "mi_RayHitCobFlags") = 0;
    CAM_INT(v, "mi_RayHitMaterialFlags") = 0;
    CAM_OBJ(v, "mg_RayHitObject") = nullptr;
}

int32_t Camera_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, ExecOrder);
    for (uint32_t i = 0; i < CameraVar("mg_PendingZones").ul_Elements; i++)
        CAM_OBJ(v, "mg_PendingZones", i) = nullptr;
    for (uint32_t i = 0; i < CameraVar("mo_ZoneHistory").ul_Elements; i++)
        CAM_OBJ(v, "mo_ZoneHistory", i) = nullptr;
    fn_ResetCameraRayCache(self);

    CAM_INT(v, "mb_FirstZoneFrame") = 1;
    CAM_OBJ(v, "mg_Zone") = nullptr;
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(self, &sight);
    CAM_VEC(v, "mv_StartSight") = sight;
    CAM_INT(v, "mi_Mode") = 0;
    CAM_FLOAT(v, "mf_OffsetChangeTime") = 0.0f;
    CAM_FLOAT(v, "mf_ZoneTime") = 0.0f;

    AI_COLSetZoneValue(self, 0, Zone0Value);
    AI_COLChangeZoneFlags(self, ZoneFlags, 0);
    CAM_VEC(v, "mv_StartSightCopy") = sight;
    CAM_VEC(v, "mv_Sight") = sight;
    fn_SetInsertFrequency(self, GameStateInt("mi_InsertFrequency"));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Camera_C_Key_Camera_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_StartUp()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    SCR_Send(self, Camera_C_MsgStart);
    AI_VIEWSetFocal(0, CAM_FLOAT(v, "mf_DefaultFocal"));
    AI_VIEWSetCamera(self, 0);
    AI_SNDSetListenerObject(self);
    AI_SNDSetListenerOrientationObject(self);
    AI_AIAddListener(self, self, ListenerCallback, AI_pst_FunctionOfKey(Camera_C_Key_Camera_OnCallback6));
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_StopStates()
{
    // These are the tracks on which the message state starts the zone cut and the zone selection;
    // track 0, with the messages, keeps running.
    AI_AITrackStop(2);
    AI_AITrackStop(3);
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_FocalBlend()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    CAM_INT(v, "mb_Started") = 1;
    if (OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0))
    {
        MATH_tdst_Vector eye{}, position{};
        AI_OBJGetPos(hero, &eye);
        eye.z += HeroEyeHeight;
        AI_OBJGetPos(self, &position);
        const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
        // The eye point is 1.5 above the hero's position. A camera 0.1 away from it is within the
        // limit of 0.2, so the call passes 0 and the hero is hidden.
        fn_SetHeroVisible(self, std::sqrt(dx * dx + dy * dy + dz * dz) > HeroHideDistance ? 1 : 0);
    }
    float& focal = CAM_FLOAT(v, "mf_Focal");
    float& blend = CAM_FLOAT(v, "mf_FocalBlend");
    // Reaching the target resets the blend, so the next change starts from 0. A target changed
    // halfway keeps the blend built up so far.
    if (CAM_FLOAT(v, "mf_FocalTarget") == focal)
        blend = 0.0f;
    else
    {
        float dt = 0.0f;
        fn_fGetCameraFrameTime(self, &dt);
        blend = std::fmin(blend + dt, 1.0f);
        // Each step starts from the focal already reached, so the move is not linear: from 1 to 2
        // with frames of 0.1 it gives 1.1, then 1.28.
        focal = AI_MATHLerp(focal, CAM_FLOAT(v, "mf_FocalTarget"), blend);
    }
    AI_VIEWSetFocal(0, focal);
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_DebugAxes()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (CAM_INT(v, "mb_DebugViewVolume") == 1)
        fn_DrawViewVolume(self);
    EmptyRoutine("Camera: view volume");
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_DebugChecks()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (CAM_INT(v, "mi_DebugAxes") == 1)
        fn_DebugDrawAxes(self);
    // Starts at 1 so that, with mi_DebugCheck off, the branch below is skipped.
    int32_t checked = 1;
    if (CAM_INT(v, "mi_DebugCheck"))
        fn_bDebugCheckDone(self, &checked);
    if (!checked)
    {
        EmptyRoutine("Camera: debug check");
        CAM_INT(v, "mi_DebugChecked") = 1;
    }
    return AI_C_Code_CompiledEnd;
}

void fn_bIsWarningShown(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    *out = g && CAM_INT(g.Vars(), "mb_WarningShown") != 0 ? 1 : 0;
}

// Turns the sight by the focal about four diagonal axes and passes the end points of each edge to
// EmptyRoutine; the edge is scaled by the focal without its sign.
void fn_DrawViewVolume(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    const float focal = AI_VIEWGetFocal(0);
    MATH_tdst_Vector position{}, sight{};
    AI_OBJGetPos(g.pst_Object, &position);
    AI_OBJGetSight(g.pst_Object, &sight);
    MATH_tdst_Vector axes[4] = {{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
    for (MATH_tdst_Vector& axis : axes)
    {
        MATH_tdst_Vector edge{};
        AI_MATHVecRotateAxis(&sight, &axis, focal, &edge);
        const float length = std::fabs(focal);
        EmptyRoutine("Camera: view edge (%f, %f, %f) to (%f, %f, %f)", position.x, position.y, position.z,
                     position.x + edge.x * length, position.y + edge.y * length, position.z + edge.z * length);
    }
}

void fn_SetInsertFrequency(OBJ_tdst_GameObject* camera, int32_t frequency)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    if (char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState())))
        *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mi_InsertFrequency")) = frequency;
    // Guards the table index. The game state has taken the value by now, so a 4 is kept there
    // while weight and chance stay as they were; 1 gives 0.25 and 0.175.
    if (frequency < 0 || frequency > 3)
        return;
    CAM_FLOAT(g.Vars(), "mf_InsertWeight") = InsertValues[frequency][0];
    CAM_FLOAT(g.Vars(), "mf_InsertChance") = InsertValues[frequency][1];
}

void fn_fGetCameraFrameTime(OBJ_tdst_GameObject* camera, float* out)
{
    // The object frame time is the running object's: the camera's own
    // routines run on it already and need no switch.
    if (AI_ActorCodeToObject(camera) == AI_gpst_CurrentGameObject)
    {
        *out = Cam_f_OwnFrameTime();
        return;
    }
    // Held for its scope alone: the time must be read before it ends. The guard is not tested, so
    // out is written either way.
    SCR_tdst_ProcGuard g(camera);
    *out = Cam_f_OwnFrameTime();
}

// Answers 1 when no saved mode is pending and track 2 is not running Camera_Mode4. RequestShot
// asks here before it stores a shot.
void fn_bCanStartScriptedShot(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    // An empty track does not run a state that is not loaded.
    AI_tdst_Function* pathState = AI_pst_FunctionOfKey(Camera_C_Key_Camera_Mode4);
    *out = g && !CAM_INT(g.Vars(), "mi_SavedModePending") && !(pathState && AI_AITrackIs(2, pathState)) ? 1 : 0;
}

// The flag is inverted: 0 in mb_NormalSpeed means slow motion is on, while a failed guard still
// answers 0.
void fn_bIsCameraSlowMotionActive(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    *out = g && CAM_INT(g.Vars(), "mb_NormalSpeed") == 0 ? 1 : 0;
}

bool Camera_b_StickCentred(float value)
{
    return AI_MATHNearlyEqual(std::fabs(value), 0.0f, StickDeadZone) != 0;
}

float Camera_f_StickResponse(float value)
{
    if (Camera_b_StickCentred(value))
        return 0.0f;
    return AI_MATHSignF(value) * (std::fabs(value) - StickDeadZone) / (1.0f - StickDeadZone);
}

// An offset on the base of 8, unclamped: -2 gives 6.
float Camera_f_HorizontalDistance(float distance)
{
    return BaseDistance + distance;
}
