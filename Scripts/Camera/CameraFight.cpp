// The fight camera: while the hero fights, the camera orbits the followed
// point on the fight trajectory. The camera stick's forward axis moves it
// along the trajectory, its side axis turns it about the point; seven
// seconds after the last stick input the orbit settles by itself, and a view
// line blocked for 0.75 s cuts to another orbit place.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AItime.h"
#include "AIfunctions_view.h"
#include "CameraFight.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float OrbitReach = 8.0f;
constexpr float TopMargin = 0.2f;
constexpr float StickTravel = 5.0f;
constexpr float StickMemory = 7.0f;
constexpr float BlockedCut = 0.75f;
constexpr float PullStep = 0.15f;
constexpr int32_t OrbitCandidates = 8;
constexpr int32_t ViewLineSlot = 12;
constexpr int32_t ShotBlockedView = 6;
constexpr int32_t ZoneTypeFixed = 2;
constexpr int32_t ClassLeavesFight[] = {20, 21};
constexpr int32_t OptionInvertX = 16; // game-state byte offset of the side-axis inversion
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

struct Fight
{
    OBJ_tdst_GameObject* self;
    char* v;
    OBJ_tdst_GameObject* zone;
    char* hero;
    MATH_tdst_Vector p; // the followed point
    MATH_tdst_Vector actorPoint; // the camera actor's point, p without the offset
    MATH_tdst_Vector stick, move;
    float dt;

    int32_t HeroInt(const SCR_tdst_Var& var) const { return hero ? *SCR_pVar<int32_t>(hero, var) : 0; }
    float& TrajPos() const { return CAM_FLOAT(v, "mf_TrajPos"); }
    float& OrbitDistance() const { return CAM_FLOAT(v, "mf_OrbitDistance"); }
    float Low() const { return CAM_FLOAT(v, "mf_CurrentTrajMin"); }
    float Top() const { return CAM_FLOAT(v, "mf_CurrentTrajMax") - TopMargin; }
};

bool Counts(float value)
{
    return !Camera_b_StickCentred(value);
}

MATH_tdst_Vector FollowPoint(Fight& f)
{
    f.actorPoint = Cam_st_TargetPoint(f.v, CAM_OBJ(f.v, "mo_CameraActor").Get());
    return Cam_Add(f.actorPoint, CAM_VEC(f.v, "mv_Combat_Offset"));
}

// The orbit's target point when the target is the camera actor, found with
// the followed point: neither moves while the frame runs, unless the
// target is the camera itself.
const MATH_tdst_Vector* KnownTargetPoint(const Fight& f)
{
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(f.v, "mo_CameraActor").Get());
    return actor && actor != f.self && actor == AI_ActorCodeToObject(CAM_OBJ(f.v, "mg_Target").Get()) ? &f.actorPoint
                                                                                                      : nullptr;
}

// The orbit place at the distance from the followed point, along the
// horizontal direction from it to the old place, at the height.
MATH_tdst_Vector AtDistance(const MATH_tdst_Vector& p, const MATH_tdst_Vector& from, float distance, float height)
{
    const MATH_tdst_Vector flat = Cam_Scaled({from.x - p.x, from.y - p.y, 0.0f}, distance);
    return {p.x + flat.x, p.y + flat.y, height};
}

// Step 12: the placement blend moves the camera, and the sight turns to the
// aim point lifted by the trajectory's value.
void Aim(Fight& f, const MATH_tdst_Vector& anchor, float dt)
{
    Cam_b_StepPlacementBlend(f.self, f.v, dt);
    const MATH_tdst_Vector here = Cam_Position(f.self);
    CAM_VEC(f.v, "mv_FollowPos") = here;
    // The camera's own place given as the point: the value the zero point
    // stands for, without asking for the place again.
    const float lift = Cam_f_TrajectoryValue(f.self, f.v, here);
    const MATH_tdst_Vector offset = CAM_VEC(f.v, "mv_Combat_Offset");
    const MATH_tdst_Vector raw = Cam_Sub(Cam_Sub(anchor, here), offset);
    const MATH_tdst_Vector look = Cam_Unit({raw.x, raw.y, raw.z + lift});
    CAM_VEC(f.v, "mv_LookDir") = look;
    MATH_tdst_Vector& sight = CAM_VEC(f.v, "mv_Sight");
    MATH_tdst_Vector blended{};
    AI_MATHVecLerp(&sight, &look, std::min(3.0f * CAM_FLOAT(f.v, "mf_BlendSightT"), 1.0f), &blended);
    sight = blended;
    if (sight.x != 0.0f || sight.y != 0.0f || sight.z != 0.0f)
        AI_OBJSetSightAndUp(f.self, &sight, &Up);
}

void Snap(Fight& f)
{
    fn_EndPlacementBlend(f.self);
    f.p = FollowPoint(f);
    f.TrajPos() = (CAM_FLOAT(f.v, "mf_CurrentTrajMax") + f.Low()) / 2.0f;
    for (int32_t i = 0; i < OrbitCandidates; i++)
    {
        int32_t ok = 0;
        fnb_TestOrbitCandidate(f.self, &ok, i, 1, 1);
        if (ok)
            break;
    }
    MATH_tdst_Vector c = CAM_VEC(f.v, "mv_OrbitPos");
    c.z += Cam_f_FightZShift(f.v);
    const MATH_tdst_Vector ray = Cam_Sub(c, f.p);
    if (Cam_b_TestRay(f.self, f.v, -1, f.p, ray, 97))
    {
        MATH_tdst_Vector point{};
        AI_COLGetRayHitPoint(f.self, &point);
        c = Cam_Sub(point, Cam_Scaled(ray, CAM_FLOAT(f.v, "mf_CollisionSize")));
    }
    fn_PlaceCamera(f.self, &c);
    f.OrbitDistance() = std::sqrt((c.x - f.p.x) * (c.x - f.p.x) + (c.y - f.p.y) * (c.y - f.p.y));
    CAM_VEC(f.v, "mv_AimAnchor") = {};
    float dt = 0.0f;
    fn_fGetCameraFrameTime(f.self, &dt);
    Aim(f, f.p, dt);
    CAM_INT(f.v, "mb_CombatSettingsChanged") = 0;
    CAM_INT(f.v, "mb_SnapPlacement") = 0;
}

bool Stays(const Fight& f)
{
    const int32_t heroClass = f.HeroInt(CamHeroVar("mi_BehaviourClass"));
    if (std::find(std::begin(ClassLeavesFight), std::end(ClassLeavesFight), heroClass) != std::end(ClassLeavesFight))
        return false;
    if (CAM_INT(f.v, "mb_FramingHold"))
        return true;
    const bool targets = CAM_INT(f.v, "mi_TargetCount") != 0;
    const bool endOnEntry =
        CAM_INT(f.v, "mb_RestartBlend") && Cam_i_VarAt(f.zone, CamZoneVar("mb_EndFightOnEntry").ul_Offset);
    return f.hero && *reinterpret_cast<int32_t*>(f.hero + 108) && targets && !endOnEntry &&
           Cam_i_VarAt(f.zone, CamZoneVar("mi_ZoneType").ul_Offset) != ZoneTypeFixed;
}

void Leave(Fight& f)
{
    CAM_INT(f.v, "mb_StickOrbiting") = 0;
    CAM_INT(f.v, "mi_Behaviour") = 0;
    fn_SetTimeFactor(f.self, 1.0f, 0);
    CAM_INT(f.v, "mb_HoldReleased") = 0;
    CAM_INT(f.v, "mb_CombatSettingsChanged") = 0;
    if (Cam_i_VarAt(f.zone, CamZoneVar("mi_ZoneType").ul_Offset) == ZoneTypeFixed)
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_ZoneCut));
    else
        fn_ApplyBehaviourRequest(f.self, 2);
}

// The view line from above the followed point to the camera: blocked long
// enough with the camera stick idle, the camera cuts to another orbit place.
void WatchViewLine(Fight& f)
{
    const MATH_tdst_Vector from{f.p.x, f.p.y, f.p.z + 1.0f};
    const MATH_tdst_Vector ray = Cam_Sub(Cam_Position(f.self), from);
    const bool hit = Cam_b_TestRay(f.self, f.v, ViewLineSlot, from, ray, 41);
    float& since = CAM_FLOAT(f.v, "mf_BlockedSince");
    if (!hit)
    {
        since = 0.0f;
        return;
    }
    const float now = AI_TIMEGetTime();
    if (since == 0.0f)
        since = now;
    if (now - since < BlockedCut || Counts(f.stick.x) || Counts(f.stick.y))
        return;
    CAM_FLOAT(f.v, "mf_CutFocal") = AI_VIEWGetFocal(0);
    fn_ChooseOrbitPosition(f.self, 0);
    CAM_INT(f.v, "mi_ShotMode") = ShotBlockedView;
    CAM_INT(f.v, "mb_ShotRequest") = 1;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
}

void SetUp(Fight& f)
{
    if (!CAM_INT(f.v, "mb_CombatSettingsSet"))
    {
        f.TrajPos() = (CAM_FLOAT(f.v, "mf_CurrentTrajMax") + f.Low()) / 2.0f;
        fn_StartPlacementBlend(f.self, 0.0f);
    }
    else
        f.TrajPos() = std::clamp(f.TrajPos(), f.Low(), std::max(f.Low(), f.Top()));
    CAM_VEC(f.v, "mv_AimAnchor") = f.p;
    f.OrbitDistance() = OrbitReach + f.TrajPos();
    MATH_tdst_Vector& orbit = CAM_VEC(f.v, "mv_OrbitPos");
    orbit = AtDistance(f.p, Cam_Position(f.self), f.OrbitDistance(), f.p.z);
    MATH_tdst_Vector& desired = CAM_VEC(f.v, "mv_DesiredPos");
    desired = {orbit.x, orbit.y, orbit.z + Cam_f_FightZShift(f.v)};
    CAM_VEC(f.v, "mv_LookDir") = CAM_VEC(f.v, "mv_Sight");
    if (CAM_INT(f.v, "mb_SnapPlacement"))
    {
        fn_EndPlacementBlend(f.self);
        fn_PlaceCamera(f.self, &desired);
    }
    CAM_INT(f.v, "mb_CombatSettingsChanged") = 0;
}

// With the move stick held the orbit takes the camera's present distance;
// otherwise, with nothing touching the camera and room behind it, it backs
// out a little.
void PullOut(Fight& f)
{
    if (Counts(f.move.x) || Counts(f.move.y))
    {
        f.OrbitDistance() = Cam_Length(Cam_Sub(f.p, Cam_Position(f.self)));
        f.TrajPos() = f.OrbitDistance() - OrbitReach;
        return;
    }
    if (AI_COLHasReport(f.self, 0x80))
        return;
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(f.self, &sight);
    const MATH_tdst_Vector back =
        Cam_Scaled({-sight.x, -sight.y, 0.0f}, (f.Low() - f.TrajPos()) + CAM_FLOAT(f.v, "mf_CollisionSize"));
    const MATH_tdst_Vector here = Cam_Position(f.self);
    if (!Cam_b_TestRay(f.self, f.v, -1, here, back, 64))
    {
        f.OrbitDistance() += PullStep;
        f.TrajPos() = f.OrbitDistance() - OrbitReach;
    }
}

void Reorbit(Fight& f)
{
    MATH_tdst_Vector& orbit = CAM_VEC(f.v, "mv_OrbitPos");
    orbit = AtDistance(f.p, orbit, f.OrbitDistance(), CAM_VEC(f.v, "mv_AimAnchor").z);
}

// Steps 10 and 11: the distance along the trajectory and the turn about the
// followed point. Answers false when the orbit was left to settle by itself.
bool Steer(Fight& f)
{
    const bool driven = Counts(f.stick.x) || Counts(f.stick.y) || CAM_INT(f.v, "mb_StickOrbiting");
    if (!driven)
    {
        if (f.TrajPos() < f.Low())
        {
            CAM_INT(f.v, "mb_StickOrbiting") = 0;
            PullOut(f);
            Reorbit(f);
        }
        Cam_AdjustOrbit(f.self, f.v, KnownTargetPoint(f));
        return false;
    }
    f.OrbitDistance() = OrbitReach + f.TrajPos();
    if (Counts(f.stick.y))
    {
        const float step = StickTravel * Camera_f_StickResponse(f.stick.y) * f.dt;
        if (f.TrajPos() > f.Low() && f.TrajPos() < f.Top())
            f.OrbitDistance() += step;
        f.TrajPos() += step;
    }
    const float low = f.Low(), top = std::max(f.Low(), f.Top());
    if (f.TrajPos() <= low || f.TrajPos() >= top)
    {
        f.TrajPos() = std::clamp(f.TrajPos(), low, top);
        f.OrbitDistance() = OrbitReach + f.TrajPos();
    }
    if (f.TrajPos() < f.Low())
        PullOut(f);
    Reorbit(f);

    if (Counts(f.stick.x))
    {
        float x = f.stick.x;
        char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState()));
        if (state && *reinterpret_cast<int32_t*>(state + OptionInvertX))
            x = -x;
        float& yaw = CAM_FLOAT(f.v, "mf_OrbitYaw");
        yaw = 2.0f * f.dt * CAM_FLOAT(f.v, "mf_PadTurnSpeed") * Camera_f_StickResponse(x);
        MATH_tdst_Vector& orbit = CAM_VEC(f.v, "mv_OrbitPos");
        orbit = Cam_Add(f.p, Cam_TurnedAboutUp(Cam_Sub(orbit, f.p), -yaw));
    }
    const MATH_tdst_Vector orbit = CAM_VEC(f.v, "mv_OrbitPos");
    CAM_VEC(f.v, "mv_DesiredPos") = {orbit.x, orbit.y, orbit.z + Cam_f_FightZShift(f.v)};
    return true;
}
} // namespace

void fnb_TestOrbitCandidate(OBJ_tdst_GameObject* camera, int32_t* out, int32_t index, int32_t mode, int32_t flag)
{
    fn_bPlaceAtCompassPoint(camera, out, index, mode, flag);
}

void fn_ChooseOrbitPosition(OBJ_tdst_GameObject* camera, int32_t placeNow)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    for (int32_t i = 0; i < OrbitCandidates; i++)
    {
        int32_t ok = 0;
        fnb_TestOrbitCandidate(g.pst_Object, &ok, i, 1, 1);
        if (!ok)
            continue;
        const MATH_tdst_Vector orbit = CAM_VEC(v, "mv_OrbitPos");
        float shift = 0.0f;
        fnf_ComputeZShift(g.pst_Object, &shift, orbit.z, 1);
        MATH_tdst_Vector& desired = CAM_VEC(v, "mv_DesiredPos");
        desired = {orbit.x, orbit.y, orbit.z + shift};
        if (placeNow)
            fn_PlaceCamera(g.pst_Object, &desired);
        return;
    }
}

int32_t Camera_Combat()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // The frame's procedures ask the hero, the Global object and the
    // managers by key again and again: found once for the frame.
    const SCR_tdst_KeyScope keys;
    Fight f{self,
            v,
            AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get()),
            SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object))),
            {},
            {},
            {},
            {},
            0.0f};
    const int32_t pad = CAM_INT(v, "mi_PadIndex");
    Cam_PadSticks(pad, &f.stick, &f.move);
    f.dt = Cam_f_OwnFrameTime();

    CAM_INT(v, "mb_AimAtFraming") = 1;
    if (CAM_INT(v, "mb_SnapPlacement"))
    {
        Snap(f);
        return AI_C_Code_CompiledEnd;
    }
    if (!Stays(f))
    {
        Leave(f);
        return AI_C_Code_CompiledEnd;
    }
    Cam_UpdateZoneChoice(v);
    Cam_ProbeWalls(self, v);
    // Nothing so far changed the time factor: the insert takes the frame's
    // time. It may slow the time down, so the steps after it ask again.
    int32_t hold = 0;
    Cam_UpdateInsert(self, v, f.dt, &hold);
    if (hold)
        return AI_C_Code_CompiledEnd;
    const float dt = Cam_f_OwnFrameTime();
    if (CAM_INT(v, "mb_FramingHold") && !CAM_INT(v, "mb_HoldReleased"))
    {
        fn_PlaceCamera(self, &CAM_VEC(v, "mv_FramingHoldPos"));
        const MATH_tdst_Vector sight = CAM_VEC(v, "mv_HoldSight");
        AI_OBJSetSightAndUp(self, &sight, &Up);
        CAM_VEC(v, "mv_Sight") = sight;
        return AI_C_Code_CompiledEnd;
    }
    Cam_UpdateZoneFocal(v, dt);
    f.p = FollowPoint(f);
    MATH_tdst_Vector& anchor = CAM_VEC(v, "mv_AimAnchor");
    anchor = {f.p.x, f.p.y, Camera_b_HeroHoldsSettings(f.HeroInt(CamHeroVar("mi_State"))) ? anchor.z : f.p.z};

    if (!CAM_INT(v, "mb_CombatSettingsChanged") || CAM_INT(v, "mb_StickOrbiting"))
        WatchViewLine(f);
    else
        SetUp(f);

    if (Counts(f.stick.x) || Counts(f.stick.y))
    {
        CAM_INT(v, "mb_StickOrbiting") = 1;
        CAM_FLOAT(v, "mf_StickUsedAt") = AI_TIMEGetTime();
    }
    else if (AI_TIMEGetTime() - CAM_FLOAT(v, "mf_StickUsedAt") >= StickMemory)
        CAM_INT(v, "mb_StickOrbiting") = 0;

    Steer(f);
    Aim(f, anchor, dt);
    return AI_C_Code_CompiledEnd;
}
