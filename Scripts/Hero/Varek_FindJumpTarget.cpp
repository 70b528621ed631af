// Where a jump from the ground lands or grabs: the edges in front of the
// hero give a grab point or a landing point (two variants of the search),
// and a step-down point beside and behind him. They only leave points in
// his variables and on the markers.
#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Far = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
// Start value for the best distances. A candidate must be nearer than this to be taken.
constexpr float NoneYet = 100.0f;

enum Ref : uint32_t
{
    Marker,
    GrabMarker,
    LandingMarker,
    RayObject,
};
// The order must follow Ref. The names do not line up with the keys: index GrabMarker selects
// Edge_C_CornerMarker0, and Edge_C_GrabMarker belongs to Marker.
SCR_tdst_ObjectRef g_Refs[] = {
    {Edge_C_GrabMarker}, {Edge_C_CornerMarker0}, {Edge_C_CornerMarker1}, {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;

// The second search keeps its best points on markers of its own.
MATH_tdst_Vector g_st_GrabB = Far, g_st_LandingB = Far;

// Nothing lies in the 1.5 m below the point half-way to P, raised by 0.5.
bool FreeBelow(const MATH_tdst_Vector& pos, const MATH_tdst_Vector& p)
{
    MATH_tdst_Vector from = Scaled(Add(pos, p), 0.5f), ray = {0, 0, -1.5f};
    from.z = p.z + 0.5f;
    return !AI_COLRayCastVector(g_Refs[RayObject].pst_Object, &from, &ray, -1, 0, 0, 1);
}

// The shared search; `second` selects the variant of the B routine.
void Search(OBJ_tdst_GameObject* hero, char* v, bool second)
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    MATH_tdst_Vector& result = HERO_VEC(v, "mv_JumpAimPoint");
    result = second ? Far : MATH_tdst_Vector{pos.x, pos.y, pos.z - 100.0f};
    // The reference is the height candidates are measured against. It starts far below the hero,
    // so the first candidate is not refused for its height, and rises or falls to each grab point
    // taken.
    float bestGrab = NoneYet, bestLanding = NoneYet, reference = second ? -100000.0f : result.z;
    const float minDistance = HERO_FLOAT(v, "mf_JumpMinDistance");
    const float maxDistance = HERO_FLOAT(v, "mf_JumpMaxDistance");
    const float defaultDistance = HERO_FLOAT(v, "mf_JumpDefaultDistance");
    MATH_tdst_Vector centre = {0, 0, 3.2f};
    AI_COLLineEvtFindInFrontBox(hero, 0, &centre, -6.4f, maxDistance);
    MATH_tdst_Vector axis;
    AI_OBJGetHorizontal(hero, &axis);
    MATH_tdst_Vector grab = Far;
    const int32_t count = AI_COLLineEvtGetCount(hero, 0);
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
        if (AI_COLLineEvtGetKind(hero, 0, i) != Edge_C_Segment || !(flags & Edge_C_Grabbable))
            continue;
        const MATH_tdst_Vector d = Edge_st_Direction(hero, 0, i);
        const bool along = Dot(d, sight) > 0.0f;
        // Lines running against his sight can be grabbed, and so can reversible ones in either
        // direction. The rest are landing lines.
        const bool grabLine = !along || (flags & Edge_C_Reversible);
        const MATH_tdst_Vector e0 = Edge_st_End(hero, 0, i, 0), e1 = Edge_st_End(hero, 0, i, 1);
        MATH_tdst_Vector p;
        // The plane passes through the hero with his first axis as normal, so p is where the line
        // crosses the plane straight ahead of him. A zero p is treated as a miss.
        AI_MATHSegmentPlaneIntersect(&pos, &axis, &e0, &e1, &p);
        Edge_PlaceMarker(g_Refs[Marker].pst_Object, p);
        if (AI_MATHVecIsZero(&p))
            continue;
        // With a grab taken at height 5, points below 4 are skipped. The second search applies
        // this to grab lines only, and the outcome can depend on the order of the lines.
        if ((!second || grabLine) && p.z < reference - 1.0f)
            continue;
        const float dist = std::hypot(p.x - pos.x, p.y - pos.y);
        const float rise = p.z - pos.z;
        if (grabLine)
        {
            // The first search accepts points less than 0.5 above him. Higher ones need flags
            // equal to exactly 0x1000, not merely containing that bit, and a distance between 0.5
            // and 5.
            const bool window = second || rise < 0.5f || (flags == 0x1000 && dist > 0.5f && dist < 5.0f);
            int32_t room = 0;
            // Turned round when needed so that it points against his sight, whichever way the line
            // was laid.
            const MATH_tdst_Vector out = Hero_st_Flat(along ? Scaled(d, -1.0f) : d);
            // The room test stands last, so it runs only for points that are nearer than the best
            // so far.
            if (!window || dist >= bestGrab || !fn_bHasRoomToHang(hero, &room, &p, &out, 1.5f))
                continue;
            if (second && !FreeBelow(pos, p))
                continue;
            grab = p;
            bestGrab = dist;
            reference = p.z;
            if (second)
                g_st_GrabB = p;
            else
                Edge_PlaceMarker(g_Refs[GrabMarker].pst_Object, p);
            continue;
        }
        // The nearest landing point wins; the first search also ignores those within the minimum
        // distance.
        if (dist >= bestLanding || (!second && dist <= minDistance))
            continue;
        if (second && (rise >= 0.5f || !FreeBelow(pos, p)))
            continue;
        bestLanding = dist;
        if (second)
            g_st_LandingB = p;
        else
            Edge_PlaceMarker(g_Refs[LandingMarker].pst_Object, p);
    }
    const MATH_tdst_Vector ahead = Add(pos, Scaled(sight, defaultDistance));
    if (second)
    {
        // Without a landing line nearer than 2.0 the result stays at the far point it was given at
        // the start.
        if (bestLanding < 2.0f)
            result = bestGrab < maxDistance ? grab : ahead;
        return;
    }
    // If no grab point is nearer than maxDistance, the jump goes the default distance straight
    // ahead: with bestGrab still 100 and a maximum of 6, the result is ahead.
    if (bestLanding <= minDistance || bestGrab >= maxDistance)
    {
        EmptyRoutine("Varek_FindJumpTarget : no grab point, default jump.");
        result = ahead;
    }
    else
        result = bestGrab < maxDistance ? grab : MATH_tdst_Vector{Hero_f_FarPoint, Hero_f_FarPoint, result.z};
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, result);
}
} // namespace

int32_t Varek_FindJumpTarget()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    if (char* v = Hero_pc_CurrentVars(); hero && v)
        Search(hero, v, false);
    return 1000;
}

int32_t Varek_FindJumpTargetB()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    if (char* v = Hero_pc_CurrentVars(); hero && v)
        Search(hero, v, true);
    return 1000;
}

int32_t Varek_ProbeSideLanding()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    MATH_tdst_Vector& result = HERO_VEC(v, "mv_SideLandingPoint");
    // Zero stands for no landing point, and the early returns below leave it so.
    result = {0, 0, 0};
    // Half a unit backward in the hero's own axes, turned into a world vector below.
    MATH_tdst_Vector up, axis, back, local = {0, -0.5f, 0};
    AI_OBJGetUp(hero, &up);
    AI_OBJGetHorizontal(hero, &axis);
    AI_MATHVecLocalToWorld(hero, &local, &back);
    OBJ_tdst_GameObject* caster = g_Refs[RayObject].pst_Object;
    // A stick at exactly 0 counts as the positive side.
    const float side = HERO_VEC(v, "mv_Stick").x < 0.0f ? -1.0f : 1.0f;
    // The path is probed in three legs: from one unit along his up axis, one unit sideways, then
    // half a unit back, then 1.5 down. The first two must be clear, and each leg starts where the
    // last one ended.
    MATH_tdst_Vector from = Add(Edge_st_Position(hero), up), ray = Scaled(axis, side);
    if (AI_COLRayCastVector(caster, &from, &ray, -1, 0, 0, 1))
        return 1000;
    from = Add(from, ray);
    if (AI_COLRayCastVector(caster, &from, &back, -1, 0, 0, 1))
        return 1000;
    from = Add(from, back);
    MATH_tdst_Vector down = {0, 0, -1.5f};
    OBJ_tdst_GameObject* hit = AI_COLRayCastVector(caster, &from, &down, -1, 0, 0, 1);
    OBJ_tdst_GameObject* held = HERO_OBJ(v, "mo_HangObject");
    // The object he is holding does not count as ground. The hit point is read from the caster, so
    // no other cast may come between it and the downward ray.
    if (hit && hit != held)
        AI_COLGetRayHitPoint(caster, &result);
    return 1000;
}
