// The zone-follow state of track 2 for zones other than free-camera ones:
// the camera follows the actor at the zone's placement offset inside the
// zone's box and turns towards the zone's look point, or towards the actor
// in a tracking zone, unless the player steers with the camera stick.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// The entry speed limits apply for at most this long, counted from mf_FollowTimer. ReachGoal ends
// the period sooner once the goal is reached.
constexpr float EntryLimitSeconds = 5.0f;
constexpr float GoalStill = 0.001f;
constexpr float SightStill = 0.01f;
constexpr float StickCounts = 0.3f;
constexpr float DegreesToRadians = 0.017453f;
constexpr float MostTurn = 0.75f;
constexpr int32_t HeroStateHold = 1042;
constexpr int32_t HeroActionHoldEnds = 21;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

// An exact comparison, meant to tell whether a stored value has changed. Use NearlyNull on a
// difference to test for nearness.
bool Same(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Tests each axis by itself, not the length: (0.0009, 0.0009, 0.0009) passes at 0.001 although it
// is about 0.0016 long.
bool NearlyNull(const MATH_tdst_Vector& v, float tolerance)
{
    return std::fabs(v.x) <= tolerance && std::fabs(v.y) <= tolerance && std::fabs(v.z) <= tolerance;
}

// Float is read as float and other types go through the integer reader, so T should be float or
// int32_t.
template <class T> T ZoneVar(OBJ_tdst_GameObject* zone, std::string_view name)
{
    const uint32_t at = CameraZone_Var(name).ul_Offset;
    if constexpr (std::is_same_v<T, float>)
        return Cam_f_VarAt(zone, at);
    else
        return Cam_i_VarAt(zone, at);
}

MATH_tdst_Vector ZoneVec(OBJ_tdst_GameObject* zone, std::string_view name)
{
    const uint32_t at = CameraZone_Var(name).ul_Offset;
    return {Cam_f_VarAt(zone, at), Cam_f_VarAt(zone, at + 4), Cam_f_VarAt(zone, at + 8)};
}

// Whether a component of the pad's camera stick is held.
bool CameraStickHeld(int32_t pad)
{
    char* global = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey)));
    const MATH_tdst_Vector* s =
        global ? SCR_pVarAt<MATH_tdst_Vector>(global, SCR_Var(Global_Vars, "mv_CameraSticks"), pad) : nullptr;
    // Either axis is enough, in either direction: (-0.5, 0) counts as held, (0.2, 0.2) doesn't.
    // Without the global variables the stick counts as released.
    return s && (std::fabs(s->x) >= StickCounts || std::fabs(s->y) >= StickCounts);
}

int32_t HeroState(OBJ_tdst_GameObject* hero)
{
    char* vars = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    return vars ? *SCR_pVar<int32_t>(vars, Hero_Var("mi_State")) : 0;
}

// The placement goal: the follow point plus the zone's offset, the height
// held while the hero hangs on, locked to the zone's reference and box.
MATH_tdst_Vector PlacementGoal(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone,
                               OBJ_tdst_GameObject* actor)
{
    MATH_tdst_Vector follow{}, offset{};
    fn_GetFollowPoint(self, &follow, actor);
    fn_GetZonePlacementOffset(self, &offset);
    MATH_tdst_Vector goal = Cam_Add(follow, offset);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    // A frame that restarts the blend skips the hold, so a new zone begins with a fresh height and
    // not with one kept from the zone before.
    if (!CAM_INT(v, "mb_RestartBlend") && hero && HeroState(hero) == HeroStateHold &&
        AI_ACTGetCurrentAction(hero) != HeroActionHoldEnds)
    {
        // With a kept height of 4.0 and a goal at 4.6, the goal goes back to 4.0. If the zone
        // keeps following, the kept height becomes 4.6 first and the goal is unchanged.
        if (ZoneVar<int32_t>(zone, "mb_KeepFollowingHeight"))
            CAM_FLOAT(v, "mf_HeightKeep") = goal.z;
        goal.z = CAM_FLOAT(v, "mf_HeightKeep");
        // Makes ReachGoal restart the placement blend, so the height change at the end of the hold
        // is blended in.
        CAM_INT(v, "mb_RestartFollow") = 1;
    }
    else
        CAM_FLOAT(v, "mf_HeightKeep") = goal.z;
    // Zones without a reference leave the point as it is.
    MATH_tdst_Vector referenced = goal, clamped{};
    fnv_ApplyReferenceAxes(zone, &referenced, &goal);
    fnv_ClampToZone(zone, &clamped, &referenced);
    return clamped;
}

// Reaches the goal through the follow blend; the position the camera takes.
MATH_tdst_Vector ReachGoal(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone, const MATH_tdst_Vector& goal)
{
    if (CAM_INT(v, "mb_SnapPlacement"))
    {
        CAM_VEC(v, "mv_TrackLastPos") = goal;
        CAM_VEC(v, "mv_MoveDelta") = {0, 0, 0};
        return goal;
    }
    // The position stored by Camera_ZoneFollow in the previous frame. If the goal equals it
    // exactly, there is nothing to blend and the timer and flags stay as they are.
    const MATH_tdst_Vector last = CAM_VEC(v, "mv_FollowPos");
    if (Same(goal, last))
        return goal;
    const float now = AI_TIMEGetTime();
    float& timer = CAM_FLOAT(v, "mf_FollowTimer");
    const bool entering = now - timer < EntryLimitSeconds;
    MATH_tdst_Vector& speedMax = CAM_VEC(v, "mv_ActiveAxisSpeedMax");
    if (NearlyNull(Cam_Sub(last, goal), GoalStill))
    {
        // Ends the entry period early by moving the timer back: with a timer of 10 and the time at
        // 13, 3 seconds have passed; a timer of 5 makes it 8, beyond the limit of 5.
        if (entering)
            timer -= EntryLimitSeconds;
        fnv_GetAxisSpeedMax(zone, &speedMax);
    }
    else if (entering)
        fnv_GetEntryAxisSpeedMax(zone, &speedMax);
    else
        fnv_GetAxisSpeedMax(zone, &speedMax);
    if (CAM_INT(v, "mb_RestartFollow"))
    {
        // The flag is cleared once used. If it stayed set, the blend would start afresh each
        // frame.
        float start = 0.0f;
        fnf_GetFollowStart(zone, &start);
        fn_StartPlacementBlend(self, start);
        CAM_INT(v, "mb_RestartFollow") = 0;
    }
    MATH_tdst_Vector position{};
    fn_StepBlendTo(self, &position, 0.0f, &goal);
    // Taken before Camera_ZoneFollow moves the camera to the returned position.
    AI_OBJGetPos(self, &CAM_VEC(v, "mv_TrackLastPos"));
    return position;
}

// Updates the stored sight and the object together. The next frame's aim starts from the stored
// one, so setting the object alone would let the two drift apart.
void SetSight(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector& sight)
{
    CAM_VEC(v, "mv_Sight") = sight;
    AI_OBJSetSightAndUp(self, &sight, &Up);
}

// Turns towards the zone's look point unless the camera stick is held.
void AimAtLookPoint(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone, const MATH_tdst_Vector& look,
                    bool stickHeld, float dt)
{
    MATH_tdst_Vector point{}, here{}, dir{};
    fnv_GetZoneLookPoint(zone, &point);
    point = Cam_Add(point, look);
    AI_OBJGetPos(self, &here);
    const MATH_tdst_Vector toLook = Cam_Sub(point, here);
    AI_MATHVecNormalize(&toLook, &dir);
    MATH_tdst_Vector sight = CAM_VEC(v, "mv_Sight");
    // Within 0.01 on each axis, or with the stick held, the stored sight is applied again
    // unchanged. This avoids trembling around the goal and leaves the direction to the player.
    if (!NearlyNull(Cam_Sub(dir, sight), SightStill) && !stickHeld)
    {
        if (CAM_INT(v, "mb_SnapPlacement"))
            sight = dir;
        else
        {
            float factor = 0.0f;
            fnf_GetTurnFactor(zone, &factor, CAM_FLOAT(v, "mf_DefaultTurnFactor"));
            MATH_tdst_Vector current{};
            AI_OBJGetSight(self, &current);
            // The share of the turn scales with frame time: a factor of 3 at 0.02 seconds covers
            // 0.06 of the remaining angle.
            AI_MATHVecSlerp(&current, &dir, factor * dt, &sight);
        }
    }
    SetSight(self, v, sight);
}

// Turns towards the actor plus the blended aim offset, at most 0.75 of the
// way a frame.
void AimAtActor(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor,
                const MATH_tdst_Vector& look, const MATH_tdst_Vector& offset, float dt)
{
    const bool snap = CAM_INT(v, "mb_SnapPlacement") != 0;
    float f = 1.0f;
    if (!snap)
    {
        float blendTime = 0.0f;
        fnf_GetBlendTime(zone, &blendTime, CAM_FLOAT(v, "mf_DefaultBlendTime"));
        // With a blend time of 2 seconds, 0.5 seconds after the start gives f = 0.25, a quarter of
        // the way from the stored offset to the new one.
        const float elapsed = AI_TIMEGetTime() - CAM_FLOAT(v, "mf_AimBlendStart");
        // A blend time of 0 in the data: the new offset at once.
        f = blendTime > 0.0f ? std::clamp(elapsed / blendTime, 0.0f, 1.0f) : 1.0f;
    }
    MATH_tdst_Vector& aimOffset = CAM_VEC(v, "mv_AimOffset");
    MATH_tdst_Vector aim{};
    AI_MATHVecLerp(&aimOffset, &offset, f, &aim);
    // The clamp yields exactly 1.0 at the end, so the comparison is reliable. The new offset
    // becomes the stored one, and the start time of 0 lets Camera_ZoneFollow time the next change.
    if (!Same(offset, aimOffset) && f == 1.0f)
    {
        aimOffset = offset;
        CAM_FLOAT(v, "mf_AimBlendStart") = 0.0f;
    }
    MATH_tdst_Vector follow{}, here{};
    fn_GetFollowPoint(self, &follow, actor);
    const MATH_tdst_Vector point = Cam_Add(Cam_Add(aim, follow), look);
    AI_OBJGetPos(self, &here);
    // With the point exactly at the camera there is no direction to normalise, so the sight is
    // left as it was.
    if (Same(point, here))
        return;
    const MATH_tdst_Vector toLook = Cam_Sub(point, here);
    MATH_tdst_Vector dir{};
    AI_MATHVecNormalize(&toLook, &dir);
    MATH_tdst_Vector sight = dir;
    if (!snap)
    {
        float speed = 0.0f;
        fnf_GetTurnSpeed(zone, &speed);
        // Speed is in degrees per second: 90 at 0.02 seconds gives about 0.031. A speed of 3000
        // would give 1.05 and is held to 0.75.
        const float turn = std::clamp(speed * DegreesToRadians * dt, 0.0f, MostTurn);
        AI_MATHVecLerp(&CAM_VEC(v, "mv_Sight"), &dir, turn, &sight);
    }
    SetSight(self, v, sight);
}
} // namespace

// Each frame places the camera first and aims it afterwards, because both aim routines measure the
// direction from the camera's new position. Flags set by zone and behaviour changes are used on
// the way and cleared at the end.
int32_t Camera_ZoneFollow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const bool trace = CAM_INT(v, "mb_CameraTrace") != 0;
    if (trace)
        EmptyRoutine("Camera_ZoneFollow: frame");
    int32_t waiting = 0;
    fn_bHasCandidateZone(self, &waiting);
    // Done before the test for a current zone, so that a camera without one can still be given a
    // zone by the selection on track 3.
    if (waiting)
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));

    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get());
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get());
    int32_t managerMode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &managerMode);
    // Leaving here keeps the snap and restart flags set, so they take effect in the next frame
    // that runs to the end.
    if (!zone || !actor || managerMode == CamManager_C_ModePath)
    {
        if (trace)
            EmptyRoutine("Camera_ZoneFollow: no zone, no actor or a path runs");
        return AI_C_Code_CompiledEnd;
    }
    if (CAM_INT(v, "mb_RestartBlend"))
    {
        if (!CAM_INT(v, "mb_SnapPlacement"))
        {
            float start = 0.0f;
            fnf_GetFollowStart(zone, &start);
            fn_StartPlacementBlend(self, start);
        }
        // The blend has just been started, or a snap makes it needless, so ReachGoal must not
        // start it again.
        CAM_INT(v, "mb_RestartFollow") = 0;
        CAM_FLOAT(v, "mf_HeightKeep") = 0.0f;
    }
    const bool stickHeld = CameraStickHeld(CAM_INT(v, "mi_PadIndex"));
    const bool snap = CAM_INT(v, "mb_SnapPlacement") != 0;

    if (snap)
    {
        float focal = 0.0f;
        fnf_GetZoneFocal(zone, &focal);
        AI_VIEWSetFocal(0, focal);
    }
    else
        fn_UpdateZoneFocal(self);

    MATH_tdst_Vector offset{};
    fn_GetZoneTargetOffset(self, &offset, &CAM_VEC(v, "mv_TargetOffset"));
    if (!Same(offset, CAM_VEC(v, "mv_AimOffset")))
    {
        // With no zone to blend from, or on a restart, the new offset is taken at once and
        // AimAtActor then blends between equal values.
        if (!CAM_OBJ(v, "mo_PreviousZone").Get() || CAM_INT(v, "mb_RestartBlend"))
            CAM_VEC(v, "mv_AimOffset") = offset;
        // A start time of 0 means that no offset blend is being timed. A running one keeps its
        // time; setting it anew each frame would hold the blend at its beginning.
        if (CAM_FLOAT(v, "mf_AimBlendStart") == 0.0f)
            CAM_FLOAT(v, "mf_AimBlendStart") = AI_TIMEGetTime();
    }

    const MATH_tdst_Vector goal = PlacementGoal(self, v, zone, actor);
    const MATH_tdst_Vector position = ReachGoal(self, v, zone, goal);
    if (ZoneVar<int32_t>(zone, "mb_CameraAtZone"))
    {
        MATH_tdst_Vector at{};
        AI_OBJGetPos(zone, &at);
        fn_PlaceCamera(self, &at);
    }
    else if (snap)
        fn_PlaceCamera(self, &goal);
    else
        AI_OBJSetPos(self, &position);
    // Stores the followed position even when the camera was put at the zone itself, and before any
    // orbit, so that the next frame's blend goes on from the follow path.
    CAM_VEC(v, "mv_FollowPos") = position;
    if (ZoneVar<int32_t>(zone, "mb_StickOrbit"))
        fn_RotateAboutFollowPoint(self);

    MATH_tdst_Vector look = ZoneVec(zone, "mv_LookOffsetFar");
    if (ZoneVar<int32_t>(zone, "mb_OffsetInTargetAxes"))
    {
        MATH_tdst_Vector world{};
        // The zone gives the look offset in the actor's axes, so it turns with the actor. Both aim
        // routines add it to world positions and need it converted first.
        AI_MATHVecLocalToWorld(actor, &look, &world);
        look = world;
    }
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    int32_t tracking = 0;
    // The stick is passed on only for a fixed look point; in a tracking zone the aim keeps to the
    // actor even while the stick is held.
    fnb_IsTrackingTarget(zone, &tracking);
    if (tracking)
        AimAtActor(self, v, zone, actor, look, offset, dt);
    else
        AimAtLookPoint(self, v, zone, look, stickHeld, dt);

    // Comes after placement and aim, so this frame is finished under the old state before a new
    // one takes track 2.
    fn_ApplyBehaviourRequest(self, 2);
    // Both flags last for one full frame. Left set, they would snap the camera and restart its
    // blend in each frame that follows.
    CAM_INT(v, "mb_SnapPlacement") = 0;
    CAM_INT(v, "mb_RestartBlend") = 0;
    if (trace)
        EmptyRoutine("Camera_ZoneFollow: done");
    return AI_C_Code_CompiledEnd;
}
