// The stick-driven states of track 2: the orbit where no zone governs the
// camera (the camera stick turns it about the target and sets its distance)
// and the first-person look-around from the hero's eyes, which the hero
// ends by moving.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CamManagerProcs.h"
#include "CameraBlend.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneVars.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs two camera states, each called once a frame on the current object and ending with the same
// return code. The orbit reads the stick into a yaw step and a distance, derives a wanted position
// from the camera's present bearing, lets the blend move the camera and only then aims it. The
// look-around turns the sight itself, and hands track 2 to the cut state once the hero has moved.
// Both keep their progress in the camera's variables, so a step depends on what the last frame
// stored.
constexpr float DistanceSpeed = 5.0f;
// Added to the base reach of 8, these limits keep the camera between 0.5 and 10 from the target.
constexpr float DistanceLow = -7.5f;
constexpr float DistanceHigh = 2.0f;
// Puts the camera 3 from the target when the orbit starts without a zone.
constexpr float FirstDistance = -5.0f;
constexpr float LookSpeed = 1.25f;
constexpr float LookDeadZone = 0.3f;
constexpr float EyeHeight = 1.5f;
constexpr float DegreesToRadians = 0.017453f;
constexpr int32_t HeroClassLocked = 1;
constexpr int32_t HeroStateSwing = 1092;
constexpr float SwingMoved = 0.25f;
constexpr float Moved = 0.1f;
constexpr int32_t ReasonLookEnds = 3;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

// An object without variables reads as 0, which is neither the locked class nor the swing state.
int32_t HeroInt(OBJ_tdst_GameObject* hero, std::string_view name)
{
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    return hv ? *SCR_pVar<int32_t>(hv, Hero_Var(name)) : 0;
}

// The hero of behaviour class 1 holds the distance where it is.
bool DistanceLocked(OBJ_tdst_GameObject* target)
{
    AI_tdst_Model* heroModel = SCR_pst_ModelOfKey(Camera_C_HeroModel);
    // The model is tested before the class is read, because the hero's variable layout only fits
    // an object that has the hero model.
    return heroModel && AI_AIHasModel(target, heroModel) && HeroInt(target, "mi_BehaviourClass") == HeroClassLocked;
}

MATH_tdst_Vector Turned(MATH_tdst_Vector v, float angle)
{
    MATH_tdst_Vector axis = Up, out{};
    AI_MATHVecRotateAxis(&v, &axis, angle, &out);
    return out;
}

void LookAlong(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& sight)
{
    AI_OBJSetSightAndUp(self, &sight, &Up);
}
} // namespace

int32_t Camera_Orbit()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Done before the target and path tests, so a pending zone starts the selection on track 3
    // even in a frame that places nothing. The orbit still goes on below for this frame.
    int32_t waiting = 0;
    fn_bHasPendingZones(self, &waiting);
    if (waiting)
    {
        CAM_INT(v, "mi_ZoneSwitchKind") = 0;
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));
    }
    OBJ_tdst_GameObject* target = CAM_OBJ(v, "mg_Target").Get();
    int32_t managerMode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &managerMode);
    if (!target || managerMode == CamManager_C_ModePath)
        return AI_C_Code_CompiledEnd;

    MATH_tdst_Vector t{}, offset{};
    fn_GetTargetPoint(self, &t, target);
    fn_GetZoneOffset(self, &offset, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
    t = Cam_Add(t, offset);
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    const MATH_tdst_Vector stick = Cam_st_PadStick(CamGlobalVar("mv_CameraSticks"), CAM_INT(v, "mi_Pad"));
    const bool zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get()) != nullptr;
    float& distance = CAM_FLOAT(v, "mf_Distance");
    float& yaw = CAM_FLOAT(v, "mf_YawStep");
    if (CAM_INT(v, "mi_OrbitFirstFrame") == 0)
    {
        // The step is rebuilt each frame; a centred stick leaves it at 0 and the camera keeps its
        // bearing.
        yaw = 0.0f;
        if (!Camera_b_StickCentred(stick.x))
            yaw -= 2.0f * dt * CAM_FLOAT(v, "mf_TurnSpeed") * Camera_f_StickResponse(stick.x);
        if (!DistanceLocked(target) && !Camera_b_StickCentred(stick.y))
            distance =
                std::clamp(distance + dt * DistanceSpeed * Camera_f_StickResponse(stick.y), DistanceLow, DistanceHigh);
    }
    else
    {
        // The first frame ignores the stick. With a zone the distance already stored is kept;
        // without one it starts from the fixed value.
        if (!zone)
            distance = FirstDistance;
        CAM_INT(v, "mi_OrbitFirstFrame") = 0;
        yaw = 0.0f;
        fn_ResetBlend(self);
    }

    // The camera stands 8 + mf_Distance out from the target, keeping its
    // bearing; with no zone it rises half way between the target's height
    // and that distance.
    const MATH_tdst_Vector p = Cam_Add(t, {0.0f, 8.0f + distance, 0.0f});
    // Only the length of this vector matters, |8 + distance|; its direction along y is dropped and
    // the bearing comes from the camera's real position.
    const MATH_tdst_Vector out = Cam_Sub(p, t);
    const float horizontal = std::sqrt(out.x * out.x + out.y * out.y);
    CAM_FLOAT(v, "mf_HorizontalDistance") = horizontal;
    const MATH_tdst_Vector here = Cam_Position(self);
    // Measured from where the camera is now, not from the last wanted position, so a yaw step
    // turns on from wherever the blend has got to.
    MATH_tdst_Vector flat = Cam_Scaled({here.x - t.x, here.y - t.y, 0.0f}, horizontal);
    if (yaw != 0.0f)
        flat = Turned(flat, yaw);
    MATH_tdst_Vector& wanted = CAM_VEC(v, "mv_WantedPos");
    // Without a zone, a target height of 2 and a distance of -5 give (2 + 3) / 2 = 2.5. With a
    // zone the height is that of the aim point.
    wanted = {t.x + flat.x, t.y + flat.y, zone ? p.z : (t.z + Cam_Length(out)) * 0.5f};

    CAM_VEC(v, "mv_GoalPos") = wanted;
    int32_t arrived = 0;
    fn_UpdatePositionBlend(self, &arrived);
    // Must follow the blend step, since the sight is taken from the position the camera has just
    // been given.
    LookAlong(self, Cam_Unit(Cam_Sub(t, Cam_Position(self))));
    fn_ApplyCameraMode(self, 2);
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_LookAround()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    if (!self || !v || !hero)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector stick = Cam_st_PadStick(CamGlobalVar("mv_CameraSticks"), CAM_INT(v, "mi_Pad"));
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());

    const MATH_tdst_Vector heroAt = Cam_Position(hero);
    const MATH_tdst_Vector& anchor = CAM_VEC(v, "mv_HeroAnchor");
    // While swinging, only x and y count, each against 0.25, so height changes do not end the
    // view. In other states the whole position is compared with a tolerance of 0.1.
    bool moved = HeroInt(hero, "mi_State") == HeroStateSwing
                     ? std::fabs(heroAt.x - anchor.x) >= SwingMoved || std::fabs(heroAt.y - anchor.y) >= SwingMoved
                     : AI_MATHVecEqual(&heroAt, &anchor, Moved) == 0;

    // A holding zone keeps the view while the hero moves, until he is hurt;
    // with the stick at rest the view follows the zone's turn of reference.
    if (Cam_i_VarAt(zone, CameraZone_Var("mb_ZoneHold").ul_Offset))
    {
        int32_t life = 0;
        fn_iGetLifePoints(hero, &life);
        // Any change of life since the stored value lets the movement test above stand; a change
        // of life alone, without movement, does not end the view.
        if (life == CAM_INT(v, "mi_LookLifePoints"))
            moved = false;
        MATH_tdst_Vector& reference = CAM_VEC(v, "mv_LookReference");
        const MATH_tdst_Vector& zoneReference = CAM_VEC(v, "mv_ZoneLookReference");
        // An exact comparison is enough, because the reference is copied from the zone's below and
        // stays equal until the zone's own value changes.
        if (std::fabs(stick.x) < LookDeadZone && std::fabs(stick.y) < LookDeadZone &&
            (reference.x != zoneReference.x || reference.y != zoneReference.y || reference.z != zoneReference.z))
        {
            MATH_tdst_Vector axis = Up;
            const float angle = AI_MATHVecAngleSigned(&zoneReference, &reference, &axis);
            MATH_tdst_Vector& sight = CAM_VEC(v, "mv_Sight");
            // The angle runs from the zone's new reference to the old one, so its negative gives
            // the sight the same turn the reference made.
            sight = Cam_Unit(Turned(sight, -angle));
            LookAlong(self, sight);
            reference = zoneReference;
            const MATH_tdst_Vector eyes = Cam_Add(CAM_VEC(v, "mv_HeroPos"), {0.0f, 0.0f, EyeHeight});
            fn_SetCameraPosition(self, &eyes);
        }
    }

    if (moved)
    {
        AI_MSGSendTypeIdParam(AI_AIGetMainActor(0), 2, 234, 1);
        MATH_tdst_Vector sight{};
        // The hero is turned to the sight the camera has now, before the cut takes over, so he
        // faces where the player was looking.
        AI_OBJGetSight(self, &sight);
        int32_t turned = 0;
        fn_bOrientHeroTo(hero, &turned, &sight);
        CAM_INT(v, "mi_ZoneSwitchKind") = 0;
        CAM_INT(v, "mi_CutReason") = ReasonLookEnds;
        CAM_INT(v, "mb_CutStart") = 1;
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
        return AI_C_Code_CompiledEnd;
    }

    constexpr uint32_t normalAt = SCR_Var(GameState_Vars, "mi_VerticalNormal").ul_Offset;
    // The flip comes after the hold test, which uses only the stick's magnitude and so does not
    // depend on the setting.
    if (Cam_i_VarAt(Cam_pst_GameState(), normalAt) == 0)
        stick.y = -stick.y;
    MATH_tdst_Vector s{};
    AI_OBJGetSight(self, &s);
    if (std::fabs(stick.x) >= LookDeadZone)
    {
        // Only the horizontal part is turned and z is put back, so the pitch stays. A full push
        // over 0.02 s turns 0.025 radians.
        const MATH_tdst_Vector flat = Turned({s.x, s.y, 0.0f}, dt * -stick.x * LookSpeed);
        s = {flat.x, flat.y, s.z};
    }
    // The pitch limits belong to the zone, so without one the stick only turns the view sideways.
    if (std::fabs(stick.y) >= LookDeadZone && zone)
    {
        const MATH_tdst_Vector flat = Cam_Unit({s.x, s.y, 0.0f});
        // Angle between the sight and its horizontal part: (0.8, 0, 0.6) gives acos 0.8, about
        // 0.64 radians. The clamp keeps rounding from pushing the cosine out of acos's domain. The
        // sign is added from z below.
        float pitch = AI_MATHAcos(std::clamp(s.x * flat.x + s.y * flat.y + s.z * flat.z, -1.0f, 1.0f));
        if (s.z < 0.0f)
            pitch = -pitch;
        const float low = Cam_f_VarAt(zone, CameraZone_Var("mf_ZonePitchMin").ul_Offset) * DegreesToRadians;
        const float high = Cam_f_VarAt(zone, CameraZone_Var("mf_ZonePitchMax").ul_Offset) * DegreesToRadians;
        // A limit blocks only the push that leads further past it; the opposite push is still
        // accepted.
        if ((stick.y < 0.0f && pitch > low) || (stick.y >= 0.0f && pitch < high))
            s.z += dt * stick.y * LookSpeed;
    }
    MATH_tdst_Vector& sight = CAM_VEC(v, "mv_Sight");
    // Changing z alone alters the length, so the sight is made a unit vector again before it is
    // stored and applied.
    sight = Cam_Unit(s);
    LookAlong(self, sight);
    return AI_C_Code_CompiledEnd;
}
