// The blend of a cut: the camera moves from where it stood towards the goal
// of the cut reason, which several reasons work out again every frame to
// follow the hero; the snap to the zone's compass placement; the head-point
// goal.
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "CameraBlend.h"
#include "CameraCutPrivate.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Reasons of a cut.
enum : int32_t
{
    Cut_HeadPoint = 0,
    Cut_LeaveHead = 1,
    Cut_Circle = 2,
    Cut_Compass = 3,
    Cut_HeadPointB = 4,
    Cut_Height = 8,
    Cut_Swing = 9,
    Cut_LetterboxA = 10,
    Cut_LetterboxB = 11,
    Cut_Follow = 14,
    Cut_CompassB = 16,
};
// Doubles as the "none free" answer of Cam_i_FirstFreeCompassPoint, whose valid indices run from 0
// to 7.
constexpr int32_t CompassCount = 8;
constexpr int32_t ZoneTypeFree = 4;
constexpr float OrbitBase = 8.0f;
constexpr float DegreesToRadians = 0.017453f;
constexpr float CurveGap = 0.2f;
constexpr float HeadHeight = 1.5f;
constexpr float HeadRange = 0.75f;
// Past this weight the hero is hidden or shown whatever the distance, so a blend that never
// crosses HeadRange still switches him before it ends.
constexpr float NearlyDone = 0.9f;
constexpr float SwingLift = 0.75f;
// Used twice in radians: as the tolerance around a half turn that counts as opposite, and as the
// angle the start sight is then turned by.
constexpr float OppositeTurn = 0.45f;
constexpr float Pi = 3.1415930f;
constexpr int32_t HeroStateLedge = 1091;
constexpr int32_t CutSlot = 13;
constexpr int32_t CutFlags = 0x6f;
// Byte offset of a float in the hero's variables, read raw in UpdateGoal.
constexpr uint32_t HeroHeldBack = 1364;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

float ZoneF(OBJ_tdst_GameObject* zone, std::string_view name)
{
    return Cam_f_VarAt(zone, CameraZone_Var(name).ul_Offset);
}

int32_t ZoneType(OBJ_tdst_GameObject* zone)
{
    int32_t type = 0;
    fn_iGetZoneType(zone, &type);
    return type;
}

// Gives a correction to add to the height, not a new height; it is 0 if the procedure writes
// nothing.
float ZShift(OBJ_tdst_GameObject* self, float height)
{
    float shift = 0.0f;
    fnf_ComputeZShift(self, &shift, height, 0);
    return shift;
}

} // namespace

// Tries the indices in rising order and stops at the first success, so the lowest free index wins
// and the successful placing call is the last one made. Callers read mv_WantedPos after it for the
// place.
int32_t Cam_i_FirstFreeCompassPoint(OBJ_tdst_GameObject* self)
{
    for (int32_t i = 0; i < CompassCount; i++)
    {
        int32_t ok = 0;
        fn_bPlaceAtCompassPoint(self, &ok, i, 0, 1);
        if (ok)
            return i;
    }
    return CompassCount;
}

MATH_tdst_Vector Cam_ZoneLookPoint(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone)
{
    MATH_tdst_Vector offset{};
    fn_GetZoneLookOffset(zone, &offset);
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Target").Get());
    // Without a target, or with the zone's flag clear, the offset is added along the world axes as
    // it stands.
    if (target && Cam_i_VarAt(zone, CameraZone_Var("mb_OffsetInTargetAxes").ul_Offset))
    {
        MATH_tdst_Vector world{};
        AI_MATHVecLocalToWorld(target, &offset, &world);
        offset = world;
    }
    (void)self;
    return Cam_Add(CAM_VEC(v, "mv_HeroPos"), offset);
}

void Cam_TurnOppositeStart(char* v)
{
    const float a = AI_MATHVecAngleSigned(&CAM_VEC(v, "mv_CutSight"), &CAM_VEC(v, "mv_CutGoalSight"), &Up);
    // The signed angle may come out near plus or minus Pi for the same opposition, hence the
    // absolute value. An angle of 3.0 is 0.14 from Pi and gets the turn; 2.5 is 0.64 away and is
    // left alone.
    if (AI_MATHNearlyEqual(std::fabs(a), Pi, OppositeTurn))
    {
        MATH_tdst_Vector axis = Up, turned{};
        AI_MATHVecRotateAxis(&CAM_VEC(v, "mv_CutSight"), &axis, OppositeTurn, &turned);
        CAM_VEC(v, "mv_CutSight") = turned;
    }
}

MATH_tdst_Vector Cam_ZoneCentre(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector target{}, offset{};
    fn_GetTargetPoint(self, &target, CAM_OBJ(v, "mg_Target").Get());
    fn_GetZoneOffset(self, &offset, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
    return Cam_Add(target, offset);
}

MATH_tdst_Vector Cam_ZoneDirection(OBJ_tdst_GameObject* zone, float length)
{
    const MATH_tdst_Vector local{1.0f, 0.0f, 0.0f};
    MATH_tdst_Vector axisX{}, turned{}, axis = Up;
    AI_MATHVecLocalToWorld(zone, &local, &axisX);
    // The zone's angle is in degrees and the rotation takes radians: 90 becomes about 1.5708. The
    // zone's own axis goes to world space first, so the turn is about the world vertical even for
    // a tilted zone.
    AI_MATHVecRotateAxis(&axisX, &axis, ZoneF(zone, "mf_ZoneAngle") * DegreesToRadians, &turned);
    return Cam_Scaled(turned, length);
}

namespace
{

// Reason 2: the goal on a circle around the target.
void CircleGoal(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone)
{
    // Works in two stages: a goal at the wanted distance from the centre, then, if a ray from the
    // centre to that goal is blocked, a compass point instead. mf_Distance, mf_HorizontalDistance,
    // mv_WantedPos and the goal focal are all rewritten on the way.
    const MATH_tdst_Vector c = Cam_ZoneCentre(self, v);
    const float dmin = ZoneF(zone, "mf_ZoneMinDistance"), dmax = ZoneF(zone, "mf_ZoneMaxDistance");
    // A zone without a fixed direction uses the middle of its range: limits 4 and 10 give a
    // distance of 7, and a reach of 15 once OrbitBase is added.
    if (ZoneF(zone, "mf_ZoneFixedDirection") == 0.0f)
        CAM_FLOAT(v, "mf_Distance") = (dmin + dmax) / 2.0f;
    else
    {
        // The distance must be stored before the clamp, because fn_bClampDistance works on
        // mf_Distance itself and takes only the limits. With a maximum of 10, a zone distance of
        // 12 ends at 9.8.
        CAM_FLOAT(v, "mf_Distance") = ZoneF(zone, "mf_ZoneDistance");
        int32_t clamped = 0;
        fn_bClampDistance(self, &clamped, dmin, dmax - CurveGap);
    }
    const float reach = CAM_FLOAT(v, "mf_Distance") + OrbitBase;
    const float angle = ZoneF(zone, "mf_ZoneAngle");
    // A reference, not a copy: what is written here lands in the camera's variable, and the read
    // after the compass search sees whatever that variable holds by then.
    MATH_tdst_Vector& wanted = CAM_VEC(v, "mv_WantedPos");
    // A positive angle fixes the bearing by the zone. Otherwise only the height comes from the
    // centre here, and x and y follow below from where the camera stands now.
    if (angle > 0.0f)
        wanted = Cam_Add(c, Cam_ZoneDirection(zone, reach));
    else
        wanted.z = c.z;
    CAM_FLOAT(v, "mf_HorizontalDistance") = reach;
    if (angle <= 0.0f)
    {
        // The camera keeps its bearing from the centre.
        const MATH_tdst_Vector here = Cam_Position(self);
        // The height difference is dropped, so a camera high above the centre keeps the same
        // bearing as one level with it.
        const MATH_tdst_Vector flat = Cam_Scaled({here.x - c.x, here.y - c.y, 0.0f}, reach);
        wanted.x = c.x + flat.x;
        wanted.y = c.y + flat.y;
    }
    MATH_tdst_Vector goal = wanted;
    fn_GetZoneFocal(zone, &CAM_FLOAT(v, "mf_CutGoalFocal"));
    // The shift goes into the copy only. mv_WantedPos stays unshifted, so the correction does not
    // build up when this runs again next frame.
    goal.z += ZShift(self, goal.z);
    CAM_VEC(v, "mv_CutGoalPos") = goal;
    int32_t hit = 0;
    const MATH_tdst_Vector toGoal = Cam_Sub(goal, c);
    fn_bTestCameraRay(self, &hit, -1, &c, &toGoal, -1, 0, 0, CutFlags);
    if (!hit)
        return;
    // The circle goal is blocked, so the search replaces it. The goal is then built again from
    // mv_WantedPos with a fresh height shift.
    CAM_INT(v, "mi_CompassIndex") = Cam_i_FirstFreeCompassPoint(self);
    goal = wanted;
    goal.z += ZShift(self, goal.z);
    CAM_VEC(v, "mv_CutGoalPos") = goal;
}

// Step 2 of the blend: this frame's goal by the reason.
void UpdateGoal(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone, int32_t reason)
{
    // Reasons without a case keep the goal that was stored before the blend, so they move towards
    // a fixed point.
    switch (reason)
    {
    case Cut_HeadPoint:
    case Cut_HeadPointB:
        // The head point is worked out again only for a zone with this flag; otherwise the stored
        // goal stands.
        if (Cam_i_VarAt(zone, CameraZone_Var("mb_CameraAtZone").ul_Offset))
        {
            int32_t ok = 0;
            fn_bSetHeadPointDestination(self, &ok);
        }
        break;
    case Cut_Compass:
    case Cut_CompassB:
        if (ZoneType(zone) == ZoneTypeFree)
        {
            float heldBack = 0.0f;
            if (char* hero = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object))))
                std::memcpy(&heldBack, hero + HeroHeldBack, sizeof heldBack);
            // The placing is repeated with the index already chosen, not with a new search, so the
            // camera does not hop between compass points in mid-blend. If neither condition holds,
            // the goal is still refreshed from the last mv_WantedPos.
            if (heldBack != 0.0f || Cam_i_VarAt(zone, CameraZone_Var("mb_CameraAtZone").ul_Offset))
            {
                int32_t ok = 0;
                fn_bPlaceAtCompassPoint(self, &ok, CAM_INT(v, "mi_CompassIndex"), 0, 1);
            }
            MATH_tdst_Vector goal = CAM_VEC(v, "mv_WantedPos");
            goal.z += ZShift(self, goal.z);
            CAM_VEC(v, "mv_CutGoalPos") = goal;
        }
        break;
    case Cut_Circle:
        CircleGoal(self, v, zone);
        break;
    case Cut_Height:
        // Only the height follows the centre; x and y of the goal stay as they were.
        CAM_VEC(v, "mv_CutGoalPos").z = Cam_ZoneCentre(self, v).z;
        break;
    default:
        break;
    }
}

// Step 6 of the blend: the look direction by the reason.
MATH_tdst_Vector LookDirection(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone, int32_t reason,
                               const MATH_tdst_Vector& at, float w)
{
    // Cut_CompassB is not in this list: its goal follows the zone like Cut_Compass, but its look
    // is the plain blend between the stored sights at the end.
    const bool zoneLook = reason == Cut_Circle || reason == Cut_Compass || reason == Cut_Height || reason == Cut_Follow;
    if (zoneLook && ZoneType(zone) == ZoneTypeFree)
    {
        MATH_tdst_Vector look = Cam_Sub(Cam_ZoneLookPoint(self, v, zone), at);
        float lift = 0.0f;
        fnf_GetZoneLookHeight(zone, &lift, -1.0f, 1);
        look.z += lift;
        CAM_VEC(v, "mv_CutGoalSight") = Cam_Unit(look);
        // Circle and compass cuts ease from the start sight. Height and follow cuts return the
        // full look direction at once, whatever the weight, so the camera faces the look point
        // from the first frame.
        if (reason == Cut_Circle || reason == Cut_Compass)
            return Cam_Lerp(CAM_VEC(v, "mv_CutSight"), CAM_VEC(v, "mv_CutGoalSight"), w);
        return look;
    }
    if (reason == Cut_Swing)
    {
        MATH_tdst_Vector look = Cam_Sub(CAM_VEC(v, "mv_HeroPos"), at), turned{}, axis = Up;
        look.z += SwingLift;
        // The swing angle in degrees (mf_SwingAngle, +96) is the height of
        // the event view's side vector.
        const float swing = CAM_VEC(v, "mv_EventViewSide").z;
        // The turn grows with the weight: a swing of 90 degrees has turned the look by 45 at w =
        // 0.5. The result is not of unit length; the caller normalises it.
        AI_MATHVecRotateAxis(&look, &axis, swing * DegreesToRadians * w, &turned);
        CAM_VEC(v, "mv_CutGoalSight") = Cam_Unit(turned);
        return turned;
    }
    return Cam_Lerp(CAM_VEC(v, "mv_CutSight"), CAM_VEC(v, "mv_CutGoalSight"), w);
}
} // namespace

void fn_bClampDistance(OBJ_tdst_GameObject* camera, int32_t* out, float low, float high)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    float& d = CAM_FLOAT(v, "mf_Distance");
    // The upper limit holds in every case, the lower one only under the two flags below. With
    // limits 4 and 9.8, a distance of 2 stays 2 without them and becomes 4 with one set.
    d = std::min(d, high);
    // The output says that the lower limit was in force, not that the distance changed.
    if (CAM_INT(v, "mb_SnapPlacement") || CAM_INT(v, "mb_ClampTrajectory"))
    {
        d = std::max(d, low);
        *out = 1;
    }
}

// One frame of the blend, returning 1 once the weight has reached its end. The order matters:
// weight, goal, position, hero visibility, sight, up, focal, since each later step uses the result
// of an earlier one.
int32_t fn_bBlendToZoneCamera(OBJ_tdst_GameObject* camera, float speed)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return 0;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    const int32_t reason = CAM_INT(v, "mi_CutReason");
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    float& w = CAM_FLOAT(v, "mf_BlendWeight");
    // At speed 1 the weight grows by twice the frame time, so a step of 0.1 adds 0.2 and five such
    // frames finish. The cap makes the end exactly 1.0, which the equality test at the return
    // relies on.
    w = std::min(w + dt * 2.0f * speed, 1.0f);

    UpdateGoal(self, v, zone, reason);
    if (!CAM_INT(v, "mb_LookAtPos") && w < 1.0f)
    {
        int32_t hit = 0;
        const MATH_tdst_Vector here = Cam_Position(self);
        // When something lies between the camera and its goal, the blend is cut short and the
        // camera jumps to the goal this same frame rather than passing through it. With
        // mb_LookAtPos set, the test is left out.
        fn_bTestCameraSegment(self, &hit, CutSlot, &here, &CAM_VEC(v, "mv_CutGoalPos"));
        if (hit)
            w = 1.0f;
    }
    const MATH_tdst_Vector at = Cam_Lerp(CAM_VEC(v, "mv_CutStartPos"), CAM_VEC(v, "mv_CutGoalPos"), w);
    fn_SetCameraPosition(self, &at);

    const MATH_tdst_Vector head = Cam_Add(CAM_VEC(v, "mv_HeroPos"), {0.0f, 0.0f, HeadHeight});
    // Measured from the position just set, so this must come after the move.
    const MATH_tdst_Vector toHead = Cam_Sub(Cam_Position(self), head);
    const float d = std::sqrt(toHead.x * toHead.x + toHead.y * toHead.y + toHead.z * toHead.z);
    if ((reason == Cut_HeadPoint || reason == Cut_HeadPointB) && (d <= HeadRange || w > NearlyDone))
        fn_ShowHero(self, 0);
    else if ((reason == Cut_LeaveHead || reason == Cut_Compass) && (d >= HeadRange || w > NearlyDone))
        fn_ShowHero(self, 1);

    const MATH_tdst_Vector look = Cam_Unit(LookDirection(self, v, zone, reason, at, w));
    MATH_tdst_Vector up = Up;
    const MATH_tdst_Vector cutUp = CAM_VEC(v, "mv_CutUp");
    // A zero mv_CutUp means that no own up vector was given, and the world vertical stays.
    if ((reason == Cut_LetterboxA || reason == Cut_LetterboxB) &&
        (cutUp.x != 0.0f || cutUp.y != 0.0f || cutUp.z != 0.0f))
        up = Cam_Lerp(CAM_VEC(v, "mv_LetterboxVector"), cutUp, w);
    // The sight goes in with the world vertical first; the up vector follows separately because
    // the conversion below needs the camera's new axes.
    AI_OBJSetSightAndUp(self, &look, &Up);
    CAM_VEC(v, "mv_Sight") = look;
    // For a nonzero kind, the up vector is read as given in the camera's own axes and is turned
    // into world space before it is set.
    if (CAM_INT(v, "mi_CutKind"))
    {
        MATH_tdst_Vector world{};
        AI_MATHVecLocalToWorld(self, &up, &world);
        up = world;
    }
    AI_OBJSetUp(self, &up);
    const float saved = CAM_FLOAT(v, "mf_SavedFocal");
    // A straight blend from the saved focal: from 1.0 to 0.6, the halfway value is 0.8.
    AI_VIEWSetFocal(0, saved + (CAM_FLOAT(v, "mf_CutGoalFocal") - saved) * w);
    return w == 1.0f ? 1 : 0;
}

void fn_SnapToZoneCamera(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    if (!zone || !CAM_OBJ(v, "mg_Target").Get())
        return;
    // The search comes first because the goal below is built from the mv_WantedPos it leaves. If
    // no point is free, the index becomes -1 and the stored goal, sight and weight stay untouched.
    const int32_t index = Cam_i_FirstFreeCompassPoint(self);
    if (index == CompassCount)
    {
        CAM_INT(v, "mi_CompassIndex") = -1;
        return;
    }
    CAM_INT(v, "mi_CompassIndex") = index;
    MATH_tdst_Vector goal = CAM_VEC(v, "mv_WantedPos");
    fn_GetZoneFocal(zone, &CAM_FLOAT(v, "mf_CutGoalFocal"));
    goal.z += ZShift(self, goal.z);
    CAM_VEC(v, "mv_CutGoalPos") = goal;
    MATH_tdst_Vector look = Cam_Sub(Cam_ZoneLookPoint(self, v, zone), goal);
    float lift = 0.0f;
    fnf_GetZoneLookHeight(zone, &lift, CAM_FLOAT(v, "mf_Distance"), 1);
    look.z += lift;
    CAM_VEC(v, "mv_CutGoalSight") = Cam_Unit(look);
    Cam_TurnOppositeStart(v);
    CAM_VEC(v, "mv_Sight") = CAM_VEC(v, "mv_CutGoalSight");
    // Weight 1 and reason -1 turn the blend step into a plain placing: no goal is worked out
    // again, the wall test is skipped, the hero's visibility is left alone and the speed passed
    // has no effect.
    CAM_FLOAT(v, "mf_BlendWeight") = 1.0f;
    CAM_INT(v, "mi_CutReason") = -1;
    fn_bBlendToZoneCamera(self, 2.0f);
}

void fn_bSetHeadPointDestination(OBJ_tdst_GameObject* camera, int32_t* ok)
{
    *ok = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    // A reference, so each pull-back below changes the stored goal directly. Without a zone, the
    // goal and the sight are already written although ok stays 0.
    MATH_tdst_Vector& goal = CAM_VEC(v, "mv_CutGoalPos");
    goal = Cam_Add(CAM_VEC(v, "mv_HeroPos"), {0.0f, 0.0f, HeadHeight});
    if (hero)
        AI_OBJGetSight(hero, &CAM_VEC(v, "mv_CutGoalSight"));
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    if (!zone)
        return;
    fn_GetZoneFocal(zone, &CAM_FLOAT(v, "mf_CutGoalFocal"));
    const MATH_tdst_Vector sight = CAM_VEC(v, "mv_CutGoalSight");
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    // Without hero variables the state counts as 0 and takes the general branch with the ray test.
    const int32_t state = hv ? *SCR_pVar<int32_t>(hv, Hero_Var("mi_State")) : 0;
    if (state == HeroStateLedge)
        goal = Cam_Sub(goal, Cam_Scaled(sight, 0.5f));
    else if (state == 1092 || state == 1093)
        goal = Cam_Sub(goal, Cam_Scaled(sight, 0.25f));
    else
    {
        const MATH_tdst_Vector back = Cam_Scaled(sight, 0.75f);
        int32_t hit = 0;
        // The ray runs from the head point forwards along the sight. Only when it hits is the goal
        // drawn back by the same vector, so that the view does not start right at an obstacle.
        fn_bTestCameraRay(self, &hit, -1, &goal, &back, -1, 0, 0, CutFlags);
        if (hit)
            goal = Cam_Sub(goal, back);
    }
    Cam_TurnOppositeStart(v);
    *ok = 1;
}
