// Ray casts against the world's drawn geometry and collision maps, and the
// sphere query over the collision maps.
#include "COLraycast.h"

#include <cmath>

#include "AIobject.h"
#include "COLcontext.h"
#include "COLinter.h"
#include "COLload.h"
#include "COLmeshwalk.h"
#include "COLrayvolume.h"
#include "COLstruct.h"
#include "COLtable.h"
#include "COLvec.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Both flags are tested in a material's ul_Flags by MaterialLeftOut, each under its own option, so
// they work even when the 16-bit zone mask is 0.
constexpr uint32_t kMaterialFlag1000 = 0x1000;
constexpr uint32_t kMaterialFlag200000 = 0x200000;
// Visual draw-mask bit of what rays may hit.
constexpr uint32_t kDrawMaskRayHit = 0x8;

// One cast in progress.
struct Cast
{
    // Begin and Record write the world's collision state through this pointer without a check, so
    // each cast returns on a null world before it calls Begin.
    WOR_tdst_World* world;
    // The ray stays in world axes. Each object gets its own local copy, so nothing done for one
    // object carries over to the next.
    MATH_tdst_Vector origin;
    MATH_tdst_Vector direction;
    float maxDistance; // as given: the partition boxes are culled with it
    float best;        // distance of the nearest hit so far
    int32_t* freePath;
    // Once this is set the object loops stop and the cast returns null, even if a primitive hit
    // was recorded earlier.
    bool blocked;
    OBJ_tdst_GameObject* result;
    COL_tdst_RayMaterialOptions options;
    uint16_t materialMask;
};

// Makes a hit the best so far. The world's fields are overwritten by each accepted hit and are not
// cleared at the start of a cast, so after a miss they still hold what an earlier cast left.
// Nothing is compared here: the caller has to have checked the distance.
void Record(Cast& c, OBJ_tdst_GameObject* o, float distance, const MATH_tdst_Vector& point,
            const MATH_tdst_Vector& normal, int32_t element, int32_t triangle, int32_t face,
            COL_tdst_GameMaterial* material)
{
    WOR_tdst_CollisionState& s = c.world->st_Collision;
    s.pst_RayHitObject = o;
    s.st_RayHitPoint = point;
    s.st_RayHitNormal = normal;
    s.l_RayHitElement = element;
    s.l_RayHitTriangle = triangle;
    s.l_RayHitFace = face;
    s.pst_RayHitMaterial = material;
    // Lowering best narrows the rest of the cast: with a hit at 6 in a cast of 10, a box volume
    // that starts at 8 is no longer entered.
    c.best = distance;
    c.result = o;
}

// A triangle nearer than the best so far: with a free-path flag the cast
// ends there, recording nothing.
bool BlocksFreePath(Cast& c)
{
    // Without a flag the caller goes on and records the hit.
    if (!c.freePath)
        return false;
    *c.freePath = 0;
    c.blocked = true;
    // A primitive hit recorded earlier is dropped from the result, though the world's ray-hit
    // fields keep it.
    c.result = nullptr;
    return true;
}

// True when at least one switched-on option matches the material; a missing material is never left
// out. With mask 0x0006 a material with flags 0x0004 goes out under b_Mask, while one with flags
// 0x0001 stays. A mask of 0 shares no bit with anything, so that option then leaves nothing out.
bool MaterialLeftOut(const COL_tdst_GameMaterial* m, const COL_tdst_RayMaterialOptions& o, uint16_t mask)
{
    if (!m)
        return false;
    return (o.b_Mask && (m->ul_Flags & mask)) || (o.b_Flag1000 && (m->ul_Flags & kMaterialFlag1000)) ||
           (o.b_Flag200000 && (m->ul_Flags & kMaterialFlag200000));
}

// When this is false no material can be rejected, so the mesh walks need no lookup for filtering.
bool AnyOption(const COL_tdst_RayMaterialOptions& o)
{
    return o.b_Mask || o.b_Flag1000 || o.b_Flag200000;
}

// The fallback serves three cases: no object, an object without the ZDM identity flag, and a flag
// with no zone set behind it. A caller that passes 0 as the fallback thereby turns mask filtering
// off for such objects.
uint16_t ZoneMaterialMask(const OBJ_tdst_GameObject* o, uint16_t otherwise)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM))
        return otherwise;
    const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
    return set ? set->uw_MaterialMask : otherwise;
}

// The ray reaches the object's volume within the best distance.
bool ReachesVolume(const Cast& c, const OBJ_tdst_GameObject* o)
{
    // An object without a bounding volume is never hit, whatever its geometry or collision map
    // holds.
    if (!o->pst_BV)
        return false;
    // Scratch for the volume tests that write a distance. Reaching a volume is not yet a hit, so
    // c.best must stay as it is until Record.
    float d = c.best;
    switch (OBJ_BV_GetType(o->pst_BV.Get()))
    {
    case OBJ_C_BV_Sphere:
        return COL_RayHitsSphereVolume(&c.origin, &c.direction, o, &d, c.best) != 0;
    case OBJ_C_BV_Cylinder:
        // The cylinder test says yes at once when the origin lies within the radius seen from
        // above, so a yes means only that the shapes are worth testing.
        return COL_RayHitsCylinderVolume(&c.origin, &c.direction, o, c.best) != 0;
    default:
        return COL_RayHitsBoxVolume(&c.origin, &c.direction, o, &d, c.best) != 0;
    }
}

// The segment from the origin to the best distance misses the triangle's
// range on some axis.
bool OutOfRange(const MATH_tdst_Vector& origin, const MATH_tdst_Vector& direction, float best,
                const MATH_tdst_Vector* t[3])
{
    // A cheap test before the exact one: false means only that the boxes around the segment and
    // the triangle meet. From x = 0 along +x with best 10 the segment spans 0 to 10, so a triangle
    // spanning x 12 to 15 is out, while one starting at exactly 10 stays in.
    const MATH_tdst_Vector end = Add(origin, Mul(direction, best));
    for (int k = 0; k < 3; k++)
    {
        // A direction that points down an axis puts the end below the origin, so the two are
        // ordered first.
        const float lo = std::fmin(At(origin, k), At(end, k)), hi = std::fmax(At(origin, k), At(end, k));
        const float a = At(*t[0], k), b = At(*t[1], k), d = At(*t[2], k);
        if (std::fmax(a, std::fmax(b, d)) < lo || std::fmin(a, std::fmin(b, d)) > hi)
            return true;
    }
    return false;
}

// The ray in the axes of a matrix: a matrix that only moves shifts the
// origin; the direction is made unit again after the turn.
void RayInto(const MATH_tdst_Matrix* m, const Cast& c, MATH_tdst_Vector* origin, MATH_tdst_Vector* direction)
{
    if (!MATH_b_HasRotScale(m))
    {
        *origin = Sub(c.origin, m->st_T);
        *direction = c.direction;
        return;
    }
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, m);
    MATH_TransformPoint(origin, &inverse, &c.origin);
    // A scale in the matrix changes the length of the direction. Once it is unit again, distances
    // along the local ray are in local units, which equal world units only when the matrix has no
    // scale.
    MATH_TransformVector(direction, &inverse, &c.direction);
    *direction = Unit(*direction);
}

void CastMesh(Cast& c, OBJ_tdst_GameObject* o, const COL_tdst_Cob* cob, const COL_tdst_TriangleMesh* mesh)
{
    if (mesh->ul_NbPoints == 0)
        return;
    // With the scale taken out of the matrix, a distance along the local ray is also a world
    // distance, so d can be compared with c.best and recorded unchanged.
    const MATH_tdst_Matrix plain = WithoutScale(OBJ_pst_GetGlobalMatrix(o));
    MATH_tdst_Vector origin, direction;
    RayInto(&plain, c, &origin, &direction);
    // Used here just to decide on the material lookup: an unfiltered hit on a partitioned mesh is
    // recorded with a null material.
    const bool partitioned = mesh->pst_Partition && !mesh->pst_SavedPoints;
    const bool filtered = cob->pst_MaterialTable && AnyOption(c.options);
    const auto reach = [&](const COL_tdst_PartitionBox* box)
    {
        float d = 0.0f;
        return COL_RayHitsBox(&origin, &direction, &box->st_Min, &box->st_Max, &d, c.maxDistance) != 0;
    };
    // Shared by the two callbacks: skip sets it for an element and test records it with hits on
    // that element's triangles. The walk therefore has to call skip for an element before it tests
    // its triangles.
    COL_tdst_GameMaterial* material = nullptr;
    const auto skip = [&](const COL_tdst_MeshElement* el)
    {
        // The partition walk knows an element's material only when the
        // options made it look.
        material = (filtered || !partitioned) ? COL_GetGameMaterial(cob, el) : nullptr;
        return filtered && MaterialLeftOut(material, c.options, c.materialMask);
    };
    // Returning true goes on with the walk and false ends it; only a blocked free path ends it.
    const auto test = [&](const COL_tdst_MeshElement* el, uint32_t e, uint32_t t, uint32_t face)
    {
        const MATH_tdst_Vector* tri[3];
        COL_MeshCorners(mesh, el->pst_Triangles.Get()[t], tri);
        // A face without a stored normal can be neither checked for its side nor given a hit
        // normal, so it is passed over.
        if (face >= mesh->ul_NbFaceNormals)
            return true;
        const MATH_tdst_Vector& n = mesh->pst_FaceNormals.Get()[face];
        // Triangles are hit from their front only: a normal pointing along the ray rules them out.
        // A product of exactly 0 still goes on to the exact test.
        if (Dot(n, direction) > 0.0f || OutOfRange(origin, direction, c.best, tri))
            return true;
        float d = 0.0f;
        MATH_tdst_Vector hit;
        // The hit must be strictly nearer: of two triangles at the same distance the first one
        // tested is kept, and one at exactly maxDistance is no hit. The negated form also turns
        // away a distance that is not a number.
        if (!COL_RayIntersectTriangle(&origin, &direction, tri[0], tri[1], tri[2], &d, &hit, 0) || !(d < c.best))
            return true;
        if (BlocksFreePath(c))
            return false;
        MATH_tdst_Vector point, normal;
        // The point goes back through the same scale-free matrix that brought the ray in.
        MATH_TransformPoint(&point, &plain, &hit);
        MATH_TransformVector(&normal, OBJ_pst_GetGlobalMatrix(o), &n);
        Record(c, o, d, point, Unit(normal), static_cast<int32_t>(e), static_cast<int32_t>(t),
               static_cast<int32_t>(face), material);
        return true;
    };
    COL_WalkMesh(mesh, reach, skip, test);
}

// Box, sphere and cylinder cobs; they take a hit at exactly the best
// distance, and from inside a box or sphere one at -1.
void CastPrimitive(Cast& c, OBJ_tdst_GameObject* o, const COL_tdst_Cob* cob, COL_tdst_GameMaterial* material)
{
    const COL_tdst_CobPrimitive* prim = COL_pst_GetPrimitive(cob);
    if (!prim || !prim->p_Shape)
        return;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, m);
    MATH_tdst_Vector origin, direction, hit, point, normal;
    MATH_TransformPoint(&origin, &inverse, &c.origin);
    MATH_TransformVector(&direction, &inverse, &c.direction);
    // A scaled object: the local tests take a unit direction, and their
    // distances are brought back to world units.
    float scale = 1.0f;
    // The inverse of a matrix with scale 2 makes a unit direction 0.5 long, so scale becomes 0.5:
    // a best distance of 10 turns into a local limit of 5, and a local hit at 5 is divided back to
    // 10 below. A zero direction is left alone because 1 / scale would divide by zero.
    if (MATH_b_HasScale(m) && !IsZero(direction))
    {
        scale = Len(direction);
        direction = Mul(direction, 1.0f / scale);
    }
    const float limit = c.best * scale;
    float d = 0.0f;
    switch (cob->uc_Kind)
    {
    case COL_C_Box:
    {
        const auto* box = reinterpret_cast<const COL_tdst_Box*>(prim->p_Shape.Get());
        const COL_tdst_MinMax mm{box->st_Min, box->st_Max};
        // The result is 0 for a miss, otherwise the axis of the face that was hit, counted from 1:
        // a 3 means z, which is index 2.
        const int32_t axis = COL_RayIntersectBox(&origin, &direction, &mm, &hit, limit, &d);
        if (!axis)
            return;
        MATH_tdst_Vector local = V(0.0f, 0.0f, 0.0f);
        // The face is the one turned towards the ray: going along +x the ray meets the low x side,
        // so the local normal is -x.
        At(local, axis - 1) = At(direction, axis - 1) > 0.0f ? -1.0f : 1.0f;
        MATH_TransformPoint(&point, m, &hit);
        MATH_TransformVector(&normal, m, &local);
        normal = Unit(normal);
        break;
    }
    case COL_C_Sphere:
    {
        const auto* s = reinterpret_cast<const COL_tdst_Sphere*>(prim->p_Shape.Get());
        MATH_tdst_Vector centre;
        // The sphere is tested in world axes with the unchanged ray and c.best, so its distance
        // needs no scaling back.
        MATH_TransformPoint(&centre, m, &s->st_Center);
        if (!COL_RayIntersectSphere(&c.origin, &c.direction, &centre, s->f_Radius, &point, c.best, &d))
            return;
        // The recorded normal is straight up wherever the hit lies, so it does not tell which side
        // of the sphere was met.
        normal = V(0.0f, 0.0f, 1.0f);
        break;
    }
    case COL_C_Cylinder:
    {
        const auto* cyl = reinterpret_cast<const COL_tdst_Cylinder*>(prim->p_Shape.Get());
        const MATH_tdst_Vector axis = V(0.0f, 0.0f, 1.0f);
        if (!COL_RayIntersectCylinder(&origin, &direction, &cyl->st_Center, &axis, cyl->f_Radius, cyl->f_HalfHeight,
                                      limit, &d, &hit, nullptr))
            return;
        MATH_TransformPoint(&point, m, &hit);
        // The normal points back along the world ray, whichever part of the cylinder was hit.
        normal = Mul(c.direction, -1.0f);
        break;
    }
    default:
        return;
    }
    // -1 is a marker and not a length: divided by a scale of 0.5 it would become -2 and no longer
    // be recognised.
    if (cob->uc_Kind != COL_C_Sphere && d != -1.0f)
        d /= scale;
    // The free-path flag is not consulted here: a primitive hit leaves it at 1 and comes back as
    // the result object. The three -1 values stand for no element, triangle or face.
    Record(c, o, d, point, normal, -1, -1, -1, material);
}

// The enabled primitive cobs of a map, in order; with filter set a cob whose
// material shares a bit with the mask is left out.
void CastPrimitives(Cast& c, OBJ_tdst_GameObject* o, const COL_tdst_ColMap* map, bool filter, bool keepMaterial)
{
    for (uint32_t k = 0; k < map->uc_NbCobs && k < COL_C_MaxCobs; k++)
    {
        const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[k];
        // Bit k of the active mask enables cob k: a mask of 5 tests cobs 0 and 2.
        if (!cob || !(map->uc_ActiveMask & (1u << k)))
            continue;
        COL_tdst_GameMaterial* material = COL_GetGameMaterial(cob, nullptr);
        // Primitives are filtered by the material mask alone; the options for flags 0x1000 and
        // 0x200000 act on mesh elements only.
        if (filter && cob->pst_MaterialTable && material && (material->ul_Flags & c.materialMask))
            continue;
        // The visual cast asks for no material, so its primitive hits are recorded with a null
        // one.
        CastPrimitive(c, o, cob, keepMaterial ? material : nullptr);
    }
}

// The first cob decides whether a map is treated as a mesh or as a list of primitives. Null covers
// no map, no cob list, an empty list and an empty first slot; callers then give up on the map,
// even if later slots are filled.
const COL_tdst_Cob* FirstCob(const COL_tdst_ColMap* map)
{
    return map && map->ppst_Cobs && map->uc_NbCobs ? map->ppst_Cobs.Get()[0].Get() : nullptr;
}

void CastColMap(Cast& c, OBJ_tdst_GameObject* o)
{
    const COL_tdst_ColMap* map = COL_pst_GetColMap(o);
    const COL_tdst_Cob* first = FirstCob(map);
    if (!first)
        return;
    if (const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(first))
    {
        // A mesh first: the map is that mesh alone.
        if ((map->uc_ActiveMask & 1) && mesh->pst_Points)
            CastMesh(c, o, first, mesh);
        return;
    }
    CastPrimitives(c, o, map, c.options.b_Mask != 0, true);
}

// Appends to the list that Begin empties, so the world keeps the objects passed by the latest cast
// only.
void PassThrough(WOR_tdst_World* world, OBJ_tdst_GameObject* o)
{
    WOR_tdst_CollisionState& s = world->st_Collision;
    // A full list keeps the latest in its last entry.
    if (s.l_RayPassedCount < static_cast<int32_t>(WOR_C_RayPassedCapacity))
        s.apst_RayPassed[s.l_RayPassedCount++] = o;
    else
        s.apst_RayPassed[WOR_C_RayPassedCapacity - 1] = o;
}

bool Present(const OBJ_tdst_GameObject* o)
{
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_Present) != 0;
}

// Common start of the three world casts. The flag is set to 1 and the passed list emptied before
// any object is looked at, so both hold even if the cast finds no candidate. The result starts
// null and blocked false through the empty initialiser; the caller fills in the options and the
// material mask afterwards.
Cast Begin(WOR_tdst_World* world, const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, float maxDistance,
           int32_t* freePath)
{
    Cast c{};
    c.world = world;
    c.origin = *origin;
    c.direction = *direction;
    c.maxDistance = c.best = maxDistance;
    c.freePath = freePath;
    if (freePath)
        *freePath = 1;
    world->st_Collision.l_RayPassedCount = 0;
    return c;
}

// What the collision-map casts do with a candidate that passed their own
// checks; false when the cast is over.
bool CastCandidate(Cast& c, OBJ_tdst_GameObject* o, int32_t skip)
{
    if (!ReachesVolume(c, o))
        return true;
    // Coming after the volume test, this lists only objects the ray reaches within the best
    // distance so far. An object behind a hit already found is not listed, but one listed before a
    // nearer hit turns up stays in the list.
    if (skip && (o->ul_StatusFlags & OBJ_C_StatusFlag_CopiedOnDuplicate))
    {
        PassThrough(c.world, o);
        return true;
    }
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)
        CastColMap(c, o);
    return !c.blocked;
}

// The mask is passed apart from the filter because COL_RayCastColMapsNear uses only its low 16
// bits.
bool Passes(const OBJ_tdst_GameObject* o, const COL_tdst_RayFilter& f, uint32_t mask)
{
    return AI_OBJTestFlagSet(o, f.ul_Kind, mask, f.ul_Exclusion) != 0;
}

// The triangles of a geometry, in the geometry's axes.
void CastGeometry(Cast& c, OBJ_tdst_GameObject* o, const GEO_tdst_Object* geo)
{
    if (geo->l_NbPoints <= 0 || !geo->dst_Point || !geo->dst_Element)
        return;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    // Unlike CastMesh this works with the full matrix, so under a scale the distance has to be
    // measured again in world units further down.
    const bool scaled = MATH_b_HasScale(m);
    MATH_tdst_Vector origin, direction;
    RayInto(m, c, &origin, &direction);
    const MATH_tdst_Vector* points = geo->dst_Point;
    // Counts on through the elements: if element 0 has 4 triangles, triangle 1 of element 1 is
    // face 5. It advances in the loop header, so triangles left out by continue are counted too.
    int32_t face = 0;
    for (int32_t e = 0; e < geo->l_NbElements; e++)
    {
        const GEO_tdst_Element* el = &geo->dst_Element.Get()[e];
        for (int32_t t = 0; el->dst_Triangles && t < el->l_NbTriangles; t++, face++)
        {
            const uint16_t* index = el->dst_Triangles.Get()[t].auw_Index;
            // An index at or beyond the point count would read outside the point array.
            if (index[0] >= geo->l_NbPoints || index[1] >= geo->l_NbPoints || index[2] >= geo->l_NbPoints)
                continue;
            const MATH_tdst_Vector* tri[3] = {&points[index[0]], &points[index[1]], &points[index[2]]};
            if (OutOfRange(origin, direction, c.best, tri))
                continue;
            // The side comes from the corner order: (0,0,0), (1,0,0), (0,1,0) give the normal
            // (0,0,1). A ray going down has a product of -1 with it and is tested; one going up
            // has 1 and is skipped.
            const MATH_tdst_Vector n = Cross(Sub(*tri[1], *tri[0]), Sub(*tri[2], *tri[0]));
            if (Dot(n, direction) > 0.0f)
                continue;
            float d = 0.0f;
            MATH_tdst_Vector hit;
            if (!COL_RayIntersectTriangle(&origin, &direction, tri[0], tri[1], tri[2], &d, &hit, 0))
                continue;
            // The local way from origin to hit is turned into a world vector and measured: 3 units
            // under a scale of 2 give 6. This has to come before the comparison, as c.best is in
            // world units.
            if (scaled)
            {
                MATH_tdst_Vector offset;
                const MATH_tdst_Vector local = Sub(hit, origin);
                MATH_TransformVector(&offset, m, &local);
                d = Len(offset);
            }
            if (!(d < c.best))
                continue;
            if (BlocksFreePath(c))
                return;
            MATH_tdst_Vector point, normal;
            MATH_TransformPoint(&point, m, &hit);
            MATH_TransformVector(&normal, m, &n);
            // The length of the cross product depends on the triangle's size, so the normal is
            // made unit before it is recorded.
            Record(c, o, d, point, Unit(normal), e, t, face, nullptr);
        }
    }
}

const GEO_tdst_Object* DrawnGeometry(const OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Visual* visual = OBJ_pst_GetVisual(o);
    if (!visual || !(visual->ul_DrawMask & kDrawMaskRayHit) || !visual->pst_Object)
        return nullptr;
    const GOBJ_tdst_Object* g = visual->pst_Object;
    // This type check is what allows the cast below: another kind of object would be read with the
    // wrong layout.
    if (!g->pst_Type || g->pst_Type->ul_Type != GOBJ_C_Type_Geometry)
        return nullptr;
    return reinterpret_cast<const GEO_tdst_Object*>(g);
}
} // namespace

// The values stand in the order mask, flag 0x1000, flag 0x200000: kind 4 switches on all three,
// while kind 5 filters by both flags and ignores the mask.
COL_tdst_RayMaterialOptions COL_RayMaterialOptionsOfKind(uint32_t kind)
{
    switch (kind)
    {
    case 1:
        return {1, 1, 0};
    case 2:
        return {0, 1, 0};
    case 3:
        return {1, 0, 0};
    case 4:
        return {1, 1, 1};
    case 5:
        return {0, 1, 1};
    default:
        return {0, 0, 0};
    }
}

// The checks run from cheap to costly: status and filter flags, then the bounding volume, then
// triangles or cobs. A null world returns before Begin, so *freePath is then left as the caller
// had it.
OBJ_tdst_GameObject* COL_RayCastVisuals(WOR_tdst_World* world, const OBJ_tdst_GameObject* excluded,
                                        const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                        float maxDistance, const COL_tdst_RayFilter& filter, int32_t* freePath,
                                        int32_t skip)
{
    if (!world)
        return nullptr;
    Cast c = Begin(world, origin, direction, maxDistance, freePath);
    c.options.b_Mask = 1;
    // The excluded object also supplies the material mask, which serves the primitive cobs below.
    c.materialMask = ZoneMaterialMask(excluded, 0);
    const TAB_tdst_Table* table = &world->st_ActivObjects;
    for (uint32_t i = 0; i < TAB_EndIndex(table) && !c.blocked; i++)
    {
        OBJ_tdst_GameObject* o = COL_TableObject(table, i);
        if (!o || !Present(o) || !Passes(o, filter, filter.ul_Mask) || o == excluded)
            continue;
        if (!(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)))
            continue;
        // Unlike in the collision-map casts, nothing is added to the passed list here.
        if (skip && (o->ul_StatusFlags & OBJ_C_StatusFlag_CopiedOnDuplicate))
            continue;
        if (!ReachesVolume(c, o))
            continue;
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)
        {
            if (const GEO_tdst_Object* geo = DrawnGeometry(o))
                CastGeometry(c, o, geo);
            // An object with the visual flag never falls back to its cobs, even when it has no
            // drawn geometry to test.
            continue;
        }
        // An animated object without a visual: its primitive cobs stand in.
        const COL_tdst_ColMap* map = (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ? COL_pst_GetColMap(o) : nullptr;
        const COL_tdst_Cob* first = FirstCob(map);
        // A map that starts with a mesh is not tried by this cast.
        if (first && !COL_pst_GetMesh(first))
            CastPrimitives(c, o, map, true, false);
    }
    return c.blocked ? nullptr : c.result;
}

// Takes its candidates from the world's collision-map table and leaves the shapes to
// CastCandidate. An object must be active as well as present, which the visual cast does not ask.
OBJ_tdst_GameObject* COL_RayCastColMaps(WOR_tdst_World* world, const OBJ_tdst_GameObject* caller,
                                        const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                        float maxDistance, const COL_tdst_RayFilter& filter, int32_t* freePath,
                                        int32_t skip, const COL_tdst_RayMaterialOptions& options)
{
    if (!world)
        return nullptr;
    Cast c = Begin(world, origin, direction, maxDistance, freePath);
    c.options = options;
    c.materialMask = ZoneMaterialMask(caller, 0);
    const TAB_tdst_Table* table = &world->st_ColMapTable;
    for (uint32_t i = 0; i < TAB_EndIndex(table) && !c.blocked; i++)
    {
        OBJ_tdst_GameObject* o = COL_TableObject(table, i);
        if (!o || !Present(o) || !Passes(o, filter, filter.ul_Mask) || o == caller ||
            !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active))
            continue;
        // The return value is not needed, since the loop condition reads c.blocked.
        CastCandidate(c, o, skip);
    }
    return c.blocked ? nullptr : c.result;
}

// Works like COL_RayCastColMaps, but sees only what the caller's overlap list holds at the time of
// the call.
OBJ_tdst_GameObject* COL_RayCastColMapsNear(WOR_tdst_World* world, const OBJ_tdst_GameObject* caller,
                                            const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                            float maxDistance, const COL_tdst_RayFilter& filter,
                                            uint16_t defaultMaterialMask, const OBJ_tdst_GameObject* excluded,
                                            int32_t* freePath, int32_t skip, const COL_tdst_RayMaterialOptions& options)
{
    if (!world)
        return nullptr;
    Cast c = Begin(world, origin, direction, maxDistance, freePath);
    c.options = options;
    c.materialMask = ZoneMaterialMask(caller, defaultMaterialMask);
    const COL_tdst_ObjectCollision* col =
        caller && caller->pst_Extended ? caller->pst_Extended->pst_Col.Get() : nullptr;
    const COL_tdst_OverlapList* list = col ? col->pst_Overlap.Get() : nullptr;
    // Begin has already run, so a caller without a list gets null with the free path at 1 and the
    // passed list empty.
    if (!list || !list->ppst_Objects)
        return nullptr;
    // The count is cut so that a larger ul_Count does not lead past COL_C_OverlapCapacity entries.
    const uint32_t count = list->ul_Count < COL_C_OverlapCapacity ? list->ul_Count : COL_C_OverlapCapacity;
    for (uint32_t i = 0; i < count && !c.blocked; i++)
    {
        OBJ_tdst_GameObject* o = list->ppst_Objects.Get()[i];
        // The collision-map flag is checked before CastCandidate, so an object without it is not
        // listed as passed through either.
        if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !Present(o) ||
            !Passes(o, filter, filter.ul_Mask & 0xFFFF) || o == caller || o == excluded ||
            !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active))
            continue;
        CastCandidate(c, o, skip);
    }
    return c.blocked ? nullptr : c.result;
}

int32_t COL_SphereTouchesVolume(const MATH_tdst_Vector* centre, float radius, const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (!bv)
        return 0;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    MATH_tdst_Vector c;
    switch (OBJ_BV_GetType(bv))
    {
    case OBJ_C_BV_Sphere:
        // For sphere and cylinder volumes st_Min is the centre in the object's axes; st_Max.y
        // serves as the cylinder's half height.
        MATH_TransformPoint(&c, m, &bv->st_Min);
        return COL_SpheresOverlap(&c, OBJ_BV_Radius(bv), centre, radius);
    case OBJ_C_BV_Cylinder:
        MATH_TransformPoint(&c, m, &bv->st_Min);
        return COL_CylinderOverlapsSphere(&c, OBJ_BV_Radius(bv), bv->st_Max.y, centre, radius);
    default:
    {
        // The box follows the object's translation only, so its sides stay along the world axes.
        const MATH_tdst_Vector min = Add(bv->st_Min, m->st_T), max = Add(bv->st_Max, m->st_T);
        return COL_SphereOverlapsBox(centre, radius, &min, &max);
    }
    }
}

// The volume test weeds out objects first; then their shapes are tested one by one. An object with
// three touched triangles is written three times, so a caller that wants distinct objects has to
// drop the repeats itself.
uint32_t COL_CollectObjectsNearColMaps(WOR_tdst_World* world, const OBJ_tdst_GameObject* caller,
                                       const MATH_tdst_Vector* centre, float radius, const COL_tdst_RayFilter& filter,
                                       uint32_t options, OBJ_tdst_GameObject** out, uint32_t capacity)
{
    const COL_tdst_RayMaterialOptions mo = {(options & COL_C_Near_MaterialMask) ? 1 : 0,
                                            (options & COL_C_Near_NoFlag1000) ? 1 : 0,
                                            (options & COL_C_Near_NoFlag200000) ? 1 : 0};
    if (!world)
        return 0;
    const uint16_t mask = ZoneMaterialMask(caller, 0);
    uint32_t count = 0;
    const auto add = [&](OBJ_tdst_GameObject* o)
    {
        // Counting goes on when the array is full: with room for 4 and 6 touches, 4 entries are
        // written and 6 is returned. The caller must therefore read no more than capacity entries.
        if (count < capacity)
            out[count] = o;
        count++;
    };
    const TAB_tdst_Table* table = &world->st_ColMapTable;
    for (uint32_t i = 0; i < TAB_EndIndex(table); i++)
    {
        OBJ_tdst_GameObject* o = COL_TableObject(table, i);
        if (!o || !Present(o) || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || !Passes(o, filter, filter.ul_Mask) ||
            o == caller || !COL_SphereTouchesVolume(centre, radius, o))
            continue;
        if ((options & COL_C_Near_SkipPassThrough) && (o->ul_StatusFlags & OBJ_C_StatusFlag_CopiedOnDuplicate))
            continue;
        const COL_tdst_ColMap* map = COL_pst_GetColMap(o);
        const COL_tdst_Cob* first = FirstCob(map);
        if (!first)
            continue;
        const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        if (const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(first))
        {
            if (!(map->uc_ActiveMask & 1) || !mesh->pst_Points || mesh->ul_NbPoints == 0)
                continue;
            // The same scale-free axes as in CastMesh, so the world radius can be used unchanged.
            const MATH_tdst_Matrix plain = WithoutScale(m);
            MATH_tdst_Matrix inverse;
            MATH_InvertMatrix(&inverse, &plain);
            MATH_tdst_Vector local;
            MATH_TransformPoint(&local, &inverse, centre);
            const bool filtered = first->pst_MaterialTable && AnyOption(mo);
            COL_WalkMesh(
                mesh,
                [&](const COL_tdst_PartitionBox* box)
                { return COL_SphereOverlapsBox(&local, radius, &box->st_Min, &box->st_Max) != 0; },
                [&](const COL_tdst_MeshElement* el)
                { return filtered && MaterialLeftOut(COL_GetGameMaterial(first, el), mo, mask); },
                [&](const COL_tdst_MeshElement* el, uint32_t, uint32_t t, uint32_t)
                {
                    const MATH_tdst_Vector* tri[3];
                    COL_MeshCorners(mesh, el->pst_Triangles.Get()[t], tri);
                    if (COL_SphereOverlapsTriangle(&local, radius, tri[0], tri[1], tri[2]))
                        add(o);
                    // The walk must go on after a touch, or the returned count would fall short.
                    return true;
                });
            continue;
        }
        MATH_tdst_Matrix inverse;
        MATH_InvertMatrix(&inverse, m);
        MATH_tdst_Vector local;
        MATH_TransformPoint(&local, &inverse, centre);
        for (uint32_t k = 0; k < map->uc_NbCobs && k < COL_C_MaxCobs; k++)
        {
            const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[k];
            const COL_tdst_CobPrimitive* prim = cob ? COL_pst_GetPrimitive(cob) : nullptr;
            if (!prim || !prim->p_Shape || !(map->uc_ActiveMask & (1u << k)))
                continue;
            if (mo.b_Mask && cob->pst_MaterialTable)
            {
                const COL_tdst_GameMaterial* material = COL_GetGameMaterial(cob, nullptr);
                if (material && (material->ul_Flags & mask))
                    continue;
            }
            int32_t touches = 0;
            switch (cob->uc_Kind)
            {
            case COL_C_Box:
            {
                const auto* box = reinterpret_cast<const COL_tdst_Box*>(prim->p_Shape.Get());
                touches = COL_SphereOverlapsBox(&local, radius, &box->st_Min, &box->st_Max);
                break;
            }
            case COL_C_Sphere:
            {
                const auto* s = reinterpret_cast<const COL_tdst_Sphere*>(prim->p_Shape.Get());
                MATH_tdst_Vector c;
                // Only the sphere cob is brought into world axes and compared with the given
                // centre; box and cylinder use the local one.
                MATH_TransformPointNoScale(&c, m, &s->st_Center);
                touches = COL_SpheresOverlap(&c, s->f_Radius, centre, radius);
                break;
            }
            case COL_C_Cylinder:
            {
                const auto* cyl = reinterpret_cast<const COL_tdst_Cylinder*>(prim->p_Shape.Get());
                touches = COL_CylinderOverlapsSphere(&cyl->st_Center, cyl->f_Radius, cyl->f_HalfHeight, &local, radius);
                break;
            }
            default:
                break;
            }
            if (touches)
                add(o);
        }
    }
    return count;
}
