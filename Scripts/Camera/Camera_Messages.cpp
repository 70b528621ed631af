// The camera's message state, its zone-entry state and the state of the
// scripted-path behaviour.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AIfunctions_wor.h"
#include "AIlog.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraMessages.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "HeroProcs.h"

namespace
{
// Turns the camera's messages into requests and track changes, and carries out the entry into a
// zone. Camera_Messages empties the box into Handle, which writes request variables, calls the
// camera's procedures or starts a state. A zone message sets the current zone and puts
// Camera_ZoneCut on track 2; that state places the camera and gives the track to the zone's own
// behaviour, or passes to the cut state. Queued zones go to the selection state on track 3
// instead. Messages come out newest first, so the oldest of several zone messages in one run takes
// effect last.
constexpr float LetterboxHeight = 0.13964f;
constexpr float DefaultSlowMotionFactor = 0.25f;
constexpr int32_t ZoneCutReason = 2;
constexpr MATH_tdst_Vector Up = {0, 0, 1};

char* CameraVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

bool Is(const AI_tdst_Message& m, AI_tdst_MessageKind kind)
{
    return m.i_Type == kind.i_Type && m.i_Id == kind.i_Id;
}

bool CombatHoldsTime()
{
    return fn_bIsSlowMotionActive(Cam_pst_CombatManager()) || fn_bIsHeroPowerActive(Cam_pst_CombatManager());
}

// A scripted shot: the sequence kind, where the camera is placed from and
// the point it looks at.
bool RequestShot(OBJ_tdst_GameObject* self, char* v, int32_t kind, const MATH_tdst_Vector& direction,
                 const MATH_tdst_Vector& focus)
{
    int32_t allowed = 0;
    fn_bCanStartScriptedShot(self, &allowed);
    if (!allowed)
        return false;
    // From here on fn_bCanStartScriptedShot refuses further shots until this flag is cleared, so a
    // second request does not overwrite the values stored below.
    CAM_INT(v, "mi_SavedModePending") = 1;
    CAM_INT(v, "mi_ScriptedShotKind") = kind;
    CAM_VEC(v, "mv_ScriptedShotA") = direction;
    CAM_VEC(v, "mv_ScriptedShotB") = focus;
    return true;
}

void Reset(OBJ_tdst_GameObject* self, char* v)
{
    CAM_OBJ(v, "mg_Zone") = nullptr;
    CAM_OBJ(v, "mg_PrevZone") = nullptr;
    for (uint32_t i = 0; i < CameraVar("mg_PendingZones").ul_Elements; i++)
        CAM_OBJ(v, "mg_PendingZones", i) = nullptr;
    Cam_DetachFromFather(self);
    // Stored before the call that applies it, as in the behaviour message.
    CAM_INT(v, "mi_RequestedMode") = 0;
    fn_ApplyBehaviourRequest(self, 2);
}

// A null zone is logged but still goes through. Stopping track 3 ends a zone selection that a
// queued zone may have started.
void EnterZone(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* zone)
{
    if (!zone)
        EmptyRoutine("Camera: zone message without a zone");
    fn_SetCurrentZone(self, zone);
    fn_SetSelectedZone(Cam_pst_Manager(), zone);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_ZoneCut));
    AI_AITrackStop(3);
}

// The tests that need both type and id come first; those after them go by type alone and read the
// id, if at all, as data, such as the requested mode.
void Handle(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    if (Is(m, Camera_C_MsgEventViewStart))
    {
        CAM_INT(v, "mb_EventViewRequest") = 1;
        CAM_INT(v, "mb_EventViewEnd") = 0;
        CAM_VEC(v, "mv_EventViewDir") = m.st_VectorA;
        CAM_VEC(v, "mv_EventViewPoint") = m.st_VectorB;
    }
    else if (Is(m, Camera_C_MsgEventViewEnd))
        CAM_INT(v, "mb_EventViewEnd") = 1;
    else if (Is(m, Camera_C_MsgScriptedShot))
        RequestShot(self, v, m.i_Param ? 2 : 1, m.st_VectorA, m.st_VectorB);
    else if (Is(m, Camera_C_MsgLeaveLook))
        fn_LeaveLookMode(self);
    else if (Is(m, Camera_C_MsgReset))
        Reset(self, v);
    else if (m.i_Type == Camera_C_MsgEnterZone.i_Type)
        EnterZone(self, m.pst_Object);
    else if (m.i_Type == Camera_C_MsgQueueZone.i_Type)
    {
        int32_t added = 0;
        fn_QueueZone(self, &added, m.pst_Object);
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));
    }
    else if (m.i_Type == Camera_C_MsgBehaviour.i_Type)
    {
        CAM_INT(v, "mi_RequestedMode") = m.i_Id;
        fn_ApplyBehaviourRequest(self, 2);
    }
    else if (m.i_Type == Camera_C_MsgShake.i_Type)
        fn_StartCameraShake(self, m.st_VectorA.x, m.st_VectorA.y, m.st_VectorA.z, static_cast<int32_t>(m.st_VectorB.x),
                            m.st_VectorB.y, m.st_VectorB.z);
    else if (m.i_Type == Camera_C_MsgFrameCompanion.i_Type)
    {
        OBJ_tdst_GameObject* zone = CAM_OBJ(v, "mg_Zone");
        // Only a current zone of the free type takes the signal; the resolve test comes first so
        // that a missing zone is never read.
        if (AI_ActorCodeToObject(zone) && Cam_i_VarAt(zone, CamZone_C_Type) == CamZone_C_TypeFree)
            CAM_INT(v, "mb_FreeZoneSignal") = 1;
    }
    else if (m.i_Type == Camera_C_MsgSlowMotionOn.i_Type)
    {
        // Combat slow motion or a hero power has priority: the message is dropped, not kept for
        // later.
        if (CombatHoldsTime())
            return;
        CAM_FLOAT(v, "mf_SlowMotionDuration") = m.f_ValueA;
        // A factor of 0 or less counts as not given and becomes 0.25.
        fn_StartCameraSlowMotion(self, m.f_ValueB > 0.0f ? m.f_ValueB : DefaultSlowMotionFactor, 0);
    }
    else if (m.i_Type == Camera_C_MsgSlowMotionOff.i_Type)
    {
        int32_t active = 0;
        fn_bIsCameraSlowMotionActive(self, &active);
        if (active)
            fn_StopCameraSlowMotion(self);
    }
    else if (m.i_Type == Camera_C_MsgSequenceShot.i_Type)
    {
        // The reverse of the scripted shot's order: focus first.
        if (RequestShot(self, v, 7, m.st_VectorB, m.st_VectorA))
            CAM_INT(v, "mi_ScriptedShotId") = m.i_Id;
    }
    else if (m.i_Type == Camera_C_MsgHeroCloseUp.i_Type)
        fn_RequestHeroCloseUp(self);
}
} // namespace

int32_t Camera_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    EmptyRoutine("Camera: messages");
    // Most recent first.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        Handle(self, v, m);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_ZoneCut()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t managerMode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &managerMode);
    // Returning without a track change keeps this state on track 2, so the entry is carried out
    // once the manager has left path mode.
    if (managerMode == CamManager_C_ModePath)
        return AI_C_Code_CompiledEnd;

    // Done once per request: the flag is cleared after the bars are set from mg_LetterboxZone, a
    // variable of its own that need not hold the zone entered.
    if (CAM_INT(v, "mb_LetterboxRefresh"))
    {
        OBJ_tdst_GameObject* source = CAM_OBJ(v, "mg_LetterboxZone");
        AI_WORSetLetterbox(Cam_i_VarAt(source, CamZone_C_Letterbox) ? LetterboxHeight : 0.0f);
        CAM_INT(v, "mb_LetterboxRefresh") = 0;
    }
    // From one zone into a free-camera zone the camera does not jump to the
    // zone's start (the follow state would place it round the hero again at
    // once): it cuts there by the cut state's zone cut, which blends round
    // the hero and is heard.
    OBJ_tdst_GameObject* entered = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone"));
    // Needs a previous zone as well: entering a free-type zone from no zone takes the placement
    // below.
    if (entered && AI_ActorCodeToObject(CAM_OBJ(v, "mg_PrevZone")) &&
        Cam_i_VarAt(entered, CamZone_C_Type) == CamZone_C_TypeFree)
    {
        fn_ResetControlState(AI_AIGetMainActor(0));
        // The cut aims at the hero's point from its first frame, whether or
        // not the supervisor has kept it this frame.
        fn_GetHeroAimPoint(self, &CAM_VEC(v, "mv_TargetPoint"));
        CAM_INT(v, "mi_CutReason") = ZoneCutReason;
        CAM_INT(v, "mb_CutStart") = 1;
        return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
    }
    // Without a zone (a zone message without one) the camera stays put.
    if (OBJ_tdst_GameObject* zone = entered)
    {
        MATH_tdst_Vector start{};
        fnv_GetZoneStartPos(zone, &start);
        fn_PlaceCamera(self, &start);
        fn_ResetTrackingHistory(self);
        // The start becomes the last tracked position at zero speed, so the jump is not taken for
        // movement.
        CAM_VEC(v, "mv_TrackSpeed") = {0, 0, 0};
        CAM_VEC(v, "mv_TrackLastPos") = start;

        MATH_tdst_Vector look{}, position{};
        fnv_GetZoneLookPoint(zone, &look);
        // Read back after the placement, so the direction starts from where the camera really is.
        // From the origin to a look point (3, 4, 0) it becomes (0.6, 0.8, 0).
        AI_OBJGetPos(self, &position);
        MATH_tdst_Vector direction = {look.x - position.x, look.y - position.y, look.z - position.z};
        // A look point on the camera itself gives no direction; the previous sight is kept, as a
        // zero vector cannot be normalised.
        if (!AI_MATHVecIsZero(&direction))
        {
            AI_MATHVecNormalize(&direction, &direction);
            AI_OBJSetSightAndUp(self, &direction, &Up);
            CAM_VEC(v, "mv_Sight") = direction;
        }
        float focal = 0.0f;
        fnf_GetZoneFocal(zone, &focal);
        AI_VIEWSetFocal(0, focal);
    }
    fn_ResetControlState(AI_AIGetMainActor(0));
    CAM_INT(v, "mb_FirstZoneFrame") = 1;

    AI_tdst_Function* state = nullptr;
    fno_GetZoneBehaviourState(self, &state);
    // With no behaviour to pass to, the track stops, or the cut would run again.
    if (!state)
    {
        AI_AITrackCurStop();
        return AI_C_Code_CompiledEnd;
    }
    return AI_AITrackCurChangeNow(state);
}

// While this state holds track 2, fn_bCanStartScriptedShot refuses shots. Each run clears the
// sight and the zone-changed flag before it applies the requested mode.
int32_t Camera_Mode4()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CameraVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    CAM_VEC(v, "mv_Sight") = {0, 0, 0};
    CAM_INT(v, "mb_ZoneChanged") = 0;
    fn_ApplyBehaviourRequest(self, 2);
    return AI_C_Code_CompiledEnd;
}
