// Placement of the camera on the circle around the point it looks at, in
// eight compass directions taken from the hero's facing, pulled in when a
// wall stands between that point and the camera.
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <bit>
#include <cmath>

namespace
{
// Index 0 is one float step above pi: the camera sits exactly behind only
// up to that step.
const float CompassAngles[] = {
    std::bit_cast<float>(0x40490FDCu), 0.0f,
    std::bit_cast<float>(0x3FC90FD8u), std::bit_cast<float>(0x4096CBE4u),
    std::bit_cast<float>(0x407B53D2u), std::bit_cast<float>(0x3F490FD8u),
    std::bit_cast<float>(0x4016CBE2u), std::bit_cast<float>(0x40AFEDDFu),
};
// Bounds the index before CompassAngles is read, so it has to match the number of entries in that
// table.
constexpr int32_t CompassCount = 8;
// The camera stands this far beyond its distance value from the centre.
constexpr float OrbitBase = 8.0f;
constexpr int32_t HeroStateLedge = 1091;
constexpr float LedgeRayGap = 1.0f;
constexpr float RayGap = 0.1f;
constexpr float QuarterTurn = 1.5707960f;
// Any other source value selects the camera's own target offset and minimum distance instead of
// the zone's.
constexpr int32_t SourceZone = 0;
constexpr float CurveGap = 0.2f;

float Horizontal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

MATH_tdst_Vector HeroSight()
{
    // Without a hero the sight stays on the +y axis, which keeps the angle computed from it
    // defined.
    MATH_tdst_Vector sight{0, 1, 0};
    if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object))
        AI_OBJGetSight(hero, &sight);
    return sight;
}

int32_t HeroState()
{
    const char* hero = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
    return hero ? *SCR_pVar<int32_t>(const_cast<char*>(hero), Hero_Var("mi_State")) : 0;
}

// The horizontal offset from the centre for the direction and distance.
MATH_tdst_Vector CompassOffset(float heroAngle, float theta, float distance)
{
    // Turns a vector along +y of length distance + 8, so a distance of 4 gives a radius of 12. The
    // axis flips with the sign of heroAngle: counted about +z, the whole turn is heroAngle - theta
    // for an angle of zero or more and heroAngle + theta below zero. With theta 0 both cases come
    // to heroAngle itself.
    const MATH_tdst_Vector radial{0.0f, distance + OrbitBase, 0.0f};
    MATH_tdst_Vector axis{0.0f, 0.0f, heroAngle >= 0.0f ? -1.0f : 1.0f};
    const float turn = heroAngle >= 0.0f ? theta - heroAngle : theta + heroAngle;
    MATH_tdst_Vector out{};
    AI_MATHVecRotateAxis(&radial, &axis, turn, &out);
    return out;
}

// The placement both forms share; clamped accepts any wall distance.
void PlaceAtCompassPoint(OBJ_tdst_GameObject* camera, int32_t* ok, int32_t index, int32_t source, int32_t writeBack,
                         bool clamped)
{
    *ok = 0;
    SCR_tdst_ProcGuard g(camera);
    // *ok is already 0 here, so a refused guard or an index such as -1 reports failure before the
    // table is read.
    if (!g || index < 0 || index >= CompassCount)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    MATH_tdst_Vector centre{};
    fn_GetTargetPoint(self, &centre, CAM_OBJ(v, "mg_Target").Get());
    float dmin = 0.0f;
    if (source != SourceZone)
    {
        centre = Cam_Add(centre, CAM_VEC(v, "mv_TargetOffset"));
        dmin = CAM_FLOAT(v, "mf_MinDistance");
        // With the camera's own source a trial always begins at the minimum distance; the zone
        // source below keeps a larger distance and only raises one that is too small.
        if (writeBack)
            CAM_FLOAT(v, "mf_Distance") = dmin;
    }
    else
    {
        MATH_tdst_Vector offset{};
        fn_GetZoneOffset(self, &offset, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
        centre = Cam_Add(centre, offset);
        dmin = Cam_f_VarAt(CAM_OBJ(v, "mg_Zone").Get(), CameraZone_Var("mf_ZoneMinDistance").ul_Offset);
        if (writeBack && CAM_FLOAT(v, "mf_Distance") < dmin)
            CAM_FLOAT(v, "mf_Distance") = dmin;
    }
    const MATH_tdst_Vector yAxis{0.0f, OrbitBase, 0.0f}, up{0.0f, 0.0f, 1.0f};
    const MATH_tdst_Vector sight = HeroSight();
    const float heroAngle = AI_MATHVecAngleSigned(&yAxis, &sight, &up);
    const float theta = CompassAngles[index];
    // Uses mf_Distance as it stands now, including what an earlier call with writeBack left there.
    MATH_tdst_Vector position = Cam_Add(centre, CompassOffset(heroAngle, theta, CAM_FLOAT(v, "mf_Distance")));

    // The height shift goes into the ray test only. The stored position stays unshifted, and
    // SetGoal and fn_PlaceBehindTarget add the shift themselves; adding it here as well would
    // count it twice.
    float shift = 0.0f;
    fnf_ComputeZShift(self, &shift, position.z, source != SourceZone ? 1 : 0);
    const MATH_tdst_Vector d{position.x - centre.x, position.y - centre.y, position.z + shift - centre.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float gap = HeroState() == HeroStateLedge ? LedgeRayGap : RayGap;
    int32_t hit = 0;
    // A zero length would divide by zero below, so no ray is cast and the point counts as free.
    if (length > 0.0f)
    {
        // The ray starts a gap away from the centre and still ends at the camera's point: with
        // length 12 and gap 0.1 it starts at 0.1 and runs 11.9.
        const float startScale = gap / length, rayScale = (length - gap) / length;
        const MATH_tdst_Vector origin{centre.x + d.x * startScale, centre.y + d.y * startScale,
                                      centre.z + d.z * startScale};
        const MATH_tdst_Vector ray{d.x * rayScale, d.y * rayScale, d.z * rayScale};
        fn_bTestCameraRay(self, &hit, -1, &origin, &ray, -1, 0, 0, 0);
    }
    if (hit)
    {
        MATH_tdst_Vector point{};
        AI_COLGetRayHitPoint(self, &point);
        const float h = Horizontal(centre, point);
        const float clearance = CAM_FLOAT(v, "mf_WallClearance");
        // A strict point needs room for more than the minimum distance in front of the wall. With
        // dmin 2 and clearance 0.5 the hit must lie beyond 10.5; a hit at 12 gives distance 3.5,
        // hence a radius of 11.5. On refusal *ok stays 0, but a distance written above is kept.
        if (!clamped && h <= OrbitBase + dmin + clearance)
            return;
        if (writeBack)
            CAM_FLOAT(v, "mf_Distance") = h - clearance - OrbitBase;
        position = Cam_Add(centre, CompassOffset(heroAngle, theta, CAM_FLOAT(v, "mf_Distance")));
    }
    if (writeBack)
        CAM_VEC(v, "mv_WantedPos") = position;
    *ok = 1;
}
} // namespace

// A target that runs the hero's model yields the stored mv_HeroPos instead of the object's own
// position. An unresolved target gives the zero vector, which callers cannot tell from a real
// point at the origin.
MATH_tdst_Vector Cam_st_TargetPoint(char* v, OBJ_tdst_GameObject* object)
{
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(object);
    if (!target)
        return {};
    const AI_tdst_Instance* instance = AI_ActorCodeToInstance(target);
    AI_tdst_Model* heroModel = SCR_pst_ModelOfKey(Camera_C_HeroModel);
    if (instance && heroModel && instance->pst_Model.Get() == heroModel)
        return CAM_VEC(v, "mv_HeroPos");
    return Cam_Position(target);
}

void fn_GetTargetPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = Cam_st_TargetPoint(g.Vars(), object);
}

// Interpolates by horizontal distance from the target: mf_Combat_NearValue at the minimum
// distance, mf_Combat_FarValue at the top of the range. With minimum 2, maximum 12.2 and a point
// 15 away, the range is 10 and t = (15 - 8 - 2) / 10 = 0.5, halfway between the two. t is not
// clamped, so points outside the range extrapolate.
void fn_fGetDistanceHeightBlend(OBJ_tdst_GameObject* camera, float* out, const MATH_tdst_Vector* point)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    MATH_tdst_Vector from{}, to = *point;
    if (OBJ_tdst_GameObject* target = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Target").Get()))
        AI_OBJGetPos(target, &from);
    // A zero vector asks for the camera's own position, so the world origin itself cannot be
    // passed as a point.
    if (to.x == 0.0f && to.y == 0.0f && to.z == 0.0f)
        AI_OBJGetPos(g.pst_Object, &to);
    const float far = CAM_FLOAT(v, "mf_Combat_FarValue"), near = CAM_FLOAT(v, "mf_Combat_NearValue");
    const float range = CAM_FLOAT(v, "mf_MaxDistance") - CAM_FLOAT(v, "mf_MinDistance") - CurveGap;
    // A range of zero in the data would divide by zero: the near value.
    const float t = range != 0.0f ? (Horizontal(from, to) - OrbitBase - CAM_FLOAT(v, "mf_MinDistance")) / range : 0.0f;
    *out = far + (near - far) * (1.0f - t);
}

void fn_bPlaceAtCompassPoint(OBJ_tdst_GameObject* camera, int32_t* ok, int32_t index, int32_t source, int32_t writeBack)
{
    PlaceAtCompassPoint(camera, ok, index, source, writeBack, false);
}

// Succeeds for each valid index once the guard holds, because a near wall only shortens the
// distance and never refuses the point.
void fn_PlaceAtCompassPointClamped(OBJ_tdst_GameObject* camera, int32_t* ok, int32_t index, int32_t source,
                                   int32_t writeBack)
{
    PlaceAtCompassPoint(camera, ok, index, source, writeBack, true);
}

void fn_iPlaceAtNearestCompassPoint(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    MATH_tdst_Vector positions[CompassCount]{};
    bool free[CompassCount]{};
    bool anyFree = false;
    // Each trial writes mf_Distance and mv_WantedPos, so the positions are copied out as the loop
    // goes, and a trial starts from the distance the one before it left.
    for (int32_t i = 0; i < CompassCount; i++)
    {
        int32_t ok = 0;
        fn_bPlaceAtCompassPoint(self, &ok, i, SourceZone, 1);
        free[i] = ok != 0;
        anyFree = anyFree || free[i];
        if (ok)
            positions[i] = CAM_VEC(v, "mv_WantedPos");
    }
    // With all eight refused, the first clamped placement that succeeds is taken, however close
    // its wall is.
    if (!anyFree)
    {
        for (int32_t i = 0; i < CompassCount; i++)
        {
            int32_t ok = 0;
            fn_PlaceAtCompassPointClamped(self, &ok, i, SourceZone, 1);
            if (ok)
            {
                *out = i;
                return;
            }
        }
        return;
    }
    MATH_tdst_Vector here{};
    AI_OBJGetPos(self, &here);
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < CompassCount; i++)
    {
        if (!free[i])
            continue;
        const float d = Horizontal(here, positions[i]);
        // The strict comparison keeps the lower index when two points are equally near; height
        // plays no part.
        if (best < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    int32_t ok = 0;
    // The camera's variables still hold the last successful trial, so the chosen point is placed
    // once more to make them describe it.
    fn_bPlaceAtCompassPoint(self, &ok, best, SourceZone, 1);
    *out = best;
}

// Tries the points in index order, starting behind the hero, and turns the first free one into
// goal position and sight. If none is free, mv_WantedPos keeps its former value and the goal is
// built from that.
void fn_PlaceBehindTarget(OBJ_tdst_GameObject* camera, int32_t keepFacing)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    MATH_tdst_Vector target{};
    fn_GetTargetPoint(self, &target, CAM_OBJ(v, "mg_Target").Get());
    int32_t start = 0;
    if (keepFacing)
    {
        MATH_tdst_Vector sight{};
        AI_OBJGetSight(self, &sight);
        const MATH_tdst_Vector heroSight = HeroSight(), up{0.0f, 0.0f, 1.0f};
        const float a = AI_MATHVecAngleSigned(&sight, &heroSight, &up);
        // A camera that looks more than a quarter turn away from the hero's facing skips index 0,
        // so it is not thrown round to the hero's back.
        if (a > QuarterTurn || a < -QuarterTurn)
            start = 1;
    }
    for (int32_t i = start; i < CompassCount; i++)
    {
        int32_t ok = 0;
        fn_bPlaceAtCompassPoint(self, &ok, i, 1, 1);
        if (ok)
            break;
    }
    MATH_tdst_Vector goal = CAM_VEC(v, "mv_WantedPos");
    float shift = 0.0f;
    fnf_ComputeZShift(self, &shift, goal.z, 1);
    goal.z += shift;
    // Both forms are kept: the shifted goal here and the unshifted one below, which a sequence cut
    // later takes as its goal.
    CAM_VEC(v, "mv_GoalPos") = goal;
    CAM_VEC(v, "mv_GoalPosNoShift") = CAM_VEC(v, "mv_WantedPos");

    // From the raw target point: the target offset stays out of the sight.
    MATH_tdst_Vector look{target.x - goal.x, target.y - goal.y, target.z - goal.z};
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    float lift = 0.0f;
    // The zero vector makes the lift depend on where the camera stands now, not on the new goal.
    fn_fGetDistanceHeightBlend(self, &lift, &zero);
    look.z += lift;
    AI_MATHVecNormalize(&look, &CAM_VEC(v, "mv_GoalSight"));
}
