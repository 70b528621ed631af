// Collision ray-cast built-ins: casts of the visible geometry, of the
// collision maps and of the bounding volumes, the last hit and the crossed
// objects the world keeps, the walk to a mesh's border and the search of a
// free direction.
#include "AIfunctions.h"
#include "AIfunctions_col.h"
#include "AIfunctions_list.h"
#include "COLinit.h"
#include "COLraycast.h"
#include "COLrayvolume.h"
#include "COLcontext.h"
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORstruct.h"

#include <cmath>

namespace
{
// Casts rays into the current world and answers the object hit, or null. The collision-map and
// visual casts go through Cast, with CastRay first splitting a ray vector into unit direction and
// length; bounding volumes have their own pair of functions. Hit point, hit normal and crossed
// objects are read from the world's st_Collision, which every caller shares, so read them before
// another cast or ledge search. The ledge search starts from a contact and writes the hit normal
// itself, while the free-direction search tries candidates with visual casts only.
constexpr MATH_tdst_Vector c_st_Zero = {0.0f, 0.0f, 0.0f};

COL_tdst_RayFilter Filter(int32_t mask, int32_t exclusion, int32_t kind)
{
    // The struct takes kind first, unlike the parameters: Filter(1, 2, 3) gives {3, 1, 2}. The
    // fields are filled by position, so the order matters.
    return {static_cast<uint32_t>(kind), static_cast<uint32_t>(mask), static_cast<uint32_t>(exclusion)};
}

float Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

MATH_tdst_Vector Scaled(const MATH_tdst_Vector& v, float k)
{
    return {v.x * k, v.y * k, v.z * k};
}

// One cast of the type; types outside 0-5 cast nothing. The extended cast
// reads only the caster's overlap list for the collision-map types.
OBJ_tdst_GameObject* Cast(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                          const MATH_tdst_Vector* direction, float length, const COL_tdst_RayFilter& filter,
                          int32_t type, bool extended, uint16_t passThrough, const OBJ_tdst_GameObject* skip)
{
    WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    if (!world || type < 0 || type > 5)
        return nullptr;
    // Visual casts leave here, so extended, passThrough and skip have no effect on type 0. The
    // direction is passed on as given; CastRay is the route that normalises it.
    if (type == 0)
        return COL_RayCastVisuals(world, caster, origin, direction, length, filter, nullptr, 1);
    // Types 1 to 5 all cast against collision maps and differ only in the material options chosen
    // here.
    const COL_tdst_RayMaterialOptions options = COL_RayMaterialOptionsOfKind(static_cast<uint32_t>(type));
    if (extended)
        return COL_RayCastColMapsNear(world, caster, origin, direction, length, filter, passThrough, skip, nullptr, 1,
                                      options);
    return COL_RayCastColMaps(world, caster, origin, direction, length, filter, nullptr, 1, options);
}

// A ray of no length has no direction: nothing is cast.
OBJ_tdst_GameObject* CastRay(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin, const MATH_tdst_Vector* ray,
                             const COL_tdst_RayFilter& filter, int32_t type, bool extended, uint16_t passThrough,
                             const OBJ_tdst_GameObject* skip)
{
    const float l = Length(*ray);
    // Written as a negated test so that a NaN length is refused along with zero. A ray of (0, 3,
    // 4) gives length 5 and direction (0, 0.6, 0.8).
    if (!(l > 0.0f))
        return nullptr;
    const MATH_tdst_Vector d = Scaled(*ray, 1.0f / l);
    return Cast(caster, origin, &d, l, filter, type, extended, passThrough, skip);
}

OBJ_tdst_GameObject* AI_COLRayCastBVsFrom(MATH_tdst_Vector* origin, MATH_tdst_Vector* direction, float length,
                                          int32_t mask, int32_t exclusion, int32_t kind)
{
    if (!WOR_gpst_CurrentWorld)
        return nullptr;
    // The volume cast takes the length through a pointer, so it gets a local; whatever it may
    // write there is not returned to the caller.
    float limit = length;
    return COL_RayCastVolumes(&WOR_gpst_CurrentWorld->st_ActivObjects, origin, direction, &limit,
                              static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                              static_cast<uint32_t>(exclusion), 1);
}

OBJ_tdst_GameObject* AI_COLRayCastBVs(MATH_tdst_Vector* origin, MATH_tdst_Vector* ray, int32_t mask, int32_t exclusion,
                                      int32_t kind)
{
    const float l = Length(*ray);
    if (!(l > 0.0f))
        return nullptr;
    MATH_tdst_Vector d = Scaled(*ray, 1.0f / l);
    return AI_COLRayCastBVsFrom(origin, &d, l, mask, exclusion, kind);
}

// The contact is the last hit, or the target's first wall or ceiling report
// on a mesh triangle; the border walk needs the touched object's first cob
// to be a mesh. The border triangle's normal becomes the last-hit normal.
void AI_COLFindLedgeEdge(OBJ_tdst_GameObject* o, float margin, int32_t mode, int32_t useLastHit,
                         MATH_tdst_Vector* out)
{
    *out = c_st_Zero;
    WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    COL_tdst_BorderStart start;
    if (!world || !COL_GetBorderWalkStart(world, o, useLastHit, &start) || !start.pst_Object)
        return;
    *out = start.st_Point;
    // From here on out holds the contact point, and that stays the answer when the object has no
    // collision map, no first cob or a first cob that is not a mesh. A zero vector means that no
    // contact was found.
    const COL_tdst_ColMap* map =
        (start.pst_Object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ? COL_pst_GetColMap(start.pst_Object) : nullptr;
    const COL_tdst_Cob* first =
        map && map->uc_NbCobs && map->ppst_Cobs ? map->ppst_Cobs.Get()[0].Get() : nullptr;
    if (!first || first->uc_Kind != COL_C_TriangleMesh)
        return;
    MATH_tdst_Vector normal;
    COL_Mesh_WalkToBorder(start.pst_Object, start.ul_Element, start.ul_Triangle, &start.st_Point, margin, mode, out,
                          &normal);
    // AI_COLGetRayHitNormal answers this normal from now on. The hit point is not written here, so
    // the two may no longer describe the same contact.
    world->st_Collision.st_RayHitNormal = normal;
}

// Rodrigues' rotation: v cos + (a x v) sin + a (a . v)(1 - cos). The axis a must have length 1, as
// up and d do in the calls below. Turning (1, 0, 0) about the vertical by a quarter turn gives (0,
// 1, 0).
MATH_tdst_Vector TurnedAbout(const MATH_tdst_Vector& v, const MATH_tdst_Vector& a, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const MATH_tdst_Vector axv = {a.y * v.z - a.z * v.y, a.z * v.x - a.x * v.z, a.x * v.y - a.y * v.x};
    const float k = (a.x * v.x + a.y * v.y + a.z * v.z) * (1.0f - c);
    return {v.x * c + axv.x * s + a.x * k, v.y * c + axv.y * s + a.y * k, v.z * c + axv.z * s + a.z * k};
}

float OnGrid(float f)
{
    // Rounds to the nearest tenth: 0.707 becomes 0.7. In the default rounding mode a tie goes to
    // the even tenth.
    return std::nearbyint(f * 10.0f) * 0.1f;
}

MATH_tdst_Vector OnGrid(const MATH_tdst_Vector& v)
{
    return {OnGrid(v.x), OnGrid(v.y), OnGrid(v.z)};
}

// Seventeen candidates around the wanted direction: it and its turns about
// the vertical, the same for its horizontal part, and a last one across it.
// The first whose ray is free and whose end the caster sees wins (0x10);
// else the first free one (0x10 | 0x20); else the last candidate (neither).
void AI_COLFindFreeDirection(OBJ_tdst_GameObject* o, MATH_tdst_Vector* origin, MATH_tdst_Vector* direction,
                             int32_t mask, int32_t exclusion, int32_t kind, int32_t skipTransparent, int32_t* flags,
                             MATH_tdst_Vector* out)
{
    const float l = Length(*direction);
    *out = c_st_Zero;
    // Leaving here keeps the caller's flags as they were, with out at zero.
    if (!(l > 0.0f) || !WOR_gpst_CurrentWorld)
        return;
    WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    const COL_tdst_RayFilter filter = Filter(mask, exclusion, kind);
    const int32_t skip = skipTransparent ? 1 : 0;
    const MATH_tdst_Vector d = Scaled(*direction, 1.0f / l);
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    const float angles[7] = {0.785398163f, -0.785398163f, 1.570796327f, -1.570796327f,
                             2.356194490f, -2.356194490f, 3.141592654f};
    MATH_tdst_Vector candidates[17];
    // Not normalised here; the loop divides each candidate by its own length. For a level
    // direction h equals d, so the second group repeats the first.
    const MATH_tdst_Vector h = {d.x, d.y, 0.0f};
    candidates[0] = d;
    candidates[8] = h;
    for (int k = 0; k < 7; k++)
    {
        // Slots 0 to 7 hold d and its turns, 8 to 15 the horizontal set, 16 the last one. The
        // order is the preference: 45 degrees to each side, then 90, 135 and the full reversal.
        candidates[1 + k] = TurnedAbout(d, up, angles[k]);
        candidates[9 + k] = TurnedAbout(h, up, angles[k]);
    }
    // The X axis turned about d by slightly less than a quarter turn. With d = (0, 1, 0) it comes
    // out near (0.1, 0, -0.995), which the loop rounds to (0.1, 0, -1).
    candidates[16] = TurnedAbout({1.0f, 0.0f, 0.0f}, d, 1.4707963f);
    const MATH_tdst_Vector o0 = OnGrid(*origin);
    const MATH_tdst_Vector& eye = OBJ_pst_GetGlobalMatrix(o)->st_T;
    bool anyFree = false;
    MATH_tdst_Vector firstFree = c_st_Zero, last = c_st_Zero;
    for (const MATH_tdst_Vector& candidate : candidates)
    {
        const float cl = Length(candidate);
        // A vertical wanted direction has no horizontal part to turn.
        if (!(cl > 0.0f))
            continue;
        const MATH_tdst_Vector c = Scaled(candidate, 1.0f / cl);
        const MATH_tdst_Vector r = Scaled(c, l);
        // The rounded direction is what gets cast, and it may not have length exactly 1: (0.707,
        // 0.707, 0) turns into (0.7, 0.7, 0). Since candidate 16 is never skipped, last ends as
        // that one when no candidate wins.
        last = OnGrid(c);
        if (COL_RayCastVisuals(world, o, &o0, &last, l, filter, nullptr, skip))
            continue;
        // The end point uses the unrounded direction but the rounded origin, so it can lie
        // slightly off the ray just cast.
        const MATH_tdst_Vector end = {o0.x + r.x, o0.y + r.y, o0.z + r.z};
        const MATH_tdst_Vector toEnd = {end.x - eye.x, end.y - eye.y, end.z - eye.z};
        const float el = Length(toEnd);
        const MATH_tdst_Vector sight = el > 0.0f ? Scaled(toEnd, 1.0f / el) : c;
        // An end that coincides with the caster's position counts as seen without a second cast.
        // On success only bits 0x10 and 0x20 change: flags 0x23 becomes 0x13.
        if (!(el > 0.0f) || !COL_RayCastVisuals(world, o, &eye, &sight, el, filter, nullptr, skip))
        {
            *flags = static_cast<int32_t>((static_cast<uint32_t>(*flags) & ~0x20u) | 0x10u);
            *out = r;
            return;
        }
        if (!anyFree)
        {
            // Only the first free candidate is kept, and the search goes on, because a later one
            // may also be visible to the caster.
            anyFree = true;
            firstFree = last;
        }
    }
    if (anyFree)
    {
        *flags = static_cast<int32_t>(static_cast<uint32_t>(*flags) | 0x30u);
        *out = Scaled(firstFree, l);
        // The fallback answers scale the rounded direction: with l = 2, (0.7, 0.7, 0) gives (1.4,
        // 1.4, 0).
        return;
    }
    *flags = static_cast<int32_t>(static_cast<uint32_t>(*flags) & ~0x30u);
    *out = Scaled(last, l);
}

// The list holds 16 entries: an index outside them answers none rather
// than reading past the list.
OBJ_tdst_GameObject* AI_COLGetRayCrossedObject(int32_t index)
{
    const WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    // The bound is the list's capacity and not the number of objects crossed, so callers should
    // take their loop limit from AI_COLGetRayCrossedCount.
    if (!world || index < 0 || index >= static_cast<int32_t>(WOR_C_RayPassedCapacity))
        return nullptr;
    return world->st_Collision.apst_RayPassed[index];
}

int32_t AI_COLGetRayCrossedCount()
{
    return WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->st_Collision.l_RayPassedCount : 0;
}

OBJ_tdst_GameObject* AI_COLRayCastEx(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin,
                                     MATH_tdst_Vector* direction, float length, int32_t mask, int32_t exclusion,
                                     int32_t kind, int32_t type, int32_t passThrough, OBJ_tdst_GameObject* skip)
{
    return Cast(caster, origin, direction, length, Filter(mask, exclusion, kind), type, true,
                static_cast<uint16_t>(passThrough), skip);
}
} // namespace

OBJ_tdst_GameObject* AI_COLRayCast(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* direction,
                                   float length, int32_t mask, int32_t exclusion, int32_t kind, int32_t type)
{
    return Cast(caster, origin, direction, length, Filter(mask, exclusion, kind), type, false, 0, nullptr);
}

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray,
                                         int32_t mask, int32_t exclusion, int32_t kind, int32_t type)
{
    return CastRay(caster, origin, ray, Filter(mask, exclusion, kind), type, false, 0, nullptr);
}

OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin,
                                           MATH_tdst_Vector* ray, int32_t mask, int32_t exclusion, int32_t kind,
                                           int32_t type, int32_t passThrough, OBJ_tdst_GameObject* skip)
{
    // passThrough is cut to its low 16 bits: 0x10001 arrives as 1.
    return CastRay(caster, origin, ray, Filter(mask, exclusion, kind), type, true,
                   static_cast<uint16_t>(passThrough), skip);
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->st_Collision.st_RayHitPoint : c_st_Zero;
    return out;
}

MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->st_Collision.st_RayHitNormal : c_st_Zero;
    return out;
}

// Kept at the end so that the expansion can name the functions above, several of which are local
// to this source file.
AI_FUNCTIONS_COLRAY(AI_DEFINE_EVALUATOR, AI_NO_ROW)
