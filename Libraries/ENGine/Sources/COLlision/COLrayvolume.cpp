// Ray tests against bounding volumes, the volume ray cast and the stillness
// test.
#include "COLrayvolume.h"

#include "AIobject.h"
#include "COLinter.h"
#include "COLstruct.h"
#include "COLtable.h"
#include "COLvec.h"
#include "DYNstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"

using namespace colv;

namespace
{
// Returns a reference into the object's global matrix, not a copy, so it is meant for use on the
// spot.
const MATH_tdst_Vector& Translation(const OBJ_tdst_GameObject* object)
{
    return OBJ_pst_GetGlobalMatrix(object)->st_T;
}

// Moves up to this much on every axis still count as none.
constexpr float c_f_StillTolerance = 0.0001f;
} // namespace

// The object must have a bounding volume: it is read without a check, and the callers test for it
// first. The same holds for the box and cylinder tests below.
int32_t COL_RayHitsSphereVolume(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                const OBJ_tdst_GameObject* object, float* distance, float maxDistance)
{
    const OBJ_tdst_BV* bv = object->pst_BV.Get();
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, OBJ_pst_GetGlobalMatrix(object), &bv->st_Min);
    const float r = OBJ_BV_Radius(bv);
    // The corner of the sphere's cube the ray points to: behind the origin,
    // the whole sphere is.
    MATH_tdst_Vector corner;
    // This corner is the cube's farthest point along the ray. With centre (10,0,0), radius 2 and a
    // ray from the zero point along -x, the corner is (8,-2,-2); its product with the direction is
    // -8, so the sphere lies behind and is a miss.
    for (int k = 0; k < 3; k++)
        At(corner, k) = At(*direction, k) > 0.0f ? At(centre, k) + r : At(centre, k) - r;
    if (Dot(Sub(corner, *origin), *direction) < 0.0f)
        return 0;
    return COL_RayIntersectSphere(origin, direction, &centre, r, nullptr, maxDistance, distance);
}

int32_t COL_RayHitsBox(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, const MATH_tdst_Vector* min,
                       const MATH_tdst_Vector* max, float* distance, float maxDistance)
{
    // The segment's two ends are compared with the box on each axis first, which turns away most
    // clear misses before the exact test.
    const MATH_tdst_Vector end = Add(*origin, Mul(*direction, maxDistance));
    for (int k = 0; k < 3; k++)
    {
        if (At(*direction, k) > 0.0f)
        {
            if (At(*origin, k) > At(*max, k) || At(end, k) < At(*min, k))
                return 0;
        }
        else if (At(*origin, k) < At(*min, k) || At(end, k) > At(*max, k))
            return 0;
    }
    const COL_tdst_MinMax box{*min, *max};
    // The intersection gives the number of an axis; callers here get only hit or miss.
    return COL_RayIntersectBox(origin, direction, &box, nullptr, maxDistance, distance) != 0;
}

int32_t COL_RayHitsBoxVolume(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                             const OBJ_tdst_GameObject* object, float* distance, float maxDistance)
{
    // Only the translation places the box: it is neither turned nor scaled.
    const OBJ_tdst_BV* bv = object->pst_BV.Get();
    const MATH_tdst_Vector min = Add(bv->st_Min, Translation(object));
    const MATH_tdst_Vector max = Add(bv->st_Max, Translation(object));
    return COL_RayHitsBox(origin, direction, &min, &max, distance, maxDistance);
}

// Gives no distance, so it suits a check whether an object is worth testing, as in
// COL_RayCastColMaps, but not a search for the nearest volume.
int32_t COL_RayHitsCylinderVolume(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                  const OBJ_tdst_GameObject* object, float maxDistance)
{
    const OBJ_tdst_BV* bv = object->pst_BV.Get();
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, OBJ_pst_GetGlobalMatrix(object), &bv->st_Min);
    const float r = OBJ_BV_Radius(bv);
    const float dx = centre.x - origin->x, dy = centre.y - origin->y;
    // An origin within the radius seen from above counts as a hit at once, whatever its height or
    // the ray's direction. With radius 3 and offsets 2 and 2, 9 is more than 8, so the answer is
    // 1.
    if (r * r > dx * dx + dy * dy)
        return 1;
    // The cylinder stands along the world's z axis, however the object is turned.
    const MATH_tdst_Vector axis = V(0.0f, 0.0f, 1.0f);
    float distance = 0.0f;
    return COL_RayIntersectCylinder(origin, direction, &centre, &axis, r, bv->st_Max.y, maxDistance, &distance, nullptr,
                                    nullptr) != 0;
}

namespace
{
// A cylinder volume gives its distance too, so that a nearer object behind
// it can still win.
int32_t RayHitsCylinderWithDistance(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                    const OBJ_tdst_GameObject* object, float* distance, float maxDistance)
{
    const OBJ_tdst_BV* bv = object->pst_BV.Get();
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, OBJ_pst_GetGlobalMatrix(object), &bv->st_Min);
    const MATH_tdst_Vector axis = V(0.0f, 0.0f, 1.0f);
    // The shortcut for an origin within the radius is left out here, because it would return
    // without a distance.
    return COL_RayIntersectCylinder(origin, direction, &centre, &axis, OBJ_BV_Radius(bv), bv->st_Max.y, maxDistance,
                                    distance, nullptr, nullptr) != 0;
}
} // namespace

// Finds the nearest object by bounding volume alone, without looking at geometry or collision
// maps. maxDistance goes in as the length of the ray and is written on a hit; with no hit it stays
// as given.
OBJ_tdst_GameObject* COL_RayCastVolumes(const TAB_tdst_Table* table, const MATH_tdst_Vector* origin,
                                        const MATH_tdst_Vector* direction, float* maxDistance, uint32_t kind,
                                        uint32_t mask, uint32_t value, int32_t skip)
{
    OBJ_tdst_GameObject* result = nullptr;
    float best = *maxDistance;
    const uint32_t end = TAB_EndIndex(table);
    for (uint32_t i = 0; i < end; i++)
    {
        OBJ_tdst_GameObject* o = COL_TableObject(table, i);
        if (!o || !o->pst_BV || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Present))
            continue;
        if (skip && (o->ul_StatusFlags & OBJ_C_StatusFlag_CopiedOnDuplicate))
            continue;
        if (!AI_OBJTestFlagSet(o, kind, mask, value))
            continue;
        // Each object gets its own copy, so a test that writes a distance cannot disturb the best
        // one.
        float distance = best;
        int32_t hit;
        switch (OBJ_BV_GetType(o->pst_BV.Get()))
        {
        case OBJ_C_BV_Sphere:
            hit = COL_RayHitsSphereVolume(origin, direction, o, &distance, best);
            break;
        case OBJ_C_BV_Cylinder:
            hit = RayHitsCylinderWithDistance(origin, direction, o, &distance, best);
            break;
        default:
            hit = COL_RayHitsBoxVolume(origin, direction, o, &distance, best);
            break;
        }
        if (!hit)
            continue;
        *maxDistance = distance;
        // From inside a sphere no distance is known: the object does not win.
        if (distance != -1.0f)
        {
            // Later volumes are tested only up to this distance: after a hit at 12 in a cast of
            // 20, a box volume starting at 15 is missed.
            best = distance;
            result = o;
        }
    }
    return result;
}

// Still means neither moved since the previous matrix nor turning. Missing data counts as still: a
// null object, or one without collision data or zones, gives 1 before any motion is looked at.
int32_t COL_IsObjectStill(const OBJ_tdst_GameObject* object)
{
    if (!object || !object->pst_Extended)
        return 1;
    const COL_tdst_ObjectCollision* col = object->pst_Extended->pst_Col.Get();
    if (!col || !col->pst_Zones)
        return 1;
    const MATH_tdst_Matrix* previous = col->pst_Zones->pst_PreviousMatrix.Get();
    // Without a previous matrix the move cannot be judged, and the answer rests on the rotation
    // alone. A shift of 0.00005 on x passes as still, one of 0.001 does not.
    if (previous && !IsSmall(Sub(Translation(object), previous->st_T), c_f_StillTolerance))
        return 0;
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Base)
        return 1;
    const DYN_tdst_Dyna* dyna = object->pst_Base->pst_Dyna.Get();
    if (!dyna || !dyna->pst_Rotation)
        return 1;
    // An object that turns on the spot keeps its translation, so only its angular momentum shows
    // that it is not still.
    return IsZero(dyna->pst_Rotation->st_AngularMomentum) ? 1 : 0;
}
