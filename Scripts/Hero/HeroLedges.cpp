// Hang points, the hang and climb animation sets, the joint between two
// edges, and letting go of a ledge (by choice or by a hit), with the small
// plane geometry they share.
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SwingPole.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// The code finds where an edge can be grabbed, loads the hand offset and action numbers that suit
// it, judges how two edges meet, and turns a hang into a fall or a death. fn_FindHangPoint walks
// the collision events and calls fn_SetHangType, whose action table fn_LetGoOfLedge reads later to
// pick the release action. The geometry helpers report "no point" by writing the far point, which
// callers test through its x. Functions that use the shared object references call Resolve first,
// as the markers, the pulse object and the swing pole model are cached there.
constexpr MATH_tdst_Vector Far = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t HangColumns = 15;
constexpr int32_t ClimbColumns = 12;
// Marks a column that fn_SetClimbSubtype must skip, leaving the slot's earlier action in place.
constexpr int32_t Keep = -1000;

// Hang actions of the two sets (types 1, 4, 32 and types 2, 8, 16).
constexpr int32_t HangSetA[HangColumns] = {123, 124, 125, 128, 129, 130, 131, 134, 135, 136, 137, 138, 141, 139, 140};
// Columns match those of HangSetA, as the code reads them by index: column 0 is the hang action,
// while columns 5 and 6 are release actions. That makes 130 and 131 in set A correspond to 159 and
// 161 here.
constexpr int32_t HangSetB[HangColumns] = {152, 153, 154, 157, 158, 159, 161, 166, 167, 168, 169, 170, 173, 171, 172};
constexpr int32_t ClimbPole[ClimbColumns] = {228, 229, 230, 231, 232, 236, 234, 235, 238, 239, 241, 243};
// Columns 6 and 7 are kept, so a hero who goes from the pole set to this one still has 234 and 235
// there.
constexpr int32_t ClimbRope[ClimbColumns] = {253, 254, 255, 256, 257, 59, Keep, Keep, 272, 273, 274, 275};

// The values index g_Refs, so both lists must stay in the same order. Corner0 is the first of four
// corner markers in a row, reached as Corner0 + 1 to Corner0 + 3.
enum Ref : uint32_t
{
    Marker,
    Pulse,
    Corner0,
};
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker},    {Edge_C_PulseObject},   {Edge_C_CornerMarker0},
                               {Edge_C_CornerMarker1}, {Edge_C_CornerMarker2}, {Edge_C_CornerMarker3}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Model* g_SwingPoleModel = nullptr;

void Resolve()
{
    // The model is looked up again only when the references were refreshed, so the cached pointer
    // is renewed together with them.
    if (Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        g_SwingPoleModel = SCR_pst_ModelOfKey(IO_C_SwingPoleModel);
}

void Place(uint32_t ref, const MATH_tdst_Vector& at)
{
    Edge_PlaceMarker(g_Refs[ref].pst_Object, at);
}

// A null object or an unresolved model gives false, so callers may pass an empty grab slot.
bool IsSwingPole(OBJ_tdst_GameObject* o)
{
    return o && g_SwingPoleModel && AI_AIHasModel(o, g_SwingPoleModel);
}

// A held swing pole sways on when the hero lets go of it.
void ReleaseHeldPole(OBJ_tdst_GameObject* hero, char* v)
{
    // The object is read before the slot is cleared, since the sway call still needs it. The slot
    // ends up null for other kinds of held object too.
    OBJ_tdst_GameObject* held = HERO_OBJ(v, "mo_GrabbedObject");
    if (IsSwingPole(held))
        fn_StartHangObjectSway(hero, held);
    HERO_OBJ(v, "mo_GrabbedObject") = nullptr;
}

// The fall starts from the hands: position plus the hang offset.
void MarkFallStart(OBJ_tdst_GameObject* hero, char* v)
{
    // The offset comes from the last fn_SetHangType that knew its type. With type 1 and the hero
    // at height 10, the fall is measured from 11.4.
    HERO_INT(v, "mi_FallFromLedge") = 1;
    MATH_tdst_Vector start = Add(Edge_st_Position(hero), HERO_VEC(v, "mv_HandOffset"));
    HERO_VEC(v, "mv_FallStartPosition") = start;
    HERO_FLOAT(v, "mf_FallStartHeight") = start.z;
}

void ActivateBlendZones(OBJ_tdst_GameObject* hero)
{
    AI_COLActivateZones(hero, 0x13, 0);
}
} // namespace

void fn_SetHangType(OBJ_tdst_GameObject* hero, int32_t type)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    // Stored before the type is checked, so an unlisted type is remembered while the actions and
    // the offset keep their former values.
    HERO_INT(v, "mi_HangType") = type;
    const int32_t* set = nullptr;
    MATH_tdst_Vector offset = Zero;
    switch (type)
    {
    case 1:
    case 32: offset = {0, -0.5f, 1.4f}; set = HangSetA; break;
    case 4: offset = {0, -0.65f, 1.4f}; set = HangSetA; break;
    case 2: offset = {0, 0, 2.4f}; set = HangSetB; break;
    case 8: offset = {0, -0.15f, 2.4f}; set = HangSetB; break;
    case 16: offset = {0, -0.05f, 2.4f}; set = HangSetB; break;
    default: return;
    }
    for (uint32_t i = 0; i < HangColumns; i++)
        HERO_INT(v, "mi_HangActions", i) = set[i];
    HERO_INT(v, "mi_HangAction") = set[0];
    // Column 6 is also kept by itself as the drop action: 131 for set A, 161 for set B.
    HERO_INT(v, "mi_HangDropAction") = set[6];
    HERO_VEC(v, "mv_HandOffset") = offset;
}

void fn_SetClimbSubtype(OBJ_tdst_GameObject* hero, int32_t subtype)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    HERO_INT(v, "mi_ClimbSubMode") = subtype;
    // Only 32 and 64 have a table. Another subtype is still stored above, but the climb actions
    // stay as they were.
    const int32_t* set = subtype == 32 ? ClimbPole : subtype == 64 ? ClimbRope : nullptr;
    if (!set)
        return;
    for (uint32_t i = 0; i < ClimbColumns; i++)
        if (set[i] != Keep)
            HERO_INT(v, "mi_ClimbActions", i) = set[i];
}

// Solves for the t at which a + t(b - a) meets the plane through p with normal n. For a plane at
// height 5 and a line from height 0 to 10, d is 10 and t is 0.5. Nothing limits t, so the point
// may lie beyond a or b.
MATH_tdst_Vector* fn_GetLinePlanePoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector* p,
                                       const MATH_tdst_Vector* n, const MATH_tdst_Vector* a,
                                       const MATH_tdst_Vector* b)
{
    // Zero means the line runs parallel to the plane, where the division below has no answer, so
    // the far point is returned.
    const float d = Dot(Sub(*b, *a), *n);
    if (AI_MATHIsZero(d))
    {
        *out = Far;
        return out;
    }
    const float t = Dot(Sub(*p, *a), *n) / d;
    *out = Add(Scaled(*a, 1.0f - t), Scaled(*b, t));
    return out;
}

MATH_tdst_Vector* fn_GetSegmentPlanePoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                          const MATH_tdst_Vector* p, const MATH_tdst_Vector* n,
                                          const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    const float d = Dot(Sub(*b, *a), *n);
    // A parallel segment gets t = -1, so the range test below rejects it along with points outside
    // the segment. Both ends, t = 0 and t = 1, count as hits.
    const float t = AI_MATHIsZero(d) ? -1.0f : Dot(Sub(*p, *a), *n) / d;
    if (t < 0.0f || t > 1.0f)
    {
        *out = Far;
        return out;
    }
    return fn_GetLinePlanePoint(hero, out, p, n, a, b);
}

MATH_tdst_Vector* fn_ProjectAlongOntoPlane(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector* p,
                                           const MATH_tdst_Vector* d, const MATH_tdst_Vector* n)
{
    // The engine call takes the normal before the direction, the reverse of this function's own
    // parameters.
    return AI_MATHProjectOnPlane(p, n, d, out);
}

// Each axis is compared separately, so the tolerance describes a box and not a sphere. A
// difference equal to the tolerance still counts as near.
int32_t fn_bVectorsNear(OBJ_tdst_GameObject*, int32_t* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                        float f_Tolerance)
{
    *out = std::fabs(a->x - b->x) <= f_Tolerance && std::fabs(a->y - b->y) <= f_Tolerance &&
                   std::fabs(a->z - b->z) <= f_Tolerance
               ? 1
               : 0;
    return *out;
}

MATH_tdst_Vector* fn_FindHangPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* position,
                                   const MATH_tdst_Vector* direction, float f_Height)
{
    *out = Far;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return out;
    Resolve();
    char* v = guard.Vars();
    MATH_tdst_Vector dir = Unit(*direction);
    // The search starts 0.2 behind the given position, measured against the direction.
    MATH_tdst_Vector corner = Sub(*position, Scaled(dir, 0.2f));
    MATH_tdst_Vector height = {0, 0, f_Height};
    AI_COLLineEvtFindInOrientedBox(hero, 0, &corner, &dir, &height);
    const MATH_tdst_Vector sight = Edge_st_Sight(hero);
    // This is the normal of an upright plane through the position that contains the direction.
    // Facing along y it is the x axis, so the grab point has the same x as the position. A
    // vertical direction gives a zero normal, and no edge can then yield a point.
    const MATH_tdst_Vector normal = Cross(dir, Up);
    const int32_t count = AI_COLLineEvtGetCount(hero, 0);
    for (int32_t i = 0; i < count; i++)
    {
        if (AI_COLLineEvtGetKind(hero, 0, i) != Edge_C_Segment)
            continue;
        const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
        MATH_tdst_Vector along;
        AI_COLLineEvtGetDirection(hero, 0, i, &along);
        // A one-sided edge is accepted only when its direction points against the hero's sight. A
        // right angle, where the product is 0, is refused.
        if (!(flags & Edge_C_Reversible) && Dot(along, sight) >= 0.0f)
            continue;
        // A sentinel in slot 0, which fn_SetHangType overwrites. If it is still there after the
        // flag tests, the edge matched no hang type and is skipped.
        HERO_INT(v, "mi_HangActions", 0) = -2;
        if (flags == 0x40000)
            fn_SetHangType(hero, 32);
        else if (flags == 0x400)
            fn_SetHangType(hero, 4);
        // The two tests above need the flags to equal one value, while these accept any bit of a
        // mask. Neither 0x40000 nor 0x400 overlaps the masks, so types 32 and 4 stand. Flags of
        // 0x401 get type 1.
        if (flags & 0x2003)
            fn_SetHangType(hero, 1);
        else if (flags & 0x400c)
            fn_SetHangType(hero, 2);
        if (HERO_INT(v, "mi_HangActions", 0) == -2)
            continue;
        MATH_tdst_Vector a, b, p;
        AI_COLLineEvtGetEnd(hero, 0, i, 0, &a);
        AI_COLLineEvtGetEnd(hero, 0, i, 1, &b);
        fn_GetSegmentPlanePoint(hero, &p, position, &normal, &a, &b);
        // The exact comparison works because the far point is copied unchanged from its constant.
        if (p.x == Hero_f_FarPoint)
            continue;
        // The point must be less than f_Height above the position and less than 3 away
        // horizontally. The first edge to pass wins, even if a later one is closer.
        if (p.z - position->z >= f_Height || std::hypot(p.x - position->x, p.y - position->y) >= 3.0f)
            continue;
        Place(Marker, p);
        *out = p;
        return out;
    }
    return out;
}

int32_t fn_iClassifyEdgeJoint(OBJ_tdst_GameObject* hero, int32_t* out, int32_t slot, int32_t b, int32_t c)
{
    *out = 0;
    // An index of -1 stands for no second edge and must not reach the collision queries below.
    if (c == -1)
        return 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    MATH_tdst_Vector b0, b1, c0, c1;
    AI_COLLineEvtGetEnd(hero, slot, b, 0, &b0);
    AI_COLLineEvtGetEnd(hero, slot, b, 1, &b1);
    AI_COLLineEvtGetEnd(hero, slot, c, 0, &c0);
    AI_COLLineEvtGetEnd(hero, slot, c, 1, &c1);
    Place(Corner0, b0);
    Place(Corner0 + 1, b1);
    Place(Corner0 + 2, c0);
    Place(Corner0 + 3, c1);
    MATH_tdst_Vector u = Sub(b1, b0);
    // The first edge is flattened because it is compared with h, the horizontal part of the second
    // edge.
    u.z = 0.0f;
    const MATH_tdst_Vector w = Sub(c1, c0);
    // A vertical edge has no horizontal part to measure its slope by: it
    // is told apart first, else the slope test would call it a sharp bend.
    MATH_tdst_Vector h;
    fn_ProjectAlongOntoPlane(hero, &h, &w, &Up, &Up);
    int32_t vertical = 0;
    if (fn_bVectorsNear(hero, &vertical, &h, &Zero, 0.0001f))
        return *out = 0;
    // The angle between the edge and its horizontal part is its slope. Above about 30 degrees the
    // joint counts as 1 whatever the turn, so an edge that rises 1 over a run of 1 ends here.
    if (AI_MATHVecAngle(&w, &h) > 0.5236990f)
        return *out = 1;
    // The sign is dropped, so left and right turns rate alike. Below 45 degrees gives 3, above
    // roughly 90.6 gives 1, and between them 2; a turn of 60 degrees is a 2.
    const float a = std::fabs(AI_MATHVecAngleSigned(&u, &h, &Up));
    *out = a > 1.580796f ? 1 : a < 0.785398f ? 3 : 2;
    return *out;
}

int32_t fn_iGetLedgeFallAction(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 362;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return *out;
    OBJ_tdst_GameObject* pelvis = HERO_OBJ(guard.Vars(), "mo_PelvisObject");
    if (!pelvis)
        return *out;
    MATH_tdst_Vector axis, pelvisAxis;
    AI_OBJGetHorizontal(hero, &axis);
    AI_OBJGetHorizontal(pelvis, &pelvisAxis);
    // The reversed pelvis axis is compared with straight down, around the hero's own horizontal
    // axis. Within 30 degrees either way the default 362 stands; a lean of 0.7 radians gives 363
    // and one of -0.7 gives 364.
    const MATH_tdst_Vector from = Scaled(pelvisAxis, -1.0f), down = {0, 0, -1};
    const float a = AI_MATHVecAngleSigned(&from, &down, &axis);
    *out = a > 0.523599f ? 363 : a < -0.523599f ? 364 : 362;
    return *out;
}

void fn_LetGoOfLedge(OBJ_tdst_GameObject* hero, int32_t action)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    Resolve();
    char* v = guard.Vars();
    ReleaseHeldPole(hero, v);
    fn_StartZoneBlend(hero, &Zero, 0.2f);
    // Only -2 asks for an automatic choice; another action number is used as passed.
    if (action == -2)
    {
        if (HERO_INT(v, "mi_LedgeKind") == 4096)
            fn_iGetLedgeFallAction(hero, &action);
        else
        {
            int32_t below = 0;
            fn_iFindLedgeBelow(hero, &below);
            // The order of these tests decides. With set A loaded, whose first action is 123, any
            // ledge below gives column 6. Otherwise the 0x8005 bits give 160, which is in neither
            // set, and a wall-backed ledge gives column 6. With nothing below, column 5 is used:
            // 130 or 159.
            if (HERO_INT(v, "mi_HangActions", 0) == 123 && below != 0)
                action = HERO_INT(v, "mi_HangActions", 6);
            else if (below & 0x8005)
                action = 160;
            else if (below & Edge_C_WallBacked)
                action = HERO_INT(v, "mi_HangActions", 6);
            else
                action = HERO_INT(v, "mi_HangActions", 5);
        }
    }
    HERO_FLOAT(v, "mt_LastRelease") = AI_TIMEGetTime();
    HERO_VEC(v, "mv_OrientationTarget") = Zero;
    ActivateBlendZones(hero);
    // The hero is moved 0.01 against his sight before the fall begins, so MarkFallStart, which
    // reads his position later, includes that step.
    const MATH_tdst_Vector back = Sub(Edge_st_Position(hero), Scaled(Edge_st_Sight(hero), 0.01f));
    AI_OBJSetPos(hero, &back);
    fn_TransitionToFall(hero, action, 0, 0, -2, 0, 0, 0);
    MarkFallStart(hero, v);
    fn_SetCameraAnchor(hero, &Zero);
    fn_SetHandPlacementMode(hero, 0, 5.0f);
}

void fn_FallFromLedgeHit(OBJ_tdst_GameObject* hero, float damage)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    Resolve();
    char* v = guard.Vars();
    HERO_INT(v, "mi_HitWhileHanging") = 1;
    fn_SnapSword(hero, 0, 3);
    fn_StartZoneBlend(hero, &Zero, 0.2f);
    if (HERO_INT(v, "mi_LedgeKind") != 4096)
    {
        int32_t below = 0;
        fn_iFindLedgeBelow(hero, &below);
        const MATH_tdst_Vector hang = HERO_VEC(v, "mv_HangPoint");
        // A far hang point means none was recorded, and the hero then stays where he is.
        if (hang.x != Hero_f_FarPoint)
        {
            const MATH_tdst_Vector s = Edge_st_Sight(hero), p = Edge_st_Position(hero);
            // The hero is set half a unit back from the hang point horizontally, while his height
            // comes from his own position. Facing along y with a hang point at y = 10, he ends at
            // y = 9.5.
            const MATH_tdst_Vector at = {hang.x - 0.5f * s.x, hang.y - 0.5f * s.y, p.z - 0.5f * s.z};
            AI_OBJSetPos(hero, &at);
        }
    }
    ReleaseHeldPole(hero, v);
    const float now = AI_TIMEGetTime();
    HERO_FLOAT(v, "mt_LastRelease") = now;
    HERO_FLOAT(v, "mt_HitTime") = now;
    HERO_VEC(v, "mv_OrientationTarget") = Zero;
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    // Invulnerability spares the life points but not the fall. Life stops at 0 and is rounded to
    // the nearest whole: 10 minus 2.6 leaves 7.
    if (!HERO_INT(v, "mi_Invulnerable"))
        life = static_cast<int32_t>(std::lround(std::fmax(static_cast<float>(life) - damage, 0.0f)));
    fn_AddVibrationRequest(g_Refs[Pulse].pst_Object, 2, 0.2f, 60.0f, 40.0f);
    Hero_Detach(hero);
    ActivateBlendZones(hero);
    fn_SetHandPlacementMode(hero, 0, 5.0f);
    fn_SetReferenceBlendMode(hero, 0, 5.0f, 0.0f);
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    if (life > 0)
    {
        MarkFallStart(hero, v);
        fn_TransitionToFall(hero, 396, 0, 0, -2, 0, 0, 1);
        MATH_tdst_Vector still = Zero;
        // The speed is cleared after the transition, so the fall starts from rest whatever speed
        // the transition left.
        AI_DYNSetSpeed(hero, &still);
        HERO_INT(v, "mi_FallCatchFlag") = 0;
        return;
    }
    HERO_INT(v, "mi_HurtActionA") = 64;
    HERO_INT(v, "mi_HurtActionB") = 65;
    fn_TransitionToDeath(hero, 59, 396, 16, 2, 4.0f, 0);
    // Written after fn_TransitionToDeath, so this state stands even if the transition set another.
    HERO_INT(v, "mi_State") = 2101;
}

// A hit while hanging: the hands let go.
void fn_FallFromHit(OBJ_tdst_GameObject* hero, float damage)
{
    fn_FallFromLedgeHit(hero, damage);
}

MATH_tdst_Vector Edge_st_Position(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector p;
    AI_OBJGetPos(object, &p);
    return p;
}

MATH_tdst_Vector Edge_st_Sight(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector s;
    AI_OBJGetSight(object, &s);
    return s;
}

void Edge_PlaceMarker(OBJ_tdst_GameObject* marker, const MATH_tdst_Vector& at)
{
    if (marker)
        AI_OBJSetPos(marker, &at);
}

MATH_tdst_Vector Edge_st_End(OBJ_tdst_GameObject* hero, int32_t slot, int32_t i, int32_t end)
{
    MATH_tdst_Vector p;
    AI_COLLineEvtGetEnd(hero, slot, i, end, &p);
    return p;
}

MATH_tdst_Vector Edge_st_Direction(OBJ_tdst_GameObject* hero, int32_t slot, int32_t i)
{
    MATH_tdst_Vector d;
    AI_COLLineEvtGetDirection(hero, slot, i, &d);
    return d;
}

MATH_tdst_Vector* fn_GetLinePlaneIntersection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                              const MATH_tdst_Vector* p, const MATH_tdst_Vector* n,
                                              const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    // Passes straight through, so it too works on the endless line and gives the far point for a
    // parallel one.
    return fn_GetLinePlanePoint(hero, out, p, n, a, b);
}
