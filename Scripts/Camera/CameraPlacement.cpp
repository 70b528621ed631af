// Placement and aiming procedures of the camera: the eased placement blend,
// aiming, keeping clear of the target, the pad turn, the field-of-view
// blend, the collision sphere's size and the input queries.
#include "CameraPlacement.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "CameraKeys.h"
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
#include <cstring>

namespace
{
// Rows looked up when the code is compiled: these run in every camera frame.
consteval const SCR_tdst_Var& ZoneVarC(std::string_view name)
{
    return CameraZone_Var(name);
}
// The same compile-time lookup for the hero's rows; the name has to be a constant.
consteval const SCR_tdst_Var& HeroVarC(std::string_view name)
{
    return Hero_Var(name);
}

// Used by the placement blend when no zone supplies an acceleration.
constexpr float DefaultBlendSpeed = 5.0f;
// A goal this near the blend's start is not worth a blend, which then ends at once.
constexpr float BlendMoved = 0.0001f;
constexpr float PlacedMoved = 0.000001f;
constexpr float HeadHeight = 1.5f;
constexpr float CloseRange = 2.0f;
constexpr float FramesPerSecond = 50.0f;
constexpr float StickTurn = 0.5f;
constexpr float FocalCeiling = 999999.0f;
constexpr float CompanionBandLow = 0.15f;
constexpr float CompanionBandHigh = 0.85f;
// Compared exactly against the projected x, as the mark of a point that has no place on the
// screen.
constexpr float OffScreen = 2147483648.0f;
constexpr uint32_t HeroAimPointOffset = 832;
constexpr uint32_t HeroViewModeOffset = 108;
constexpr int32_t HeroStateSpecial = 1092;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

float FrameTime(OBJ_tdst_GameObject* camera)
{
    float dt = 0.0f;
    fn_fGetCameraFrameTime(camera, &dt);
    return dt;
}

OBJ_tdst_GameObject* Zone(char* v)
{
    return AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
}

// The answer can be null; the callers test it before reading.
char* HeroVars()
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
}

const char* GlobalVars()
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey)));
}

// A stick of the Global object's arrays for the pad; centred without one.
MATH_tdst_Vector Stick(const char* global, std::string_view name, int32_t pad)
{
    const MATH_tdst_Vector* s =
        global ? SCR_pVarAt<MATH_tdst_Vector>(const_cast<char*>(global), SCR_Var(Global_Vars, name), pad) : nullptr;
    return s ? *s : MATH_tdst_Vector{};
}

// The aim point the hero stores (his variables +832 to +840).
MATH_tdst_Vector fn_GetStoredAimPoint(const char* heroVars)
{
    MATH_tdst_Vector p{};
    std::memcpy(&p, heroVars + HeroAimPointOffset, sizeof p);
    return p;
}

// A zero vector has no direction, so the camera keeps the sight it has.
void ApplySight(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector& sight)
{
    if (sight.x != 0.0f || sight.y != 0.0f || sight.z != 0.0f)
        AI_OBJSetSightAndUp(camera, &sight, &Up);
}

// Keeps the stored size and the size of collision zone 0 in step; changing one without the other
// would make fn_UpdateCollisionSize report a wrong value.
void SetCollisionSize(OBJ_tdst_GameObject* camera, char* v, float size)
{
    CAM_FLOAT(v, "mf_CollisionSize") = size;
    MATH_tdst_Vector box{size, size, size};
    AI_COLSetZoneSize(camera, 0, &box);
}

// One step of the eased blend towards the goal over the frame time dt:
// true while it goes on, the blended position in out. Ends the blend when
// it arrives.
bool StepBlend(OBJ_tdst_GameObject* camera, char* v, const MATH_tdst_Vector& goal, float speed, float dt,
               MATH_tdst_Vector* out)
{
    // Here out is left untouched, so callers cannot use it after a false answer without setting it
    // themselves.
    if (!CAM_INT(v, "mb_Blending"))
        return false;
    // The start stays fixed while the goal may move from frame to frame; the position is always
    // taken between this start and the current goal.
    const MATH_tdst_Vector start = CAM_VEC(v, "mv_BlendStart");
    if (Cam_Length(Cam_Sub(goal, start)) > BlendMoved)
    {
        float& rate = CAM_FLOAT(v, "mf_BlendRate");
        float& t = CAM_FLOAT(v, "mf_BlendT");
        // The rate grows first and then moves t, so the blend accelerates. From rest with speed 5
        // and dt 0.02, t goes 0.002, 0.006, 0.012 and passes 1 in the 32nd step.
        rate += speed * dt;
        t += dt * rate;
        // The sight follows the same progress, which lets fn_BlendSight turn the camera in time
        // with its movement.
        CAM_FLOAT(v, "mf_BlendSightT") = t;
        *out = Cam_Lerp(start, goal, std::clamp(t, 0.0f, 1.0f));
        AI_OBJSetPos(camera, out);
        // On the last step the camera has already been put on the goal by the clamp above; the
        // blend is then closed and false returned.
        if (t <= 1.0f)
            return true;
    }
    fn_EndPlacementBlend(camera);
    return false;
}
} // namespace

// Answers zero without a camera or hero. The stored point is used only when the camera asks for it
// and the hero has variables; otherwise it is his position.
void fn_GetHeroAimPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    if (!g || !hero)
        return;
    char* heroVars = HeroVars();
    if (CAM_INT(g.Vars(), "mb_UseHeroAimPoint") && heroVars)
        *out = fn_GetStoredAimPoint(heroVars);
    else
        *out = Cam_Position(hero);
}

// A jump, not a movement: the collision zone's previous position is set to the same point so that
// the two agree, and the ray cache is reset because its results belong to the old place.
void fn_PlaceCamera(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    MATH_tdst_Vector p = *position;
    AI_OBJSetPos(g.pst_Object, &p);
    AI_COLSetZonePrevPosition(g.pst_Object, &p);
    CAM_VEC(g.Vars(), "mv_PlacedPos") = p;
    fn_ResetTrackingHistory(g.pst_Object);
}

void fn_ResetTrackingHistory(OBJ_tdst_GameObject* camera)
{
    fn_ResetCameraRayCache(camera);
}

void fn_StartPlacementBlend(OBJ_tdst_GameObject* camera, float start)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    // A restart moves the starting point and sight to the present ones, even in a running blend,
    // whose progress and rate are kept.
    if (CAM_INT(v, "mb_RestartBlend"))
    {
        CAM_VEC(v, "mv_BlendStart") = Cam_Position(g.pst_Object);
        CAM_VEC(v, "mv_BlendStartSight") = CAM_VEC(v, "mv_Sight");
    }
    // A running blend is not started over, so calling this every frame does no harm to its
    // progress.
    if (CAM_INT(v, "mb_Blending"))
        return;
    CAM_INT(v, "mb_Blending") = 1;
    CAM_VEC(v, "mv_BlendStart") = Cam_Position(g.pst_Object);
    CAM_VEC(v, "mv_BlendStartSight") = CAM_VEC(v, "mv_Sight");
    CAM_FLOAT(v, "mf_BlendT") = start;
    // A start of 0 begins at rest. A start of 0.5 with a frame of 0.02 s begins half way with a
    // rate of 0.01.
    CAM_FLOAT(v, "mf_BlendRate") = FrameTime(g.pst_Object) * start;
}

// True only when no blend is left running and the camera already stands on mv_DesiredPos. The
// caller passes the variables and frame time, so no guard is opened here.
bool Cam_b_StepPlacementBlend(OBJ_tdst_GameObject* camera, char* v, float dt)
{
    const MATH_tdst_Vector goal = CAM_VEC(v, "mv_DesiredPos");
    float speed = DefaultBlendSpeed;
    // The zone's variables read in place: fnf_GetFollowAccel's answer
    // without its context switch.
    if (OBJ_tdst_GameObject* zone = Zone(v))
        speed = Cam_f_VarAt(zone, ZoneVarC("mf_FollowAccel").ul_Offset);
    MATH_tdst_Vector at{};
    if (StepBlend(camera, v, goal, speed, dt, &at))
        return false;
    // With no blend running, a camera off its goal is put there in one go, and the answer stays
    // false for this frame. The sight progress is set to 1 so that the aim is complete as well.
    if (Cam_Length(Cam_Sub(Cam_Position(camera), goal)) > PlacedMoved)
    {
        AI_OBJSetPos(camera, &goal);
        CAM_FLOAT(v, "mf_BlendSightT") = 1.0f;
        return false;
    }
    return true;
}

void fn_StepPlacementBlend(OBJ_tdst_GameObject* camera, int32_t* arrived)
{
    *arrived = 0;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *arrived = Cam_b_StepPlacementBlend(g.pst_Object, g.Vars(), FrameTime(g.pst_Object)) ? 1 : 0;
}

// Unlike fn_StepPlacementBlend it moves to the given target instead of mv_DesiredPos, and once the
// blend is over it snaps there in the same call. The unnamed float is ignored, and without a
// camera out is simply the target.
void fn_StepBlendTo(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, float, const MATH_tdst_Vector* target)
{
    *out = *target;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    float speed = 0.0f;
    fnf_GetFollowAccel(Zone(v), &speed);
    if (StepBlend(g.pst_Object, v, *target, speed, FrameTime(g.pst_Object), out))
        return;
    *out = *target;
    AI_OBJSetPos(g.pst_Object, out);
    CAM_FLOAT(v, "mf_BlendSightT") = 1.0f;
}

// Leaves both progress values at 1, so a later fn_BlendSight looks straight at its point. The rate
// is cleared as well.
void fn_EndPlacementBlend(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    CAM_INT(v, "mb_Blending") = 0;
    CAM_FLOAT(v, "mf_BlendRate") = 0.0f;
    CAM_FLOAT(v, "mf_BlendT") = 1.0f;
    CAM_FLOAT(v, "mf_BlendSightT") = 1.0f;
}

void fn_BlendSight(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* point)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    // Taken from the desired position, not the present one, so the sight heads for the direction
    // that will be right on arrival.
    const MATH_tdst_Vector toPoint = Cam_Unit(Cam_Sub(*point, CAM_VEC(v, "mv_DesiredPos")));
    // The mix is not brought back to unit length: half way between (1, 0, 0) and (0, 1, 0) is
    // (0.5, 0.5, 0). Opposite directions can cancel to zero, which ApplySight skips.
    const MATH_tdst_Vector sight = Cam_Lerp(CAM_VEC(v, "mv_BlendStartSight"), toPoint, CAM_FLOAT(v, "mf_BlendSightT"));
    CAM_VEC(v, "mv_Sight") = sight;
    ApplySight(g.pst_Object, sight);
}

void fn_GetFollowPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object)
{
    fn_GetTargetPoint(camera, out, object);
}

void fn_GetCompanionScreenPos(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if (!g || !companion)
        return;
    MATH_tdst_Vector head = Cam_Position(companion), screen{};
    head.z += HeadHeight;
    AI_VIEWWorldToScreen(0, &head, &screen);
    // The position is returned only near or beyond the side edges: 0.9 is reported, while 0.5
    // leaves out at zero. Zero therefore also covers a companion well inside the picture.
    if (screen.x == OffScreen || screen.x < CompanionBandLow || screen.x > CompanionBandHigh)
        *out = screen;
}

void fn_bLookAtTargetWhenClose(OBJ_tdst_GameObject* camera, int32_t* applied)
{
    *applied = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    MATH_tdst_Vector head = CAM_VEC(v, "mv_TargetPoint");
    head.z += HeadHeight;
    const MATH_tdst_Vector toHead = Cam_Sub(head, Cam_Position(g.pst_Object));
    const float d = Cam_Length(toHead);
    if (d > CloseRange)
        return;
    MATH_tdst_Vector sight = Cam_Unit(toHead);
    // Nearer than 1 the camera looks straight at the head. From 1 to 2 the weight is 2 - d, so 1.5
    // gives half and 2 leaves the sight as it was, without a jump at either end.
    if (d >= 1.0f)
    {
        MATH_tdst_Vector current{};
        AI_OBJGetSight(g.pst_Object, &current);
        sight = Cam_Lerp(current, sight, CloseRange - d);
    }
    ApplySight(g.pst_Object, sight);
    *applied = 1;
}

void fn_bKeepAboveTarget(OBJ_tdst_GameObject* camera, int32_t* applied)
{
    *applied = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t action = CAM_INT(v, "mi_HeroAction");
    // The height to keep above the target point depends on the hero's action number.
    const float lift = action >= 149 && action <= 177 ? 2.5f : action >= 120 && action <= 147 ? 2.0f : 1.5f;
    MATH_tdst_Vector above = CAM_VEC(v, "mv_TargetPoint");
    above.z += lift;
    MATH_tdst_Vector p = Cam_Position(g.pst_Object);
    // Only raises the working copy; if the distance test below fails, the camera is not moved at
    // all.
    p.z = std::max(p.z, above.z);
    const float e = Cam_Length(Cam_Sub(p, above));
    if (e > CloseRange)
        return;
    if (e <= 1.0f)
        p.z += 1.0f - e;
    else
        p.z += (above.z - p.z) * (CloseRange - e);
    AI_OBJSetPos(g.pst_Object, &p);
    *applied = 1;
}

void fn_RotateAboutFollowPoint(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    const float stick = Stick(GlobalVars(), "mv_MoveSticks", CAM_INT(v, "mi_PadIndex")).x;
    // At 0.02 s a frame the factor is 1, so mf_PadTurnSpeed is in degrees per fiftieth of a
    // second, whatever the real frame rate.
    const float step = FrameTime(self) * CAM_FLOAT(v, "mf_PadTurnSpeed") * FramesPerSecond;
    float& turn = CAM_FLOAT(v, "mf_PadTurn");
    if (stick > StickTurn)
        turn -= step;
    else if (stick < -StickTurn)
        turn += step;
    OBJ_tdst_GameObject* zone = Zone(v);
    const float low = Cam_f_VarAt(zone, ZoneVarC("mf_TurnLimitLow").ul_Offset);
    const float high = Cam_f_VarAt(zone, ZoneVarC("mf_TurnLimitHigh").ul_Offset);
    // The upper limit is applied last and wins if the zone's limits cross; std::clamp would not
    // allow crossed limits.
    turn = std::min(std::max(turn, low), high);

    MATH_tdst_Vector follow{};
    fn_GetFollowPoint(self, &follow, CAM_OBJ(v, "mo_CameraActor").Get());
    const MATH_tdst_Vector arm = Cam_Sub(Cam_Position(self), follow);
    MATH_tdst_Vector axis = Up, turned{};
    // The whole accumulated angle is applied to the camera's present position, not just this
    // frame's step. The camera must therefore stand at its unturned place when this is called, or
    // the turn adds up from frame to frame.
    AI_MATHVecRotateAxis(&arm, &axis, turn * 3.14159265f / 180.0f, &turned);
    const MATH_tdst_Vector placed{follow.x + turned.x, follow.y + turned.y, follow.z + turned.z};
    fn_PlaceCamera(self, &placed);
}

void fn_UpdateZoneFocal(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        Cam_UpdateZoneFocal(g.Vars(), FrameTime(g.pst_Object));
}

void Cam_UpdateZoneFocal(char* v, float dt)
{
    OBJ_tdst_GameObject* zone = Zone(v);
    float target = 0.0f, speed = 0.0f;
    AI_tdst_Function* combat = AI_pst_FunctionOfKey(Camera_C_Key_Camera_Combat);
    // The zone's focal and speed read in place (fnf_GetZoneFocal's and
    // fnf_GetFocalSpeed's answers, 0 without a zone).
    if (combat && AI_AITrackIs(2, combat))
        fnf_GetFightFocal(zone, &target);
    else
        target = Cam_f_VarAt(zone, ZoneVarC("mf_ZoneFocal").ul_Offset);
    speed = Cam_f_VarAt(zone, ZoneVarC("mf_FocalSpeed").ul_Offset);
    const float f = AI_VIEWGetFocal(0);
    if (target == f)
        return;
    float next = 0.0f;
    // Moves by at most dt * speed and never past the target: with a step of 0.4 and a target of
    // 50, 60 becomes 59.6 and 50.3 becomes 50. Stopping exactly on the target is what lets the
    // equality test above end the work.
    if (target < f)
        next = std::min(std::max(f - dt * speed, target), FocalCeiling);
    else
        next = std::max(std::min(f + dt * speed, target), 0.0f);
    AI_VIEWSetFocal(0, next);
}

void fn_AimZoneLookPoint(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    OBJ_tdst_GameObject* zone = Zone(v);
    MATH_tdst_Vector offset{}, look{};
    fn_GetZoneTargetOffset(self, &offset, &CAM_VEC(v, "mv_TargetOffset"));
    fnv_GetLookOffsetAtDistance(zone, &look);
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get());
    // The look offset is given in the target's own axes when the zone says so, and has to be
    // turned into world axes before it is added to the anchor.
    if (actor && Cam_i_VarAt(zone, ZoneVarC("mb_OffsetInTargetAxes").ul_Offset))
    {
        MATH_tdst_Vector world{};
        AI_MATHVecLocalToWorld(actor, &look, &world);
        look = world;
    }
    MATH_tdst_Vector aim = CAM_VEC(v, "mv_AimAnchor");
    // The zone's target offset is taken out of the anchor again before the look offset goes in.
    aim = {aim.x - offset.x + look.x, aim.y - offset.y + look.y, aim.z - offset.z + look.z};

    float& lift = CAM_FLOAT(v, "mf_AimLift");
    const char* hero = HeroVars();
    const int32_t heroClass = hero ? *SCR_pVar<int32_t>(const_cast<char*>(hero), HeroVarC("mi_BehaviourClass")) : 0;
    // The lift is carried from frame to frame only for hero classes 4 and 5; any other class,
    // missing hero variables or a snapped placement drops it at once.
    if (CAM_INT(v, "mb_SnapPlacement") || (heroClass != 4 && heroClass != 5))
        lift = 0.0f;
    else
    {
        MATH_tdst_Vector head = CAM_VEC(v, "mv_TargetPoint"), screen{};
        head.z += HeadHeight;
        AI_VIEWWorldToScreen(0, &head, &screen);
        // The further the head is from screen height 0, the faster the lift changes: 0.1 off at
        // 0.02 s a frame adds or removes 0.1.
        const float step = std::fabs(screen.y) * FrameTime(self) * FramesPerSecond;
        if (screen.y < 0.0f)
            lift += step;
        else
            lift = lift > 0.0f ? lift - step : 0.0f;
    }
    float value = 0.0f;
    fnf_GetValueAtDistance(zone, &value, -1.0f, 0);
    aim.z += lift + value;
    // fn_BlendSight measures from mv_DesiredPos, so that position has to be current before this
    // procedure runs.
    fn_BlendSight(self, &aim);
}

void fn_ResetCollisionSize(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        SetCollisionSize(g.pst_Object, g.Vars(), CAM_FLOAT(g.Vars(), "mf_CollisionSizeMin"));
}

void fn_UpdateCollisionSize(OBJ_tdst_GameObject* camera, float* out, float distance)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    const float nearD = CAM_FLOAT(v, "mf_CollisionNear"), farD = CAM_FLOAT(v, "mf_CollisionFar");
    const float low = CAM_FLOAT(v, "mf_CollisionSizeMin"), high = CAM_FLOAT(v, "mf_CollisionSizeMax");
    // Both comparisons are strict, so a distance exactly at either end goes through the
    // interpolation.
    if (distance < nearD)
        fn_ResetCollisionSize(g.pst_Object);
    else if (distance > farD)
        SetCollisionSize(g.pst_Object, v, high);
    else
    {
        // Near and far equal in the data: the whole range is one point.
        const float t = farD > nearD ? (distance - nearD) / (farD - nearD) : 1.0f;
        // With near 2, far 6 and sizes 0.2 to 1, a distance of 4 gives t = 0.5 and size 0.6.
        SetCollisionSize(g.pst_Object, v, low + (high - low) * t);
    }
    *out = CAM_FLOAT(v, "mf_CollisionSize");
}

void fn_bPlayerInputActive(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    // Only fresh presses count, so a button held down does not report input; action 7 is left out.
    // A stick, in contrast, counts for as long as it is off centre.
    for (int32_t action = 0; action <= 15; action++)
        if (action != 7 && AI_INOIsJustPressed(0, action))
        {
            *out = 1;
            return;
        }
    const char* global = GlobalVars();
    const int32_t pad = CAM_INT(g.Vars(), "mi_PadIndex");
    for (std::string_view name : {"mv_MoveSticks", "mv_CameraSticks"})
    {
        // Without the Global object the stick reads as centred, so only the buttons decide.
        const MATH_tdst_Vector s = Stick(global, name, pad);
        if (!Camera_b_StickCentred(s.x) || !Camera_b_StickCentred(s.y))
            *out = 1;
    }
}

void fn_bViewInputPressed(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    for (int32_t action : {0, 2, 4, 5})
        if (AI_INOIsJustPressed(0, action))
            *out = 1;
    const char* hero = HeroVars();
    int32_t viewMode = 0;
    // Without hero variables the mode stays 0, and actions 1 and 3 below are then not counted.
    if (hero)
        std::memcpy(&viewMode, hero + HeroViewModeOffset, sizeof viewMode);
    if (viewMode == 1 && (AI_INOIsJustPressed(0, 1) || AI_INOIsJustPressed(0, 3)))
        *out = 1;
}

void fn_bHeroSpecialAction(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    const char* hero = HeroVars();
    if (!g || !hero)
        return;
    const int32_t state = *SCR_pVar<int32_t>(const_cast<char*>(hero), HeroVarC("mi_State"));
    const int32_t action = CAM_INT(g.Vars(), "mi_HeroAction");
    *out = state == HeroStateSpecial && ((action >= 253 && action <= 255) || (action >= 261 && action <= 267));
}

int32_t Cam_i_Contacts(OBJ_tdst_GameObject* camera)
{
    // The four questions in one pass: the camera most often touches nothing.
    static constexpr int32_t Selectors[] = {1024, 128, 64, 0x100000};
    // Bit i of the answer belongs to entry i of Selectors, so reordering the array would change
    // the meaning of every test below.
    const uint32_t matched = AI_COLMatchedSelectors(camera, Selectors, 4);
    int32_t contacts = 0;
    // 1 and 2 exclude each other, and 1 also needs a reported object; without one, the second
    // selector can still give 2. The 4 and 8 are added on top, so the first and third selectors
    // together give 5.
    if ((matched & 1) && AI_COLGetReportObject(camera, 1024))
        contacts = 1;
    else if (matched & 2)
        contacts = 2;
    if (matched & 4)
        contacts |= 4;
    if (matched & 8)
        contacts |= 8;
    return contacts;
}

void fni_GetCameraContacts(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = Cam_i_Contacts(g.pst_Object);
}
