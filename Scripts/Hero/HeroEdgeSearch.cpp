// Where the usable edges around the hero are: a cone scan to turn toward,
// the edge to jump to, the ledge below the feet, the edge that continues
// the held one at a corner and where to change over, the edge at the jump
// target and the hang point below the edge ahead. None changes the hero's
// behaviour; the markers show what was found.
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "HeroEdges.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroRope.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// This is the "nothing found" value for points. Its x is compared exactly against Hero_f_FarPoint,
// so it must be passed on unrounded.
constexpr MATH_tdst_Vector Far = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr float Pi = 3.14159265f;
// Sizes both result arrays in fn_iGetConnectedEdge and caps the loop that reads them.
constexpr int32_t MostAtCorner = 10;

// Indexes into g_Refs, so the two lists must keep the same order.
enum Ref : uint32_t
{
    Marker,
    EndMarker0,
    EndMarker1,
    RayObject,
};
SCR_tdst_ObjectRef g_Refs[] = {
    {Edge_C_GrabMarker}, {Edge_C_CornerMarker0}, {Edge_C_CornerMarker1}, {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Model* g_NarrowModels[2] = {};

// The narrow models are looked up again only when the refresh of the object references reports
// true. Searches call this before they touch g_Refs or g_NarrowModels.
void Resolve()
{
    if (Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
    {
        g_NarrowModels[0] = SCR_pst_ModelOfKey(0x080015ab);
        g_NarrowModels[1] = SCR_pst_ModelOfKey(0x32002572);
    }
}

void Place(uint32_t ref, const MATH_tdst_Vector& at)
{
    Edge_PlaceMarker(g_Refs[ref].pst_Object, at);
}

bool IsSegment(OBJ_tdst_GameObject* hero, int32_t slot, int32_t i)
{
    return AI_COLLineEvtGetKind(hero, slot, i) == Edge_C_Segment;
}

// The edge's direction, reversed for a reversible edge running along the sight.
MATH_tdst_Vector FacingDirection(const MATH_tdst_Vector& d, int32_t flags, const MATH_tdst_Vector& sight)
{
    return (flags & Edge_C_Reversible) && Dot(d, sight) > 0.0f ? Scaled(d, -1.0f) : d;
}

// Null objects and models that were not resolved are skipped, so either simply answers false.
bool HasNarrowModel(OBJ_tdst_GameObject* o)
{
    for (AI_tdst_Model* m : g_NarrowModels)
        if (o && m && AI_AIHasModel(o, m))
            return true;
    return false;
}

// The first matching test wins, so the order matters for edges carrying several flags: 0x1400 has
// both 0x400 and the swing pole bit 0x1000 and answers 4, not 0x10.
int32_t JumpHangType(int32_t flags)
{
    if (flags & 0x3c00c)
        return 2;
    if (flags & 0x400)
        return 4;
    if (flags & 0x80000)
        return 8;
    if (flags & Edge_C_SwingPole)
        return 0x10;
    return 1;
}
} // namespace

// Of the edges matching the mask, picks the one whose nearest point lies at the smallest angle to
// the scan direction; distance only filters. The answer is a flat unit direction, or zero when no
// edge qualifies.
MATH_tdst_Vector* fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                                    const MATH_tdst_Vector* scanDirection, float halfWidth,
                                                    float range, float maxAngle, int32_t mask)
{
    *out = Zero;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return out;
    Resolve();
    // A direction that is not of unit length is only reported; the scan still runs.
    if (std::fabs(Length(*scanDirection) - 1.0f) > 0.0001f)
        EmptyRoutine("Varek->fn_vScanForNearbyAutoOrientObject : v_ScanDirection is not normalized.");
    // In the hero's local space ahead is negative y, so the box runs from -range to 0.
    MATH_tdst_Vector lo = {-halfWidth, -range, -5.0f}, hi = {halfWidth, 0.0f, 2.0f};
    // Refills query slot 0, which the other searches here use as well, so result indices from an
    // earlier one must not be kept across this call.
    AI_COLLineEvtFindInBox(hero, 0, &lo, &hi);
    const MATH_tdst_Vector pos = Edge_st_Position(hero);
    float bestAngle = Pi;
    const int32_t count = AI_COLLineEvtGetCount(hero, 0);
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
        if (!IsSegment(hero, 0, i) || !(flags & mask))
            continue;
        MATH_tdst_Vector p;
        AI_COLLineEvtGetNearestPointTo(hero, 0, i, const_cast<MATH_tdst_Vector*>(&pos), &p);
        Place(Marker, p);
        // An exact comparison, not a mask test: only edges with this flag and no other are turned
        // upward and must reach at least 2 units above the nearest point. With end 1 at z 5 and
        // the point at z 3.5, the edge is skipped.
        if (flags == 0x10)
        {
            MATH_tdst_Vector up = Up;
            AI_COLLineEvtOrient(hero, 0, i, &up);
            if (Edge_st_End(hero, 0, i, 1).z - p.z < 2.0f)
                continue;
        }
        const MATH_tdst_Vector a = Sub(p, pos);
        // Trims the corners of the box: with a half width of 3 and a range of 4, a point at (3,
        // -4) is 5 away and is dropped.
        if (Length(a) >= range)
            continue;
        const float angle = AI_MATHVecAngle(&a, scanDirection);
        if (angle >= bestAngle || angle >= maxAngle)
            continue;
        *out = {a.x, a.y, 0.0f};
        AI_MATHVecNormalizeXY(out);
        bestAngle = angle;
    }
    return out;
}

// Chooses the grabbable edge point that lies closest in angle to the sight, within the given
// distance and height limits. Besides out it sets mv_HangPoint, which becomes the far point when
// nothing fits; mv_LedgeDirection and mi_HangType are written only for an accepted edge and
// otherwise keep their old values.
MATH_tdst_Vector* fn_vFindHangPointAhead(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float minDistance,
                                         float maxDistance, float minHeight, float maxHeight)
{
    *out = Far;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return out;
    Resolve();
    char* v = guard.Vars();
    MATH_tdst_Vector lo = {-0.3f, -maxDistance, minHeight}, hi = {0.3f, -minDistance, maxHeight};
    AI_COLLineEvtFindInBox(hero, 0, &lo, &hi);
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    float bestAngle = 2.0f * Pi;
    const int32_t count = AI_COLLineEvtGetCount(hero, 0);
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
        if (!IsSegment(hero, 0, i) || !(flags & Edge_C_Grabbable))
            continue;
        const MATH_tdst_Vector d = FacingDirection(Edge_st_Direction(hero, 0, i), flags, sight);
        const MATH_tdst_Vector back = Scaled(d, -1.0f);
        // The edge must face the hero to within 60 degrees (1.047198 radians), except for edges
        // with either bit of 0x81000, which may be grabbed from any angle.
        if (!(flags & 0x81000) && AI_MATHVecAngle(&sight, &back) >= 1.047198f)
            continue;
        MATH_tdst_Vector e0, e1;
        AI_COLLineEvtGetEnds(hero, 0, i, &e0, &e1);
        // Onto the plane facing the edge, then up or down onto the edge's own plane.
        MATH_tdst_Vector onFace, onEdgePlane, pt;
        AI_MATHProjectOnPlaneAlong(&pos, &e0, &d, &d, &onFace);
        // This plane contains both the edge and its facing direction. Moving vertically onto it
        // keeps the hero's sideways position on a sloping edge, where a direct nearest point would
        // slide along the slope.
        const MATH_tdst_Vector normal = Cross(Sub(e1, e0), d);
        AI_MATHProjectOnPlaneAlong(&onFace, &e0, &normal, &Up, &onEdgePlane);
        AI_MATHClosestPointOnSegmentMargin(&onEdgePlane, &e0, &e1, 0.5f, &pt);
        Place(Marker, pt);
        const float rise = pt.z - pos.z;
        // The box only selects edges; the point chosen on one can still lie outside the height
        // limits.
        if (rise < minHeight || rise > maxHeight)
            continue;
        MATH_tdst_Vector offset = {pt.x - pos.x, pt.y - pos.y, 0.0f};
        float dist = Length(offset);
        // A point straight above or below has no horizontal direction to measure, so it is ranked
        // as if 1 radian off the sight. An edge more nearly ahead than that beats it.
        const bool zero = dist == 0.0f;
        const float angle = zero ? 1.0f : AI_MATHVecAngle(&sight, &offset);
        // Points behind the hero get a negative distance, so a negative minDistance admits them:
        // 0.4 behind becomes -0.4 and passes a minimum of -0.5.
        if (!zero && Dot(offset, sight) < 0.0f)
            dist = -dist;
        // On an object with a narrow model, an edge no more than 2.75 above the hero counts only
        // from 0.5 behind to 0.7 ahead.
        if (HasNarrowModel(AI_COLLineEvtGetObject(hero, 0, i)) && rise <= 2.75f && (dist < -0.5f || dist > 0.7f))
            continue;
        if (dist < minDistance || dist > maxDistance || angle >= bestAngle)
            continue;
        bestAngle = angle;
        *out = pt;
        // Stored together with each better point, so direction and type belong to the edge finally
        // answered.
        HERO_VEC(v, "mv_LedgeDirection") = d;
        HERO_INT(v, "mi_HangType") = JumpHangType(flags);
    }
    HERO_VEC(v, "mv_HangPoint") = *out;
    return out;
}

// Finds the highest edge that crosses the vertical plane through the hero, is not below the ground
// and faces him. Returns that edge's flags, which cannot be 0 because they passed the mask test,
// and overwrites mv_HangPoint even when nothing is found.
int32_t fn_iFindLedgeBelow(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    char* v = guard.Vars();
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    float floor = 9.0f;
    MATH_tdst_Vector behind = {0, 0.1f, 0}, origin;
    AI_MATHPointLocalToWorld(hero, &behind, &origin);
    MATH_tdst_Vector ray = {0, 0, -9.0f};
    if (AI_COLRayCastVector(g_Refs[RayObject].pst_Object, &origin, &ray, -1, 0, 0, 1))
    {
        MATH_tdst_Vector hit;
        AI_COLGetRayHitPoint(g_Refs[RayObject].pst_Object, &hit);
        // Depth of the ground below the hero plus 0.1 of slack; edges deeper than this are
        // ignored. At z 10 with a hit at z 7 it is 3.1. Without a hit the limit stays 9.
        floor = pos.z - hit.z + 0.1f;
    }
    MATH_tdst_Vector lo = {-0.1f, -0.7f, -9.5f}, hi = {0.1f, 0.5f, 0.5f};
    AI_COLLineEvtFindInBox(hero, 0, &lo, &hi);
    MATH_tdst_Vector axis;
    AI_OBJGetHorizontal(hero, &axis);
    MATH_tdst_Vector best = Far;
    bool found = false;
    const int32_t count = AI_COLLineEvtGetCount(hero, 0);
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
        // Both ends in one call: a segment answers 1, anything else 0.
        MATH_tdst_Vector e0, e1;
        if (!(flags & (0x43e00f | Edge_C_SwingPole)) || !AI_COLLineEvtGetEnds(hero, 0, i, &e0, &e1))
            continue;
        MATH_tdst_Vector pt;
        fn_GetLinePlanePoint(hero, &pt, &pos, &axis, &e0, &e1);
        // The far point in x means the edge does not cross the plane. Crossings 0.5 or more above
        // the hero are dropped too.
        if (pt.x == Hero_f_FarPoint || pt.z - pos.z >= 0.5f || pos.z - pt.z > floor)
            continue;
        // The found test keeps the far point, which best starts with, out of the height
        // comparison.
        if (found && pt.z <= best.z)
            continue;
        // A reversible edge is taken to face the hero outright, so the test below only turns away
        // edges with a fixed direction.
        const MATH_tdst_Vector d = (flags & Edge_C_Reversible) ? Scaled(sight, -1.0f) : Edge_st_Direction(hero, 0, i);
        if (Dot(d, sight) >= 0.0f)
            continue;
        const MATH_tdst_Vector offset = Sub(pt, pos);
        MATH_tdst_Vector local;
        AI_MATHVecWorldToLocal(hero, &offset, &local);
        // Local y is negative ahead: edges with a bit of 0x3003 may lie up to 0.7 ahead, others
        // 0.3. The limit behind is 0.3 for both.
        const float ahead = (flags & 0x3003) ? -0.7f : -0.3f;
        if (local.y < ahead || local.y > 0.3f)
            continue;
        best = pt;
        found = true;
        *out = flags;
    }
    if (found)
        Place(Marker, best);
    HERO_VEC(v, "mv_HangPoint") = best;
    return *out;
}

// Looks for neighbours at end 1 of the current edge and answers the index of the one to continue
// on, or -1. It runs no box search of its own: slot must still hold the results that current
// indexes.
int32_t fn_iGetConnectedEdge(OBJ_tdst_GameObject* hero, int32_t* out, int32_t slot, int32_t current)
{
    *out = -1;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return -1;
    Resolve();
    MATH_tdst_Vector e1 = Edge_st_End(hero, slot, current, 1);
    uint32_t indices[MostAtCorner];
    MATH_tdst_Vector points[MostAtCorner];
    const int32_t met = AI_COLLineEvtIntersectSphere(hero, slot, &e1, 0.2f, Edge_C_Segment, Edge_C_Grabbable, indices,
                                                     reinterpret_cast<uint32_t*>(points), MostAtCorner);
    // The current edge touches its own end and is counted, so fewer than two means no neighbour.
    if (met < 2)
        return -1;
    // Points from the corner back along the held edge, flattened so that slopes do not affect the
    // turn.
    MATH_tdst_Vector cur = Sub(Edge_st_End(hero, slot, current, 0), e1);
    cur.z = 0.0f;
    const MATH_tdst_Vector back = Scaled(Edge_st_Sight(hero), -1.0f);
    // Its sign tells on which side of the held edge the hero's back, and so his body, lies.
    const float toBack = AI_MATHVecAngleSigned(&cur, &back, &Up);
    float bestTurn = 0.0f;
    for (int32_t k = 0; k < met && k < MostAtCorner; k++)
    {
        const int32_t j = static_cast<int32_t>(indices[k]);
        if (j == current)
            continue;
        // Must come before the ends are read, since the direction of w depends on which end is
        // which.
        AI_COLLineEvtOrientLike(hero, slot, j, current);
        const MATH_tdst_Vector j0 = Edge_st_End(hero, slot, j, 0), j1 = Edge_st_End(hero, slot, j, 1);
        MATH_tdst_Vector w = Sub(j1, j0);
        w.z = 0.0f;
        Place(EndMarker0, j0);
        Place(EndMarker1, j1);
        const float a1 = AI_MATHVecAngleSigned(&cur, &w, &Up);
        // The turn from the held edge to the neighbour, swept through the side of the hero's back,
        // from 0 to a full circle. With the back at +90 degrees, a neighbour at +90 turns 90 and
        // one at -90 turns 270, so the first is chosen.
        const float turn = AI_MATHSignF(a1) == AI_MATHSignF(toBack) ? std::fabs(a1) : 2.0f * Pi - std::fabs(a1);
        if (*out == -1 || turn < bestTurn)
        {
            bestTurn = turn;
            *out = j;
        }
    }
    return *out;
}

// Finds where on the held edge a-b to change over to the next edge c-d. The line through from,
// parallel to a-b, is met with the vertical plane through c-d; that point is shifted by the offset
// and projected onto a-b.
MATH_tdst_Vector* fn_GetCornerPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector* a,
                                    const MATH_tdst_Vector* b, const MATH_tdst_Vector* c, const MATH_tdst_Vector* d,
                                    const MATH_tdst_Vector* from, const MATH_tdst_Vector* side, float f_Offset)
{
    const MATH_tdst_Vector u = {b->x - a->x, b->y - a->y, 0.0f}, w = {d->x - c->x, d->y - c->y, 0.0f};
    // Edges within one degree of the same direction have no usable crossing, as the projection
    // would run along the plane; the shared end b serves instead.
    if (AI_MATHNearlyEqual(AI_MATHVecAngle(&u, &w), 0.0f, 0.017453f))
    {
        *out = *b;
        return out;
    }
    // Unit vectors: the projection takes a direction equal to the normal as a unit one.
    const MATH_tdst_Vector n = Unit({-w.y, w.x, 0.0f}), along = Unit(u);
    MATH_tdst_Vector x;
    AI_MATHProjectOnPlaneAlong(from, c, &n, &along, &x);
    // The shift goes back along a-b when side points the same way as n. With a (0,0,0), b and c
    // (2,0,0), d (2,3,0), from (0,-0.5,0), side (-1,0,0) and offset 0.4, n is (-1,0,0), the
    // crossing is at x 2 and the answer is (1.6,0,0).
    const float sign = Dot(n, *side) > 0.0f ? -1.0f : 1.0f;
    x = Add(x, Scaled(along, sign * f_Offset));
    AI_MATHProjectOnLine(&x, a, b, out);
    return out;
}

// Works from mv_HangPoint, so a search that sets it has to run first. Answers null when no
// grabbable edge is there.
OBJ_tdst_GameObject* fn_oGetJumpTargetEdgeObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return nullptr;
    MATH_tdst_Vector target = HERO_VEC(guard.Vars(), "mv_HangPoint");
    AI_COLLineEvtFindInSphereWorld(hero, 0, &target, 0.2f);
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &target, Edge_C_Segment, Edge_C_Grabbable);
    if (i < 0)
        return nullptr;
    MATH_tdst_Vector p;
    AI_COLLineEvtGetNearestPointTo(hero, 0, i, &target, &p);
    // The sphere accepts edges up to 0.2 away; the object is answered only if the edge passes
    // within the tighter 0.1 tolerance.
    if (AI_MATHVecEqual(&p, &target, 0.1f))
        *out = AI_COLLineEvtGetObject(hero, 0, i);
    return *out;
}

// Takes only the nearest matching edge ahead and answers a point below it, or zero. Unlike the
// hang point searches it leaves mv_HangPoint alone.
MATH_tdst_Vector* fn_vGetHangPointBelowEdge(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float f_Distance)
{
    *out = Zero;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return out;
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    MATH_tdst_Vector forward = Scaled(Hero_st_Flat(sight), f_Distance), height = {0, 0, 9.0f};
    // Starting 5 below the hero with a height of 9, the box reaches 4 above him.
    MATH_tdst_Vector corner = {pos.x, pos.y, pos.z - 5.0f};
    AI_COLLineEvtFindInOrientedBox(hero, 0, &corner, &forward, &height);
    MATH_tdst_Vector at = pos;
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &at, Edge_C_Segment, 0x9040f);
    if (i < 0)
        return out;
    const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
    // These bits are part of the search mask, so such an edge can be the nearest one; it then ends
    // the search, and no edge farther away is tried.
    if (flags & 0x5)
        return out;
    const MATH_tdst_Vector d = FacingDirection(Edge_st_Direction(hero, 0, i), flags, sight);
    if (Dot(d, sight) >= 0.0f)
        return out;
    MATH_tdst_Vector p;
    AI_COLLineEvtGetNearestPointTo(hero, 0, i, &at, &p);
    *out = {p.x + 0.3f * d.x, p.y + 0.3f * d.y, p.z + 0.3f * d.z - 2.0f};
    return out;
}

// The names the jump and hang searches also go by.
int32_t fn_iFindEdgeBelow(OBJ_tdst_GameObject* hero, int32_t* out)
{
    // Rewrites mv_HangPoint as well, just like a direct call.
    return fn_iFindLedgeBelow(hero, out);
}

int32_t fn_iFindNextEdgeAtCorner(OBJ_tdst_GameObject* hero, int32_t* out, int32_t slot, int32_t current)
{
    return fn_iGetConnectedEdge(hero, out, slot, current);
}

MATH_tdst_Vector* fn_vGetEdgeTransferPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* a,
                                           const MATH_tdst_Vector* b, const MATH_tdst_Vector* c,
                                           const MATH_tdst_Vector* d, const MATH_tdst_Vector* from,
                                           const MATH_tdst_Vector* side, float f_Offset)
{
    return fn_GetCornerPoint(hero, out, a, b, c, d, from, side, f_Offset);
}

MATH_tdst_Vector* fn_vFindJumpTargetEdge(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float minDistance,
                                         float maxDistance, float minHeight, float maxHeight)
{
    // Sets mv_HangPoint, and on success the ledge direction and hang type, which callers under
    // this name rely on equally.
    return fn_vFindHangPointAhead(hero, out, minDistance, maxDistance, minHeight, maxHeight);
}

// The edge walk's corner test is the joint between the held edge and the
// next: 0 with none or a vertical one, 1 for a bend too sharp to walk round.
int32_t fn_iTestLineConnection(OBJ_tdst_GameObject* hero, int32_t slot, int32_t line, int32_t connected)
{
    // Only receives the out value; the caller gets the returned one.
    int32_t joint = 0;
    return fn_iClassifyEdgeJoint(hero, &joint, slot, line, connected);
}

OBJ_tdst_GameObject* fn_iGetGrabLineObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject** out)
{
    // Depends on mv_HangPoint in the same way, so the jump target must be found beforehand.
    return fn_oGetJumpTargetEdgeObject(hero, out);
}
