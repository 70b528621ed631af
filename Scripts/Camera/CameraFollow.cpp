// The follow state of track 2 in free-camera zones: the camera stays
// behind or beside the hero at 8 + mf_Distance, turns and pulls in with the
// camera stick, follows his height, keeps clear of walls and of hiding him,
// recentres when the pad rests, and leaves hard cases to the cut state.
// Each frame it works out a goal and hands it to the position blend.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AIfunctions_wor.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CamManagerVars.h"
#include "CameraBlend.h"
#include "CameraCutPrivate.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneVars.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// mf_Distance is an offset from this, so it can be negative: at -3 the camera stands 5 from the
// target.
constexpr float Base = 8.0f;
// Clamping stops this far short of the zone's greatest distance: with a zone maximum of 3 the
// limit is 2.8.
constexpr float TopGap = 0.2f;
constexpr float StickDistanceSpeed = 5.0f;
constexpr float WallProbeStart = 0.1f;
constexpr float PullInTurn = 0.3f;
constexpr float PullInHold = 0.75f;
constexpr float PullInRearm = -1.5f;
constexpr float PullInStickX = 0.4f;
constexpr float StickMoved = 0.1f;
constexpr float BackProbe = 0.5f;
constexpr float CreepOut = 0.15f;
constexpr float HeightWrap = 2.0f;
constexpr float HeightJump = 3.75f;
constexpr float ScreenLow = 0.9f;
constexpr float ScreenHigh = 0.1f;
constexpr float HiddenShadowDelay = 0.15f;
constexpr float HiddenDelay = 0.75f;
constexpr float PullInStep = 0.1f;
constexpr float RayLift = 0.5f;
// A hanging hero's point is at his feet, 1.4 m under the edge his hands hold.
constexpr float HangGrip = 1.4f;
constexpr float CompanionBandLow = 0.15f;
constexpr float CompanionBandHigh = 0.85f;
constexpr float CompanionOffScreen = 2147399936.0f;
constexpr float CompanionHead = 1.8f;
constexpr float CompanionNear = 0.8f;
constexpr float CompanionBackOff = 0.5f;
constexpr float WallTurnSeconds = 0.05f;
constexpr float QuarterTurn = 1.570796f;
constexpr float SideProbe = 100.0f;
constexpr float SideDifference = 0.1f;
constexpr float IdleTurnStick = 0.4f;
constexpr float IdleLimitMargin = 1.0f;
constexpr float TargetZMoved = 0.1f;
constexpr float Arrived = 0.01f;
constexpr float CarryTolerance = 0.0001f;
constexpr float FocalChangeMin = 0.01f;
constexpr int32_t CompassPoints = 8;
constexpr int32_t ZoneSource = 0;
constexpr int32_t Uncached = -1;

// Ray slots and flag words of the follow state's tests.
enum : int32_t
{
    Slot_BackProbe = 5,
    Slot_FirstWall = 14,
    Slot_Down = 15,
    Slot_Hidden = 16,
    Slot_Orbit = 17,
    Slot_Side = 18,
    Slot_HeroBack = 19,
};
enum : int32_t
{
    Rays_FirstWall = 0x42,
    Rays_Down = 0x6f,
    Rays_OwnZones = 0x40,
    Rays_Turn = 0x63,
    Rays_HiddenShadow = 0x61,
    Rays_Hidden = 0x23,
};
// Collision report filters of the camera object.
enum : int32_t
{
    Report_Wall = 0x80,
    Report_Floor = 0x40,
    Report_Other = 0x100000,
};
constexpr int32_t WallTurnMaterials = 0x20e;
constexpr int32_t SoftCob = 0x02;
constexpr int32_t CameraBlockMaterial = 0x400;

// Hero classes, states and actions the state reacts to.
enum : int32_t
{
    Class_Hang = 4,
    Class_Climb = 5,
    Class_Shadow = 7,
    Class_Fly = 9,
    State_Hold = 1042,
    Action_Idle = 1,
    Action_HoldEnds = 21,
};
// Byte offsets into the hero's variables, not looked up by name as HeroAt does; they have to
// follow any change in that layout.
constexpr uint32_t HeroWallFlagOffset = 72;
constexpr uint32_t HeroBackFlagOffset = 1364;

// Cut reasons the state asks for.
enum : int32_t
{
    Reason_Hidden = 7,
    Reason_PullIn = 8,
    Reason_HiddenShadow = 16,
};

const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

bool Centred(float value)
{
    return Camera_b_StickCentred(value);
}

bool Centred(const MATH_tdst_Vector& stick)
{
    return Centred(stick.x) && Centred(stick.y);
}

MATH_tdst_Vector Flat(const MATH_tdst_Vector& v)
{
    return {v.x, v.y, 0.0f};
}

float FlatLength(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Zone variables by offset, the names looked up at compile time: the state
// runs every frame.
consteval uint32_t ZoneAt(std::string_view name)
{
    return CameraZone_Var(name).ul_Offset;
}

float ZoneF(OBJ_tdst_GameObject* zone, uint32_t at)
{
    return Cam_f_VarAt(zone, at);
}

int32_t ZoneI(OBJ_tdst_GameObject* zone, uint32_t at)
{
    return Cam_i_VarAt(zone, at);
}

MATH_tdst_Vector ZoneV(OBJ_tdst_GameObject* zone, uint32_t at)
{
    return {Cam_f_VarAt(zone, at), Cam_f_VarAt(zone, at + 4), Cam_f_VarAt(zone, at + 8)};
}

consteval uint32_t HeroAt(std::string_view name)
{
    return Hero_Var(name).ul_Offset;
}

// What one frame works with.
struct Frame
{
    OBJ_tdst_GameObject* self;
    char* v;
    OBJ_tdst_GameObject* zone;
    OBJ_tdst_GameObject* hero;
    MATH_tdst_Vector t;     // the target point
    // Later steps also write this to ask for a turn of their own. Yaw reads x last, so the latest
    // writer decides, and the player's own push is lost for that frame.
    MATH_tdst_Vector stick; // S, the camera stick
    MATH_tdst_Vector move;  // M, the move stick
    bool fixedDirection, fixedPlacement, compass;
    float dmin, dmax, dtop, dt;
    int32_t heroClass, heroState, action;
    // Requests gathered over the frame for GoalAndBlend: place starts a new position blend, cut
    // makes its start value 0 in place of the zone's, and used lets a change of target height ask
    // for one too. clamped tells Recompute to keep the distance it finds.
    bool place = false, cut = false, used = false, clamped = false;

    // Returns a reference into the object's variables, as the next two do, so a write here lasts
    // into the next frame, unlike the plain fields of Frame.
    float& Distance() { return CAM_FLOAT(v, "mf_Distance"); }
    float& Horizontal() { return CAM_FLOAT(v, "mf_HorizontalDistance"); }
    MATH_tdst_Vector& Wanted() { return CAM_VEC(v, "mv_WantedPos"); }
    MATH_tdst_Vector Position() const { return Cam_Position(self); }
    bool Report(int32_t filter) const { return AI_COLHasReport(self, filter) != 0; }
    bool ClimbOrHang() const { return heroClass == Class_Hang || heroClass == Class_Climb; }
    int32_t HeroInt(uint32_t offset) const { return Cam_i_VarAt(hero, offset); }
    bool Ray(int32_t slot, const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray, int32_t flags)
    {
        int32_t hit = 0;
        fn_bTestCameraRay(self, &hit, slot, &from, &ray, -1, 0, 0, flags);
        return hit != 0;
    }
    // A zone range narrower than TopGap puts dtop below dmin, and std::clamp is undefined with
    // crossed bounds. With dmin 2 and dmax 2.1, dtop is 1.9, so the upper bound becomes 2 and the
    // result is 2.
    float Clamped(float d) const { return std::clamp(d, dmin, std::max(dmin, dtop)); }
    // The horizontal part of mv_WantedPos - T at the horizontal distance.
    void Rescale()
    {
        MATH_tdst_Vector& w = Wanted();
        const MATH_tdst_Vector flat = Cam_Scaled(Flat(Cam_Sub(w, t)), Horizontal());
        w.x = t.x + flat.x;
        w.y = t.y + flat.y;
    }
    // The camera keeps its bearing from T at 8 + mf_Distance, at T's height.
    void KeepBearing()
    {
        // The bearing comes from where the camera really is, not from the old wanted position.
        // Clearing mb_Recompute makes this a single placement, where AlongZone leaves the flag as
        // it was.
        MATH_tdst_Vector& w = Wanted();
        Horizontal() = Base + Distance();
        const MATH_tdst_Vector flat = Cam_Scaled(Flat(Cam_Sub(Position(), t)), Horizontal());
        w = {t.x + flat.x, t.y + flat.y, t.z};
        CAM_INT(v, "mb_Recompute") = 0;
    }
    void AlongZone()
    {
        // The horizontal distance is measured from the result, since the zone's direction may also
        // rise or fall and then covers less than Base + mf_Distance on the ground.
        Wanted() = Cam_Add(t, Cam_ZoneDirection(zone, Base + Distance()));
        Horizontal() = FlatLength(Cam_Sub(Wanted(), t));
    }
    // Yaw passes stick.x through this once more. A step that needs a certain turning side
    // therefore writes Flip(1) or Flip(-1): the two changes of sign cancel, and the side stays the
    // same whatever the player's setting.
    float Flip(float x) const
    {
        constexpr uint32_t invertAt = SCR_Var(GameState_Vars, "mi_InvertHorizontal").ul_Offset;
        return Cam_i_VarAt(Cam_pst_GameState(), invertAt) != 0 ? -x : x;
    }
    // Setting the track does not leave the current function: the callers return normally and the
    // rest of the frame still runs. The occlusion timer is zeroed so that the next hidden spell is
    // timed from its own start.
    void StartCut(int32_t reason)
    {
        const int32_t heroAction = CAM_INT(v, "mi_HeroAction");
        // These actions and states override the caller's choice: asked for reason 7 during action
        // 150, the cut state is given 16.
        if ((heroAction >= 149 && heroAction <= 177) || (heroState >= 1093 && heroState <= 1095))
            reason = Reason_HiddenShadow;
        CAM_INT(v, "mi_CutReason") = reason;
        CAM_INT(v, "mb_CutStart") = 1;
        CAM_INT(v, "mb_Recompute") = 0;
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
        CAM_FLOAT(v, "mf_OcclusionTime") = 0.0f;
    }
};

constexpr const SCR_tdst_Var& CameraSticks = SCR_Var(Global_Vars, "mv_CameraSticks");
constexpr const SCR_tdst_Var& MoveSticks = SCR_Var(Global_Vars, "mv_MoveSticks");

// Hands back a copy, so the steps may alter their stick without touching the shared input. When
// the global variables or the pad's entry can't be reached, the result is a stick at rest.
MATH_tdst_Vector Stick(char* global, int32_t pad, const SCR_tdst_Var& sticks)
{
    const MATH_tdst_Vector* s = global ? SCR_pVarAt<MATH_tdst_Vector>(global, sticks, pad) : nullptr;
    return s ? *s : MATH_tdst_Vector{};
}

MATH_tdst_Vector LocalAxis(OBJ_tdst_GameObject* object, MATH_tdst_Vector local)
{
    MATH_tdst_Vector world{};
    AI_MATHVecLocalToWorld(object, &local, &world);
    return world;
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector s{};
    AI_OBJGetSight(object, &s);
    return s;
}

float ScreenY(const MATH_tdst_Vector& point)
{
    MATH_tdst_Vector screen{};
    AI_VIEWWorldToScreen(0, &point, &screen);
    return screen.y;
}

void PlaceAtFirstCompassPoint(Frame& f)
{
    // The lowest accepted index wins, so the order of the points is their priority. The final
    // argument is 1 here and 0 in PadIdleRecentre, which needs just the answer for each point.
    for (int32_t i = 0; i < CompassPoints; i++)
    {
        int32_t ok = 0;
        fn_bPlaceAtCompassPoint(f.self, &ok, i, ZoneSource, 1);
        if (ok)
            return;
    }
}

// The first frame in a zone: the camera stands at once where the zone puts
// it, short of the first wall between it and the target.
void EnterZone(Frame& f)
{
    // The camera is set directly below, so a blend still running from the previous zone must not
    // carry on from its old values.
    fn_ResetBlend(f.self);
    if (!f.fixedDirection)
    {
        // Halfway through the zone's range: limits of -4 and 2 give -1, which is 7 from the
        // target.
        f.Distance() = (f.dmin + f.dmax) / 2.0f;
        PlaceAtFirstCompassPoint(f);
    }
    else
    {
        f.Distance() = f.Clamped(ZoneF(f.zone, ZoneAt("mf_ZoneDistance")));
        if (f.compass)
            PlaceAtFirstCompassPoint(f);
        else
            f.Wanted() = Cam_Add(f.t, Cam_ZoneDirection(f.zone, Base + f.Distance()));
    }
    // The height shift goes on a copy. mv_WantedPos has to stay unshifted, because GoalAndBlend
    // adds the shift again on each frame and it would otherwise pile up.
    MATH_tdst_Vector position = f.Wanted();
    float shift = 0.0f;
    fnf_ComputeZShift(f.self, &shift, position.z, 0);
    position.z += shift;
    const MATH_tdst_Vector d = Cam_Sub(position, f.t);
    // Starting slightly away from the target keeps the ray from beginning exactly at his point.
    // The ray keeps its full length, so it ends just past the intended position.
    const MATH_tdst_Vector start = Cam_Add(f.t, Cam_Scaled(d, WallProbeStart));
    if (f.Ray(Slot_FirstWall, start, d, Rays_FirstWall))
    {
        MATH_tdst_Vector hit{};
        AI_COLGetRayHitPoint(f.self, &hit);
        // Stops short of the wall by the clearance: a hit 5 from the target with a clearance of
        // 0.3 would put the camera at 4.7 on the same line.
        position = Cam_Add(f.t, Cam_Scaled(d, Cam_Length(Cam_Sub(hit, f.t)) - CAM_FLOAT(f.v, "mf_WallClearance")));
    }
    fn_SetCameraPosition(f.self, &position);
    f.Horizontal() = FlatLength(Cam_Sub(position, f.t));
    // An x of exactly 0 marks the previous point as unset. DecideHeightFollow then takes the
    // current target point, so no height difference from the old zone is applied.
    CAM_VEC(f.v, "mv_PrevTargetPoint") = {0.0f, 0.0f, 0.0f};
    CAM_INT(f.v, "mb_Cut") = 0;
    CAM_FLOAT(f.v, "mf_VerticalTime") = 0.0f;
    CAM_INT(f.v, "mb_Recompute") = 0;
    CAM_INT(f.v, "mb_ForceReposition") = 0;
}

// A zone change or a reposition asks for the placement anew.
void Recompute(Frame& f)
{
    char* v = f.v;
    CAM_INT(v, "mb_Cut") = 0;
    const bool forced = CAM_INT(v, "mb_ForceReposition") != 0;
    // A forced reposition has to show at once: the blend is reset, and cut makes the new one start
    // from 0. Setting clamped keeps the current distance instead of the middle of the range in
    // zones without a fixed direction.
    if (forced)
    {
        fn_ResetBlend(f.self);
        f.cut = true;
        CAM_INT(v, "mb_FollowVertical") = 1;
        CAM_INT(v, "mb_Cut") = 1;
        CAM_INT(v, "mb_Recompute") = 0;
        f.clamped = true;
    }
    if (!f.fixedDirection)
    {
        if (!f.clamped)
            f.Distance() = (f.dmin + f.dmax) / 2.0f;
        f.KeepBearing();
    }
    else if (f.compass && (!forced || f.fixedPlacement))
    {
        f.Distance() = f.Clamped(ZoneF(f.zone, ZoneAt("mf_ZoneDistance")));
        CAM_INT(v, "mb_Cut") = 1;
        CAM_INT(v, "mb_FollowVertical") = 1;
        f.KeepBearing();
    }
    else
    {
        f.Distance() = f.Clamped(ZoneF(f.zone, ZoneAt("mf_ZoneDistance")));
        // mb_Recompute stays set here unless the reposition was forced, so this placement is
        // repeated each frame until GoalAndBlend finds the camera within 0.01 of its goal.
        f.AlongZone();
        CAM_INT(v, "mb_Cut") = 1;
        CAM_INT(v, "mb_FollowVertical") = 1;
    }
    CAM_VEC(v, "mv_PrevTargetPoint") = {0.0f, 0.0f, 0.0f};
    CAM_FLOAT(v, "mf_VerticalTime") = 0.0f;
}

// Whether the camera should take up the hero's height this frame.
void DecideHeightFollow(Frame& f)
{
    char* v = f.v;
    MATH_tdst_Vector& prev = CAM_VEC(v, "mv_PrevTargetPoint");
    const bool hold = ZoneI(f.zone, ZoneAt("mb_ZoneHold")) != 0;
    int32_t& follow = CAM_INT(v, "mb_FollowVertical");
    // With no earlier point there is nothing to compare. Taking the current one makes the height
    // difference in FollowHeight 0 for this frame.
    if (prev.x == 0.0f)
        prev = f.t;
    else if (f.heroClass == Class_Climb && f.HeroInt(HeroWallFlagOffset) && !hold)
    {
        follow = 0;
        CAM_INT(v, "mb_Cut") = 1;
    }
    else
    {
        const MATH_tdst_Vector heroPos = CAM_VEC(v, "mv_HeroPos");
        // The two screen heights test whether the hero is leaving the picture: a point low on his
        // body against 0.9 and a higher one against 0.1. Between those limits his small hops leave
        // the camera's height alone.
        const float y1 = ScreenY(Cam_Add(heroPos, {0.0f, 0.0f, 0.75f}));
        const bool climbOrHang = f.ClimbOrHang();
        if (climbOrHang)
            CAM_INT(v, "mb_Cut") = 1;
        const float y2 = ScreenY(Cam_Add(heroPos, {0.0f, 0.0f, climbOrHang ? 1.0f : 1.5f}));
        const bool downHit = f.Ray(Slot_Down, f.Position(), LocalAxis(f.self, {0.0f, 0.0f, -1.0f}), Rays_Down);
        const int32_t a = f.action;
        // prev.z stands still while the height isn't followed, so slow changes add up: a target
        // that has gone from 6 to 10 differs by 4, passes HeightJump, and the camera follows. This
        // branch can set the flag but not clear it; FollowHeight does that once it has acted.
        if (y1 > ScreenLow || (!climbOrHang && y2 < ScreenHigh) ||
            (!climbOrHang && std::fabs(f.t.z - prev.z) > HeightJump) || !Centred(f.stick) || a == 97 || a == 98 ||
            a == 128 || a == 362 || downHit || f.heroClass == Class_Fly || f.heroClass == Class_Shadow ||
            (!climbOrHang && ZoneI(f.zone, ZoneAt("mb_ZoneFollowHeight"))) || hold)
            follow = 1;
    }
    // A hero standing idle with the camera stick at rest is brought back to the right height even
    // when he is well inside the picture. A zone with mb_ZoneHold suppresses this.
    if (f.action == Action_Idle && Centred(f.stick) && !hold)
    {
        follow = 1;
        CAM_INT(v, "mb_Cut") = 1;
        f.cut = true;
    }
    if (f.action >= 366 && f.action <= 373 && CAM_FLOAT(v, "mf_PadIdleTime") < CAM_FLOAT(v, "mf_PadIdleLimit"))
        CAM_INT(v, "mb_Cut") = 1;
    int32_t slowMotion = 0;
    fn_bIsSlowMotion(f.self, &slowMotion);
    if (f.heroState == State_Hold && f.action != Action_HoldEnds && !slowMotion)
        f.place = f.cut = true;
}

// Acts on the decision of DecideHeightFollow and must run after it in the same frame. It either
// adds the whole height difference to the wanted position or leaves it to grow.
void FollowHeight(Frame& f)
{
    char* v = f.v;
    float& time = CAM_FLOAT(v, "mf_VerticalTime");
    if (time >= HeightWrap)
        time = 0.0f;
    MATH_tdst_Vector& prev = CAM_VEC(v, "mv_PrevTargetPoint");
    if (!CAM_INT(v, "mb_FollowVertical"))
    {
        time += f.dt;
        // Just x and y are brought up to date; the old z is kept, as it is the height the camera
        // last followed.
        prev.x = f.t.x;
        prev.y = f.t.y;
        return;
    }
    time = 0.0f;
    // A pending mb_Cut waits until the height is really followed, then becomes a blend request for
    // this frame.
    if (CAM_INT(v, "mb_Cut"))
    {
        f.place = true;
        CAM_INT(v, "mb_Cut") = 0;
    }
    // All the height missed so far is added at once: followed at 6 with the target now at 7.5
    // gives 1.5. The position blend is what spreads the move over time.
    f.Wanted().z += f.t.z - prev.z;
    prev = f.t;
    CAM_INT(v, "mb_FollowVertical") = 0;
}

// Closer than the zone allows (after a wall pushed it in): creep back out
// while nothing stands behind.
void BelowSmallest(Frame& f)
{
    if (f.Distance() >= f.dmin)
        return;
    // While the hero walks, the distance is read back from the camera's real position: 4.5 away on
    // the ground gives 4.5 - 8 = -3.5. The stored value thus keeps up with where the wall has left
    // the camera.
    if (!Centred(f.move))
    {
        f.Horizontal() = FlatLength(Cam_Sub(f.Position(), f.t));
        f.Distance() = f.Horizontal() - Base;
        return;
    }
    if (f.Report(Report_Wall) || f.Report(Report_Floor))
        return;
    const MATH_tdst_Vector back = Flat(Cam_Sub({0, 0, 0}, Sight(f.self)));
    if (back.x == 0.0f && back.y == 0.0f)
        return;
    // The ray covers the whole way back to the smallest distance plus the wall clearance, so
    // creeping doesn't begin while something stands anywhere on that stretch.
    const MATH_tdst_Vector dir = Cam_Scaled(back, f.dmin - f.Distance() + CAM_FLOAT(f.v, "mf_WallClearance"));
    if (!f.Ray(Uncached, f.Position(), dir, Rays_OwnZones))
    {
        // A fixed step per frame, not scaled by frame time: from 5 to 5.15, which makes
        // mf_Distance -2.85.
        f.Horizontal() += CreepOut;
        f.Distance() = f.Horizontal() - Base;
    }
}

// The stick's pull: 1 when the state hands the track to a cut at once.
bool StickDistance(Frame& f)
{
    char* v = f.v;
    float& lastY = CAM_FLOAT(v, "mf_LastStickY");
    if (std::fabs(f.stick.y - lastY) >= StickMoved)
        lastY = f.stick.y;
    // A positive y moves the camera out. Something within 0.5 behind it cancels the pull, and the
    // code below then treats the stick as centred.
    if (f.stick.y > 0.0f && !Centred(f.stick.y) &&
        f.Ray(Slot_BackProbe, f.Position(), Cam_Scaled(Cam_Sub({0, 0, 0}, Sight(f.self)), BackProbe), Rays_OwnZones))
        f.stick.y = 0.0f;
    int32_t& pending = CAM_INT(v, "mb_IdleTurnPending");
    if (Centred(f.stick.y) || CAM_INT(v, "mb_NoStickDistance"))
    {
        pending = 0;
        if (f.heroClass == Class_Climb && f.HeroInt(HeroWallFlagOffset))
        {
            if (!f.Report(Report_Wall) && !f.Report(Report_Floor) && !f.Report(Report_Other))
            {
                // A climbing hero with the wall flag set gets at least the middle of the range:
                // limits of -4 and 1.8 give -1.1. A middle below -3 is raised to -3 where the
                // range allows it. A camera already further out is left alone.
                float mid = (f.dtop - f.dmin) * 0.5f + f.dmin;
                if (mid < -3.0f)
                    mid = f.Clamped(-3.0f);
                if (f.Distance() < mid)
                {
                    f.Distance() = mid;
                    f.place = true;
                }
            }
            else
                f.StartCut(Reason_Hidden);
        }
        f.Horizontal() = Base + f.Distance();
        return false;
    }
    const float step = f.dt * StickDistanceSpeed * Camera_f_StickResponse(f.stick.y);
    const float d = f.Distance() + step;
    // Inside the range the horizontal distance moves by the same step. At either end it is set
    // afresh from Base further down, which also removes any difference built up between the two
    // values.
    if (d > f.dmin && d < f.dtop)
        f.Horizontal() += step;
    f.Distance() = f.Clamped(d);
    // The exact comparison works because clamping returns the bound itself. From here on the stick
    // is holding the camera at its closest.
    if (f.Distance() != f.dmin)
    {
        pending = 0;
        if (f.Distance() == f.dtop)
            f.Horizontal() = Base + f.dtop;
        return false;
    }
    f.Horizontal() = Base + f.dmin;
    int32_t& armed = CAM_INT(v, "mb_AutoTurnArmed");
    // A pull-in attempt disarms this, and it arms again only on a frame without wall contact, so a
    // camera pressed against a wall can't repeat the move.
    if (!f.Report(Report_Wall))
        armed = 1;
    if (!(std::fabs(f.stick.x) < PullInStickX && Centred(f.move) && f.action != Action_HoldEnds && armed))
    {
        pending = 0;
        return false;
    }
    float& held = CAM_FLOAT(v, "mf_IdleTime");
    // The first frame at the closest point just starts the count. Moving, pushing sideways or
    // letting go clears pending, and the 0.75 seconds begin again from 0.
    if (!pending)
    {
        pending = 1;
        held = 0.0f;
        return false;
    }
    held += f.dt;
    if (held < PullInHold)
        return false;
    // The count is set back before the rays are tested, so a blocked goal also waits the longer
    // time before another try.
    held = PullInRearm;
    armed = 0;
    // The vector runs from the camera to the target and is laid off again from the target, so the
    // goal lies beyond the hero: with him at (0, 0) and the camera at (-5, 0) it is near (5, 0),
    // swung aside by 0.3 to the side the stick leans.
    MATH_tdst_Vector d0 = Flat(Cam_Sub(f.t, f.Wanted())), d1{}, axis = Up;
    AI_MATHVecRotateAxis(&d0, &axis, f.stick.x <= 0.0f ? -PullInTurn : PullInTurn, &d1);
    const MATH_tdst_Vector goal = Cam_Add(f.t, d1);
    // Both the line from the target to the goal and the camera's own way there have to be free.
    if (f.Ray(Uncached, f.t, d1, Rays_Turn) || f.Ray(Uncached, f.Position(), Cam_Sub(goal, f.Position()), Rays_Turn))
        return false;
    CAM_VEC(v, "mv_CutGoalPos") = goal;
    CAM_INT(v, "mi_CutReason") = Reason_PullIn;
    CAM_INT(v, "mb_CutStart") = 1;
    // Camera_Follow returns as soon as this function gives true, so GoalAndBlend won't run and its
    // completion flag has to be set here.
    CAM_INT(v, "mb_FollowDone") = 1;
    f.Wanted() = goal;
    CAM_INT(v, "mb_Recompute") = 0;
    return true;
}

// Moves the wanted position with the target and back to the horizontal
// distance.
void Carry(Frame& f)
{
    bool rescale = true;
    // With mb_ZoneCarry the wanted position shifts by the target's own ground movement, which
    // keeps the bearing. Without it the position is just drawn back to the right distance, so the
    // camera trails behind a hero who runs past it.
    if (ZoneI(f.zone, ZoneAt("mb_ZoneCarry")))
    {
        const MATH_tdst_Vector moved = Flat(Cam_Sub(f.t, CAM_VEC(f.v, "mv_LastTargetPoint")));
        f.Wanted() = Cam_Add(f.Wanted(), moved);
        // Rescaling is skipped while the shifted point is still at the right distance, so rounding
        // doesn't nudge it frame after frame.
        rescale = std::fabs(FlatLength(Cam_Sub(f.Wanted(), f.t)) - f.Horizontal()) >= CarryTolerance;
    }
    if (rescale)
        f.Rescale();
}

// Runs after StickDistance, whose horizontal distance it relies on. In zones fixing both direction
// and placement, the zone takes hold only while the hero moves and the camera stick rests;
// otherwise the player's bearing is kept.
void Placement(Frame& f)
{
    if (!f.fixedDirection || !f.fixedPlacement)
    {
        Carry(f);
        f.used = !Centred(f.stick);
        return;
    }
    if (Centred(f.move) || !Centred(f.stick))
    {
        f.Rescale();
        f.used = !Centred(f.stick);
        return;
    }
    // Below the smallest distance a wall has pushed the camera in, so the zone's value is not
    // forced back and BelowSmallest can let it out gradually.
    if (f.Distance() >= f.dmin)
    {
        const float d = f.Clamped(ZoneF(f.zone, ZoneAt("mf_ZoneDistance")));
        if (std::fabs(d - f.Distance()) >= FocalChangeMin)
            f.place = true;
        f.Distance() = d;
    }
    if (f.compass)
    {
        f.Horizontal() = Base + f.Distance();
        Carry(f);
        return;
    }
    const MATH_tdst_Vector p = Cam_Add(f.t, Cam_ZoneDirection(f.zone, Base + f.Distance()));
    MATH_tdst_Vector& w = f.Wanted();
    w.x = p.x;
    w.y = p.y;
    // A hanging or climbing hero keeps the height that FollowHeight settled; just the ground
    // position comes from the zone.
    if (!f.ClimbOrHang())
        w.z = p.z;
    f.Horizontal() = FlatLength(Cam_Sub(w, f.t));
}

// The hero hidden from the camera: turn around him, pull in, or cut.
void HiddenHero(Frame& f)
{
    char* v = f.v;
    const MATH_tdst_Vector camera = f.Position();
    const MATH_tdst_Vector raised = Cam_Add(f.t, {0.0f, 0.0f, RayLift});
    bool hidden = false;
    // Stays set for the next frame, where Camera_Follow drops a pending recompute for a
    // Class_Shadow hero if his sight line was tested.
    int32_t& checked = CAM_INT(v, "mb_OcclusionChecked");
    if (f.heroClass == Class_Shadow)
    {
        if (Centred(f.stick) && !ZoneI(f.zone, ZoneAt("mb_ZoneNoHeroRay")))
        {
            // He is hidden when his hands on the edge are: legs hanging
            // behind a low wall in front of the face stay in the shot.
            const MATH_tdst_Vector hands = Cam_Add(CAM_VEC(v, "mv_HeroPos"), {0.0f, 0.0f, HangGrip});
            hidden = f.Ray(Uncached, hands, Cam_Sub(camera, hands), Rays_HiddenShadow);
            f.place = f.cut = true;
        }
        else
            checked = 0;
    }
    else
    {
        // The start is lifted by RayLift but the direction is taken from the unlifted target, so
        // the ray runs parallel to the real line and ends 0.5 above the camera.
        hidden = f.Ray(Slot_Hidden, raised, Cam_Sub(camera, f.t), Rays_Hidden);
        checked = 1;
    }
    // Zones that fix the camera completely get no correction. The test comes after the rays so
    // that mb_OcclusionChecked is still brought up to date.
    if (f.fixedDirection && f.fixedPlacement && !f.compass)
        return;
    float& since = CAM_FLOAT(v, "mf_OcclusionTime");
    if (!hidden || CAM_FLOAT(v, "mf_PadIdleTime") >= CAM_FLOAT(v, "mf_PadIdleLimit"))
    {
        since = 0.0f;
        return;
    }
    const float now = AI_TIMEGetTime();
    // 0 means that no hidden spell is running. The delays below count from the first hidden frame,
    // and one clear frame starts them over.
    if (since == 0.0f)
        since = now;
    const float elapsed = now - since;
    if (f.heroClass == Class_Shadow)
    {
        if (checked && elapsed >= HiddenShadowDelay && Centred(f.stick))
            f.StartCut(Reason_HiddenShadow);
        return;
    }
    // The follow flags are the material word of the hidden-hero ray's slot.
    int32_t flags = 0;
    fn_iGetRayCacheMaterialFlags(f.self, &flags, Slot_Hidden);
    // Behind this material the camera neither turns nor pulls in; it waits for 0.75 seconds with
    // both sticks at rest and then cuts.
    if (flags & CameraBlockMaterial)
    {
        if (elapsed >= HiddenDelay && Centred(f.stick) && Centred(f.move))
            f.StartCut(Reason_Hidden);
        return;
    }
    if (f.heroState == State_Hold || (elapsed >= HiddenDelay && Centred(f.stick)))
    {
        f.StartCut(Reason_Hidden);
        return;
    }
    if (!Centred(f.stick.x))
        return;
    const bool sideHit = f.Ray(Slot_Side, raised, Flat(Cam_Sub(camera, f.t)), Rays_Turn);
    // With no room left to pull in, or with the level line blocked as well, coming closer won't
    // help and the camera turns instead.
    if (f.Distance() - PullInStep <= f.dmin || sideHit)
    {
        float& yaw = CAM_FLOAT(v, "mf_YawStep");
        // mf_YawStep holds a trial step just for the orbit position and goes back to 0 at once;
        // Yaw works out the real step later. If the hero would still be hidden from the trial
        // point, the other side is taken.
        yaw = 2.0f * f.dt * CAM_FLOAT(v, "mf_TurnSpeed");
        MATH_tdst_Vector orbit{};
        fn_GetOrbitPosition(f.self, &orbit);
        const bool orbitHit = f.Ray(Slot_Orbit, raised, Cam_Sub(orbit, f.t), Rays_HiddenShadow);
        yaw = 0.0f;
        f.stick.x = f.Flip(orbitHit ? -1.0f : 1.0f);
        return;
    }
    f.place = true;
    // Comes in by 0.1 each frame while he stays hidden, from -1 to -1.1 and so on. On reaching
    // dmin the horizontal distance is set exactly to Base + dmin.
    f.Distance() -= PullInStep;
    if (f.Distance() > f.dmin)
        f.Horizontal() -= PullInStep;
    f.Distance() = f.Clamped(f.Distance());
    if (f.Distance() == f.dmin)
        f.Horizontal() = Base + f.dmin;
}

// Keeps the companion in the picture: true when he asked for a turn.
bool FrameCompanion(Frame& f)
{
    int32_t& framing = CAM_INT(f.v, "mb_FrameCompanion");
    if (!framing)
        return false;
    MATH_tdst_Vector screen{};
    fn_GetCompanionScreenPos(f.self, &screen);
    // An x at or past the limit, or a result of all zeros, counts as no usable position and ends
    // the framing.
    if (screen.x < CompanionOffScreen && (screen.x != 0.0f || screen.y != 0.0f || screen.z != 0.0f))
    {
        if (screen.x < CompanionBandLow)
            f.stick.x = f.Flip(-1.0f);
        else if (screen.x > CompanionBandHigh)
            f.stick.x = f.Flip(1.0f);
        // This is also returned when he is already between 0.15 and 0.85 and no turn is needed.
        // Camera_Follow then skips CompanionTooClose for as long as framing lasts.
        return true;
    }
    framing = 0;
    return false;
}

void CompanionTooClose(Frame& f)
{
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if (!companion || CAM_FLOAT(f.v, "mf_PadIdleTime") >= CAM_FLOAT(f.v, "mf_PadIdleLimit"))
        return;
    const MATH_tdst_Vector head = Cam_Add(Cam_Position(companion), {0.0f, 0.0f, CompanionHead});
    const MATH_tdst_Vector camera = f.Position();
    if (Cam_Length(Cam_Sub(head, camera)) >= CompanionNear)
        return;
    // The player's own pull on the distance takes precedence over backing off from the companion.
    if (Centred(f.stick.y))
        f.Distance() += CompanionBackOff;
    f.Horizontal() = Base + f.Distance();
    const MATH_tdst_Vector toHead = Cam_Sub(head, camera), sight = Sight(f.self);
    const float a = AI_MATHVecAngleSigned(&toHead, &sight, &Up);
    // The camera turns to the side given by the sign of the angle. A player already pushing past
    // 0.3 the opposite way is not swung against his will; his turn is just cancelled: 0.8 becomes
    // 0 here, while 0 becomes a full turn.
    if (a < 0.0f)
        f.stick.x = f.stick.x < 0.3f ? f.Flip(-1.0f) : 0.0f;
    else
        f.stick.x = f.stick.x > 0.3f ? f.Flip(1.0f) : 0.0f;
}

// Slides along a wall the camera touches.
void WallContact(Frame& f)
{
    char* v = f.v;
    float& since = CAM_FLOAT(v, "mf_WallTurnTime");
    bool keep = false;
    if (f.Report(Report_Wall))
    {
        OBJ_tdst_GameObject* other = AI_COLGetReportObject(f.self, Report_Wall);
        const bool turning = (AI_COLGetReportMaterialFlags(f.self, Report_Wall) & WallTurnMaterials) ||
                             (other && (AI_COLGetFirstCobFlags(AI_ActorCodeToObject(other)) & SoftCob));
        if (turning && Centred(f.stick) && f.Distance() >= f.dmin)
        {
            const float now = AI_TIMEGetTime();
            keep = true;
            // The turn lasts for the first 0.05 seconds of contact. After that the start time is
            // kept, so the same contact can't begin another turn; it is zeroed once contact ends
            // or the conditions fail.
            if (since == 0.0f || now - since < WallTurnSeconds)
            {
                MATH_tdst_Vector n{};
                AI_COLGetReportNormal(f.self, Report_Wall, &n);
                const MATH_tdst_Vector nf = Flat(n), sf = Flat(Sight(f.self));
                // The sign of the angle between the wall's normal and the line of sight picks the
                // side to turn to.
                f.stick.x = f.Flip(AI_MATHVecAngleSigned(&nf, &sf, &Up) >= 0.0f ? -1.0f : 1.0f);
                if (since == 0.0f)
                    since = now;
            }
            else
                CAM_INT(v, "mb_WallTurnDone") = 1;
        }
    }
    if (!keep)
        since = 0.0f;
}

// The hero runs towards the camera with a wall at its back.
void HeroBackToCamera(Frame& f)
{
    if (!Centred(f.stick) || !f.HeroInt(HeroBackFlagOffset))
        return;
    const MATH_tdst_Vector camera = f.Position();
    const bool hit = f.Ray(Slot_HeroBack, camera, LocalAxis(f.self, {0.0f, 1.0f, 0.0f}), Rays_OwnZones);
    const MATH_tdst_Vector sight = Sight(f.self), heroSight = Sight(f.hero);
    const float a = AI_MATHVecAngleSigned(&sight, &heroSight, &Up);
    // An angle over a quarter turn between the two lines of sight means that the hero faces back
    // towards the camera.
    if (!hit || std::fabs(a) <= QuarterTurn)
        return;
    f.place = true;
    // A zone whose two distances are equal has no range to pull in through.
    const float range = f.dmax - f.dmin;
    // In the further half of the range there is room to come closer: with limits -4 and 2 and a
    // distance of 0 the share is 4 / 6, so the distance drops to -0.5. In the nearer half the
    // camera turns instead.
    if (range > 0.0f && (f.Distance() - f.dmin) / range > 0.5f)
    {
        f.Distance() -= 0.5f;
        f.Horizontal() = Base + f.Distance();
        return;
    }
    // Measures the free space to one side of the camera; a ray that meets nothing counts as the
    // full 100.
    auto reach = [&](float side)
    {
        const MATH_tdst_Vector ray = Cam_Scaled(LocalAxis(f.self, {side, 0.0f, 0.0f}), SideProbe);
        if (!f.Ray(Uncached, camera, ray, Rays_OwnZones))
            return SideProbe;
        MATH_tdst_Vector p{};
        AI_COLGetRayHitPoint(f.self, &p);
        return Cam_Length(Cam_Sub(p, camera));
    };
    const float plus = reach(1.0f), minus = reach(-1.0f);
    // Nearly equal sides give no clear choice, and turning on such a small difference could flip
    // from frame to frame.
    if (std::fabs(plus - minus) >= SideDifference)
        f.stick.x = f.Flip(minus < plus ? 1.0f : -1.0f);
}

// The pad has rested: with every compass point free the camera turns
// slowly to the smallest distance.
void PadIdleRecentre(Frame& f)
{
    char* v = f.v;
    float& idle = CAM_FLOAT(v, "mf_PadIdleTime");
    const float limit = CAM_FLOAT(v, "mf_PadIdleLimit");
    if (idle < limit)
        return;
    if (f.heroClass == Class_Shadow)
    {
        idle = 0.0f;
        return;
    }
    // One blocked point is enough to give up, and the whole rest time has to pass again before the
    // next try.
    for (int32_t i = 0; i < CompassPoints; i++)
    {
        int32_t ok = 0;
        fn_bPlaceAtCompassPoint(f.self, &ok, i, ZoneSource, 0);
        if (!ok)
        {
            idle = 0.0f;
            return;
        }
    }
    // Meeting a wall reverses the slow turn, so the camera swings back instead of pressing on.
    if (f.Report(Report_Wall))
        fn_ToggleTurnSide(f.self);
    f.place = true;
    f.stick.x = CAM_INT(v, "mb_TurnSide") == 1 ? IdleTurnStick : -IdleTurnStick;
    // Held just above the limit, the timer keeps this turn going and still tells HiddenHero and
    // CompanionTooClose that the pad rests. Pad activity sets it to 0 in Camera_Follow.
    idle = limit + IdleLimitMargin;
    // The horizontal distance follows on the next frame, when StickDistance derives it from this
    // value.
    f.Distance() = f.dmin;
}

// Has to come after the steps that write stick.x, since it turns their request or the player's
// into one rotation of the wanted position about the target. The axis is vertical, so the height
// stays as it was.
void Yaw(Frame& f)
{
    float& yaw = CAM_FLOAT(f.v, "mf_YawStep");
    if (Centred(f.stick.x))
    {
        yaw = 0.0f;
        return;
    }
    float x = f.Flip(f.stick.x);
    const bool slow = f.Report(Report_Wall) || f.Distance() < f.dmin;
    // At a wall or too close in, the strength of the push is ignored: a light or a full push gives
    // the same rate, half of the full one.
    if (slow)
        x = x < 0.0f ? -1.0f : 1.0f;
    yaw = 2.0f * f.dt * CAM_FLOAT(f.v, "mf_TurnSpeed") * Camera_f_StickResponse(x);
    if (slow)
        yaw *= 0.5f;
    MATH_tdst_Vector offset = Cam_Sub(f.Wanted(), f.t), turned{}, axis = Up;
    AI_MATHVecRotateAxis(&offset, &axis, -yaw, &turned);
    f.Wanted() = Cam_Add(f.t, turned);
}

void GoalAndBlend(Frame& f)
{
    char* v = f.v;
    MATH_tdst_Vector goal = f.Wanted();
    float shift = 0.0f;
    // The shift is added to the goal alone and mv_WantedPos stays without it, ready for the next
    // frame.
    fnf_ComputeZShift(f.self, &shift, goal.z, 0);
    goal.z += shift;
    CAM_VEC(v, "mv_GoalPos") = goal;
    float clearance = 0.0f;
    fn_AdjustCameraClearance(f.self, &clearance, shift);
    const bool hold = ZoneI(f.zone, ZoneAt("mb_ZoneHold")) != 0;
    if (f.used)
    {
        float& lastZ = CAM_FLOAT(v, "mf_LastTargetZ");
        // While the stick is in use, a target that rises or sinks by 0.1 or more gets a new blend.
        // A stored height of 0 means none has been noted yet.
        if (lastZ != 0.0f && std::fabs(lastZ - f.t.z) >= TargetZMoved && !hold)
            f.place = true;
        lastZ = f.t.z;
    }
    const int32_t heroAction = CAM_INT(v, "mi_HeroAction");
    if (heroAction == 292 || heroAction == 295 || heroAction == 296)
    {
        CAM_INT(v, "mb_Blending") = 0;
        f.place = true;
    }
    // At a wall or inside the smallest distance the blend is dropped, even if a step asked for
    // one. In a zone's first frame none is started, because EnterZone has already put the camera
    // in place.
    if (f.Report(Report_Wall) || f.Distance() < f.dmin)
        fn_ResetBlend(f.self);
    else if (f.place && !CAM_INT(v, "mb_FirstZoneFrame"))
        fn_StartPositionBlend(f.self, f.cut ? 0.0f : ZoneF(f.zone, ZoneAt("mf_ZoneBlendStart")));
    CAM_INT(v, "mb_FollowDone") = 1;
    CAM_VEC(v, "mv_ZoneSpeed") = ZoneV(f.zone, ZoneAt("mv_ZoneSpeed"));
    int32_t arrived = 0;
    // The blend moves the camera first and the sight is then updated for the new place; the
    // arrival test below also needs the moved position.
    fn_UpdatePositionBlend(f.self, &arrived);
    fn_UpdateFollowSight(f.self);
    CAM_INT(v, "mb_ForceReposition") = 0;
    CAM_INT(v, "mb_FirstZoneFrame") = 0;
    if (CAM_INT(v, "mb_Recompute") && Cam_Length(Cam_Sub(f.Position(), goal)) <= Arrived)
        CAM_INT(v, "mb_Recompute") = 0;
}
} // namespace

// Reads the zone, target and sticks, then runs the steps in a fixed order: height, distance,
// placement, corrections that may override the stick, and last the turn and the blend. Each step
// works on the Frame as the earlier ones left it, so moving one changes which request wins.
int32_t Camera_Follow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const bool trace = CAM_INT(v, "mb_Trace") != 0;
    if (trace)
        EmptyRoutine("Camera_Follow: frame");
    int32_t waiting = 0;
    fn_bHasPendingZones(self, &waiting);
    // This sets another track and doesn't end the frame; following goes on with the present zone.
    if (waiting)
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));

    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* target = CAM_OBJ(v, "mg_Target").Get();
    int32_t managerMode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &managerMode);
    // The target must be the hero object itself, not his actor code.
    if (!zone || AI_WORGetLetterbox() != 0.0f || managerMode == CamManager_C_ModePath || !target || !hero ||
        target != hero)
        return AI_C_Code_CompiledEnd;

    // The values go by position, so their order must match the fields of Frame. The last four
    // flags are left to their defaults of false.
    Frame f{self, v, zone, hero, {}, {}, {}, false, false, false,
            0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0};
    // The zone stores these switches as floats. Rounding makes 0.4 off and 0.6 on, so a value
    // slightly away from 0 or 1 still reads properly.
    f.fixedDirection = std::lround(ZoneF(zone, ZoneAt("mf_ZoneFixedDirection"))) != 0;
    f.fixedPlacement = std::lround(ZoneF(zone, ZoneAt("mf_ZoneFixedPlacement"))) != 0;
    f.compass = std::lround(ZoneF(zone, ZoneAt("mf_ZoneCompass"))) != 0;
    f.dmin = ZoneF(zone, ZoneAt("mf_ZoneMinDistance"));
    f.dmax = ZoneF(zone, ZoneAt("mf_ZoneMaxDistance"));
    f.dtop = f.dmax - TopGap;
    fn_fGetCameraFrameTime(self, &f.dt);
    f.heroClass = f.HeroInt(HeroAt("mi_BehaviourClass"));
    f.heroState = f.HeroInt(HeroAt("mi_State"));
    f.action = AI_ACTGetCurrentAction(hero);

    if (CAM_INT(v, "mb_FirstZoneFrame"))
        AI_VIEWSetFocal(0, ZoneF(zone, ZoneAt("mf_ZoneFocal")));
    else
        fn_UpdateZoneFocal(self);

    MATH_tdst_Vector offset{};
    fn_GetZoneOffset(self, &offset, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
    MATH_tdst_Vector& lastOffset = CAM_VEC(v, "mv_LastTargetOffset");
    if (offset.x != lastOffset.x || offset.y != lastOffset.y || offset.z != lastOffset.z)
    {
        lastOffset = offset;
        f.place = true;
        // Keeps the time of the first change: further changes don't move it while it is non-zero.
        if (CAM_FLOAT(v, "mf_OffsetChangeTime") == 0.0f)
            CAM_FLOAT(v, "mf_OffsetChangeTime") = AI_TIMEGetTime();
    }
    fn_GetTargetPoint(self, &f.t, target);
    f.t = Cam_Add(f.t, offset);

    OBJ_tdst_GameObject* prevZone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_PrevZone").Get());
    // Coming from a free zone, the distance the player had is kept as far as the new range allows:
    // 5 in a zone with a maximum of 3 becomes 2.8. Marking it as clamped stops Recompute from
    // replacing it with the middle of the range.
    if (prevZone && CAM_INT(v, "mb_ZoneChanged") && ZoneI(prevZone, ZoneAt("mi_ZoneType")) == CamZone_C_TypeFree)
    {
        float& d = f.Distance();
        if (d > f.dtop || d < f.dmin)
        {
            d = d > f.dtop ? f.dtop : f.dmin;
            CAM_INT(v, "mb_Recompute") = 1;
            f.clamped = true;
        }
    }
    int32_t raised = 0;
    fn_bClampDistance(self, &raised, f.dmin, f.dtop);

    if (CAM_INT(v, "mb_FirstZoneFrame"))
        EnterZone(f);
    if (f.heroClass == Class_Shadow && CAM_INT(v, "mb_OcclusionChecked"))
        CAM_INT(v, "mb_Recompute") = 0;
    if (CAM_INT(v, "mb_Recompute"))
        Recompute(f);

    const int32_t pad = CAM_INT(v, "mi_Pad");
    char* global = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey)));
    f.stick = Stick(global, pad, CameraSticks);
    f.move = Stick(global, pad, MoveSticks);
    // The distance part of the stick is dropped for a climbing hero, for an outward pull against a
    // wall, and while the camera is closer than the zone allows, where BelowSmallest handles the
    // way out.
    if (f.heroClass == Class_Climb || (f.Report(Report_Wall) && f.stick.y > 0.0f) || f.Distance() < f.dmin)
        f.stick.y = 0.0f;
    float& idle = CAM_FLOAT(v, "mf_PadIdleTime");
    if (!CAM_INT(v, "mb_PadIdleCheck"))
        idle = 0.0f;
    else
    {
        int32_t active = 0;
        fn_bIsPadActive(self, &active);
        // Without mb_PadIdleCheck the timer stays at 0; otherwise it grows by the frame time until
        // the pad is touched.
        idle = active ? 0.0f : idle + f.dt;
    }

    DecideHeightFollow(f);
    FollowHeight(f);
    BelowSmallest(f);
    // The pull-in has already written its goal and flags, so the track changes at once and none of
    // the later steps may overwrite them.
    if (StickDistance(f))
        return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
    Placement(f);
    HiddenHero(f);
    if (!FrameCompanion(f))
        CompanionTooClose(f);
    WallContact(f);
    HeroBackToCamera(f);
    PadIdleRecentre(f);
    Yaw(f);
    GoalAndBlend(f);

    fn_ApplyCameraMode(self, 2);
    CAM_INT(v, "mb_ZoneChanged") = 0;
    CAM_VEC(v, "mv_LastCameraPos") = f.Position();
    // Stored after the steps have run, because Carry takes the next frame's target movement from
    // it.
    CAM_VEC(v, "mv_LastTargetPoint") = f.t;
    if (CAM_INT(v, "mb_DebugCurve"))
        fn_DebugDrawZoneCurve(self);
    if (trace)
        EmptyRoutine("Camera_Follow: goal %.3f %.3f %.3f", static_cast<double>(CAM_VEC(v, "mv_GoalPos").x),
                     static_cast<double>(CAM_VEC(v, "mv_GoalPos").y), static_cast<double>(CAM_VEC(v, "mv_GoalPos").z));
    return AI_C_Code_CompiledEnd;
}
