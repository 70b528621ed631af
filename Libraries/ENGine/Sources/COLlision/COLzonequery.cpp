// Detection zones against points, volumes and other zones; the collection of
// the objects of a world that pass such a test.
#include "COLzonequery.h"

#include <cmath>

#include "AIobject.h"
#include "COLbvtest.h"
#include "COLbvworld.h"
#include "COLcontext.h"
#include "COLinter.h"
#include "COLstruct.h"
#include "COLvec.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Both zone lookups refuse an id of 16 or more before it indexes the descriptor's id table.
constexpr uint32_t c_ul_NbZoneIds = 16;

// The zone and volume tests ask this of both objects before anything else, so an inactive object
// on either side makes them return 0.
bool Active(const OBJ_tdst_GameObject* o)
{
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_Active) != 0;
}

// Either of the two identity flags is enough. COL_GetDetectionZone does not look at them, so a
// test that depends on them has to call this itself.
bool HasZones(const OBJ_tdst_GameObject* o)
{
    return (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) != 0;
}

// A sphere has a single radius, so under an uneven scale it grows by the largest axis: scale (1,
// 2, 3) turns a radius of 0.5 into 1.5.
float LargestScale(const MATH_tdst_Matrix* m)
{
    MATH_tdst_Vector s;
    MATH_GetScale(&s, m);
    return MATH_Max3(s.x, s.y, s.z);
}

// The zone keeps the owner's scale unless the matrix has none or the zone
// leaves it out.
bool Scaled(const COL_tdst_DetectionZone* zone, const MATH_tdst_Matrix* m)
{
    return MATH_b_HasScale(m) && !(zone->uc_Flags & COL_C_Zone_NoScale);
}

// The cast is unchecked here. Callers compare uc_Kind with COL_C_Box first and pass a zone from
// COL_GetDetectionZone, which has already refused a null p_Shape. SphereOf relies on the same two
// conditions with COL_C_Sphere.
const COL_tdst_Box& BoxOf(const COL_tdst_DetectionZone* zone)
{
    return *reinterpret_cast<const COL_tdst_Box*>(zone->p_Shape.Get());
}
const COL_tdst_Sphere& SphereOf(const COL_tdst_DetectionZone* zone)
{
    return *reinterpret_cast<const COL_tdst_Sphere*>(zone->p_Shape.Get());
}

// One axis without thickness is enough, and the comparison is exact, so a very thin box still
// counts as having a volume.
bool Flat(const COL_tdst_Box& box)
{
    return box.st_Max.x == box.st_Min.x || box.st_Max.y == box.st_Min.y || box.st_Max.z == box.st_Min.z;
}

// A point lying exactly on a face is outside: with a box from 0 to 2 on x, x = 2 fails and x =
// 1.99 passes.
bool StrictlyIn(const MATH_tdst_Vector& p, const MATH_tdst_Vector& min, const MATH_tdst_Vector& max)
{
    return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z && p.z < max.z;
}

// The point in the zone of the owner.
int32_t PointInZone(const MATH_tdst_Vector& point, const OBJ_tdst_GameObject* owner, uint32_t id)
{
    // An object with neither zone identity flag gives 0 here, even if its zone set would yield a
    // zone for the id.
    if (!HasZones(owner))
        return 0;
    const COL_tdst_DetectionZone* zone = COL_GetDetectionZone(owner, id);
    if (!zone)
        return 0;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(owner);
    if (zone->uc_Kind == COL_C_Box)
    {
        // The point is taken into the owner's axes instead of moving the box out, so the box stays
        // aligned with the axes whatever the owner's rotation and six comparisons settle it.
        const COL_tdst_Box& box = BoxOf(zone);
        if (Flat(box))
            return 0;
        MATH_tdst_Vector local;
        // A zone that leaves the scale out is tested against a matrix stripped of it. With an
        // owner scaled by 2, a box reaching 1 from the origin covers a world distance of 1 on this
        // path, while the full matrix would halve the local point and make it cover 2.
        if (zone->uc_Flags & COL_C_Zone_NoScale)
        {
            const MATH_tdst_Matrix plain = WithoutScale(m);
            MATH_InverseTransformPoint(&local, &plain, &point);
        }
        else
            MATH_InverseTransformPoint(&local, m, &point);
        return StrictlyIn(local, box.st_Min, box.st_Max);
    }
    if (zone->uc_Kind == COL_C_Sphere)
    {
        // A radius of exactly zero never contains a point, not even its own centre.
        if (SphereOf(zone).f_Radius == 0.0f)
            return 0;
        MATH_tdst_Vector centre, radius;
        COL_GetZoneWorldBounds(zone, owner, &centre, &radius);
        // Squared lengths avoid a square root. The comparison is strict, so a point exactly one
        // radius away is outside. Only radius.x is meaningful, since COL_GetZoneWorldBounds puts
        // the radius there and zero in the other two.
        return Sq(Sub(point, centre)) < radius.x * radius.x;
    }
    return 0;
}

// The box zone's corners carried into the world, put back in order.
void ZoneBoxCornersInWorld(const COL_tdst_Box& box, const MATH_tdst_Matrix* m, MATH_tdst_Vector* min,
                           MATH_tdst_Vector* max)
{
    // The lower and upper corner can trade places on an axis once rotated, so each axis is sorted
    // again afterwards. A quarter turn about z takes (-1, -2, 0) and (1, 2, 1) to (2, -1, 0) and
    // (-2, 1, 1), which are put back as (-2, -1, 0) and (2, 1, 1).
    MATH_tdst_Vector a, b;
    MATH_TransformPoint(&a, m, &box.st_Min);
    MATH_TransformPoint(&b, m, &box.st_Max);
    *min = V(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    *max = V(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
}

// Box zone of a (matrix ma) against sphere zone of b.
int32_t BoxZoneMeetsSphereZone(const COL_tdst_DetectionZone* boxZone, const OBJ_tdst_GameObject* a,
                               const COL_tdst_DetectionZone* sphereZone, const OBJ_tdst_GameObject* b)
{
    const MATH_tdst_Matrix* ma = OBJ_pst_GetGlobalMatrix(a);
    const MATH_tdst_Matrix* mb = OBJ_pst_GetGlobalMatrix(b);
    // This is a copy because the corners may be multiplied by the owner's scale below; the shape
    // held by the zone must keep its own size.
    COL_tdst_Box box = BoxOf(boxZone);
    MATH_tdst_Vector centre, unused;
    // Only the world centre is wanted from this call; the radius it returns is ignored.
    COL_GetZoneWorldBounds(sphereZone, b, &centre, &unused);
    float radius = SphereOf(sphereZone).f_Radius;
    MATH_tdst_Vector local;
    if (MATH_b_HasScale(ma))
    {
        if (!(boxZone->uc_Flags & COL_C_Zone_NoScale))
        {
            // The scale goes into the box and is then left out of the matrix, so the local axes
            // keep world lengths and the sphere stays a sphere. With scale 2, a box maximum of 1
            // becomes 2, and a centre 3 units away stays at 3 instead of shrinking to 1.5.
            MATH_tdst_Vector s;
            MATH_GetScale(&s, ma);
            for (int k = 0; k < 3; k++)
            {
                At(box.st_Min, k) *= At(s, k);
                At(box.st_Max, k) *= At(s, k);
            }
        }
        const MATH_tdst_Matrix plain = WithoutScale(ma);
        MATH_InverseTransformPoint(&local, &plain, &centre);
        if (!(sphereZone->uc_Flags & COL_C_Zone_NoScale))
            radius *= LargestScale(mb);
    }
    else
        MATH_InverseTransformPoint(&local, ma, &centre);
    return COL_SphereOverlapsBox(&local, radius, &box.st_Min, &box.st_Max);
}
} // namespace

// The id is not a slot number: the descriptor's table turns it into one, and the slot leads to the
// zone. Each link on the way may be missing, and any gap gives null, so callers need a single
// check. A zone that is returned has the detection flag and a shape, but its kind is still
// unchecked.
const COL_tdst_DetectionZone* COL_GetDetectionZone(const OBJ_tdst_GameObject* object, uint32_t id)
{
    if (id >= c_ul_NbZoneIds || !object->pst_Extended || !object->pst_Extended->pst_Col)
        return nullptr;
    const COL_tdst_DetectionZoneSet* set = object->pst_Extended->pst_Col->pst_Zones.Get();
    if (!set || !set->pst_Descriptor || !set->pst_Descriptor->puc_IdTable || !set->ppst_Slots)
        return nullptr;
    const uint32_t slot = set->pst_Descriptor->puc_IdTable.Get()[id];
    // The table entry is compared with the number of zones before it is used as an index: in a set
    // of 3 zones, entries 0 to 2 can be used and an entry of 3 or more gives null. The same slot
    // must also be active in the set.
    if (slot >= set->uc_NbZones || !COL_ZoneSet_IsZoneActive(set, slot))
        return nullptr;
    const COL_tdst_DetectionZone* zone = set->ppst_Slots.Get()[slot].Get();
    return zone && (zone->uc_Flags & COL_C_Zone_Detection) && zone->p_Shape ? zone : nullptr;
}

// Box and sphere use the two outputs differently, so the caller must know the kind before reading
// them. For any other kind both stay as they were, which is why callers test uc_Kind first or
// start from initialised vectors.
void COL_GetZoneWorldBounds(const COL_tdst_DetectionZone* zone, const OBJ_tdst_GameObject* owner,
                            MATH_tdst_Vector* out1, MATH_tdst_Vector* out2)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(owner);
    const bool scaled = Scaled(zone, m);
    if (zone->uc_Kind == COL_C_Box)
    {
        const COL_tdst_Box& box = BoxOf(zone);
        // The box is carried as a centre and a half extent, because the centre needs the matrix
        // translation while the extent is a direction and must not receive it.
        const MATH_tdst_Vector c = Mul(Add(box.st_Min, box.st_Max), 0.5f);
        const MATH_tdst_Vector e = Sub(box.st_Max, c);
        MATH_tdst_Vector cw, ew;
        if (scaled)
        {
            MATH_TransformPoint(&cw, m, &c);
            MATH_TransformVector(&ew, m, &e);
        }
        else
        {
            MATH_TransformPointNoScale(&cw, m, &c);
            MATH_TransformVectorNoScale(&ew, m, &e);
        }
        // Rotation can turn components of the half extent negative, which would put the minimum
        // above the maximum. A quarter turn about z takes (1, 2, 3) to (-2, 1, 3), and the
        // absolute values give (2, 1, 3).
        ew = V(std::fabs(ew.x), std::fabs(ew.y), std::fabs(ew.z));
        *out1 = Sub(cw, ew);
        *out2 = Add(cw, ew);
    }
    else if (zone->uc_Kind == COL_C_Sphere)
    {
        const COL_tdst_Sphere& s = SphereOf(zone);
        if (scaled)
        {
            MATH_TransformPoint(out1, m, &s.st_Center);
            *out2 = V(s.f_Radius * LargestScale(m), 0, 0);
        }
        else
        {
            MATH_TransformPointNoScale(out1, m, &s.st_Center);
            *out2 = V(s.f_Radius, 0, 0);
        }
    }
}

int32_t COL_IsBVCenterInZone(const OBJ_tdst_GameObject* object, uint32_t id, const OBJ_tdst_GameObject* other,
                             int32_t swap)
{
    if (!Active(object) || !Active(other))
        return 0;
    // The visitor supplies only the point; the zone is looked up on the other object, so the id
    // always refers to the one that is not the visitor.
    const OBJ_tdst_GameObject* visitor = swap ? object : other;
    MATH_tdst_Vector p;
    OBJ_BV_GetGlobalCenter(visitor, &p);
    return PointInZone(p, swap ? other : object, id);
}

int32_t COL_IsPositionInZone(const OBJ_tdst_GameObject* object, uint32_t id, const OBJ_tdst_GameObject* other,
                             int32_t swap)
{
    if (!Active(object) || !Active(other))
        return 0;
    const OBJ_tdst_GameObject* visitor = swap ? object : other;
    // The position is the translation of the global matrix, so unlike COL_IsBVCenterInZone this
    // test does not read the visitor's bounding volume.
    return PointInZone(OBJ_pst_GetGlobalMatrix(visitor)->st_T, swap ? other : object, id);
}

int32_t COL_ZoneIntersectsBV(const OBJ_tdst_GameObject* owner, uint32_t id, const OBJ_tdst_GameObject* object,
                             int32_t swap)
{
    // Exchanging the pointers first lets the rest of the function treat owner as the holder of the
    // zone in both directions.
    if (swap)
    {
        const OBJ_tdst_GameObject* t = owner;
        owner = object;
        object = t;
    }
    if (!Active(owner) || !Active(object))
        return 0;
    const COL_tdst_DetectionZone* zone = COL_GetDetectionZone(owner, id);
    if (!zone)
        return 0;
    const COL_tdst_WorldBV v = COL_GetWorldBV(object);
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(owner);
    if (v.kind > OBJ_C_BV_Cylinder)
        PCApp_Assert(0, "Libraries/ENGine/Sources/COLlision/COLMain", __LINE__, "0", "Unknown BV type", "", 1);
    if (zone->uc_Kind == COL_C_Box)
    {
        const COL_tdst_Box& box = BoxOf(zone);
        if (v.kind == OBJ_C_BV_Box)
            return COL_BoxOverlapsTransformedBox(&v.min, &v.max, &box.st_Min, &box.st_Max, m);
        // Here the zone's box is brought into the world, where the volume's sphere already is, so
        // the radius needs no conversion.
        if (v.kind == OBJ_C_BV_Sphere)
        {
            MATH_tdst_Vector min, max;
            ZoneBoxCornersInWorld(box, m, &min, &max);
            return COL_SphereOverlapsBox(&v.centre, v.radius, &min, &max);
        }
        // What is neither box nor sphere is handled as a cylinder upright along z and replaced by
        // the box around it: radius 1 and half height 2 at the origin give (-1, -1, -2) to (1, 1,
        // 2). A zone that reaches only a corner of that box therefore counts as a hit.
        const MATH_tdst_Vector half = V(v.radius, v.radius, v.halfHeight);
        const MATH_tdst_Vector min = Sub(v.centre, half), max = Add(v.centre, half);
        return COL_BoxOverlapsTransformedBox(&min, &max, &box.st_Min, &box.st_Max, m);
    }
    if (zone->uc_Kind == COL_C_Sphere)
    {
        // A sphere zone is tested in the world against each kind of volume, with its radius read
        // from radius.x. Against a box, the sphere is passed as its centre with the radius as
        // margin.
        MATH_tdst_Vector centre, radius;
        COL_GetZoneWorldBounds(zone, owner, &centre, &radius);
        if (v.kind == OBJ_C_BV_Box)
            return COL_IsPointInBoxWithMargin(&centre, radius.x, &v.min, &v.max);
        if (v.kind == OBJ_C_BV_Sphere)
            return COL_SpheresOverlap(&v.centre, v.radius, &centre, radius.x);
        return COL_CylinderOverlapsSphere(&v.centre, v.radius, v.halfHeight, &centre, radius.x);
    }
    return 0;
}

int32_t COL_ZonesIntersect(const OBJ_tdst_GameObject* object, uint32_t a, uint32_t b, const OBJ_tdst_GameObject* other)
{
    if (!Active(object) || !Active(other) || !HasZones(object) || !HasZones(other))
        return 0;
    const COL_tdst_DetectionZone* za = COL_GetDetectionZone(object, a);
    const COL_tdst_DetectionZone* zb = COL_GetDetectionZone(other, b);
    if (!za || !zb)
        return 0;
    if (za->uc_Kind == COL_C_Box && zb->uc_Kind == COL_C_Box)
    {
        // The relative matrix takes other's axes to the world and then into object's axes. Box a
        // can then stay aligned with its own axes and only box b is transformed. The order of the
        // product matters: other's matrix comes first, the inverse second.
        MATH_tdst_Matrix inverse, relative;
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(object));
        MATH_MulMatrix(&relative, OBJ_pst_GetGlobalMatrix(other), &inverse);
        return COL_BoxOverlapsTransformedBox(&BoxOf(za).st_Min, &BoxOf(za).st_Max, &BoxOf(zb).st_Min, &BoxOf(zb).st_Max,
                                             &relative);
    }
    if (za->uc_Kind == COL_C_Box && zb->uc_Kind == COL_C_Sphere)
        return BoxZoneMeetsSphereZone(za, object, zb, other);
    // The helper expects the box zone and its owner first, so the pairs are passed the other way
    // round; the answer does not depend on which object came first.
    if (za->uc_Kind == COL_C_Sphere && zb->uc_Kind == COL_C_Box)
        return BoxZoneMeetsSphereZone(zb, other, za, object);
    if (za->uc_Kind == COL_C_Sphere && zb->uc_Kind == COL_C_Sphere)
    {
        MATH_tdst_Vector ca, ra, cb, rb;
        COL_GetZoneWorldBounds(za, object, &ca, &ra);
        COL_GetZoneWorldBounds(zb, other, &cb, &rb);
        return COL_SpheresOverlap(&ca, ra.x, &cb, rb.x);
    }
    return 0;
}

// The code selects both the table to scan and the test. Codes with a case of their own are the
// point and volume tests; any other code is itself the id of the candidate's zone, tested against
// zone zoneId of the reference. Since zone ids stop at 15, only 0 to 15 can give a hit that way.
uint32_t COL_CollectObjectsByTest(const OBJ_tdst_GameObject* reference, uint32_t kind, uint32_t mask, uint32_t value,
                                  uint32_t zoneId, const WOR_tdst_World* world, OBJ_tdst_GameObject** out,
                                  uint32_t code, uint32_t capacity, int32_t* more)
{
    // Only the low byte counts, so 0x1EE is handled as 0xEE, which is 238.
    code &= 0xFF;
    if (more)
        *more = 0;
    // The zone table is scanned when the candidate has to supply a zone: the zone against zone
    // codes, and 238, 250 and 254, where the reference supplies the point or the volume. The
    // remaining codes need no zone from the candidate and scan the active objects.
    const bool zoneTable = code < 238 || code == 238 || code == 250 || code == 254 || (code >= 240 && code <= 249);
    // Zone against zone also needs a zone on the reference, so without the ZDE flag the scan is
    // skipped; *more has already been cleared by then.
    if ((code < 238 || (code >= 240 && code <= 249)) && !(reference->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE))
        return 0;
    // The count is a byte.
    if (capacity > 255)
        capacity = 255;
    const TAB_tdst_Table* table = zoneTable ? &world->st_ZDETable : &world->st_ActivObjects;
    uint32_t n = 0;
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(table); e < TAB_PairTable_End(table); e++)
    {
        // The table can have holes, so an empty entry is stepped over and does not end the walk.
        if (TAB_IsFreeOrEmpty(e->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* q = Ptr32<OBJ_tdst_GameObject>::FromRaw(e->ul_Ptr).Get();
        // The reference never matches itself. The presence flag and the caller's filter come
        // before the geometric test, so rejected objects cost no matrix work.
        if (q == reference || !(q->ul_StatusFlags & OBJ_C_StatusFlag_Present) ||
            !AI_OBJTestFlagSet(q, kind, mask, value))
            continue;
        int32_t hit;
        switch (code)
        {
        case 238:
            hit = COL_IsBVCenterInZone(reference, zoneId, q, 1);
            break;
        case 239:
            hit = COL_IsBVCenterInZone(reference, zoneId, q, 0);
            break;
        case 250:
            hit = COL_IsPositionInZone(reference, zoneId, q, 1);
            break;
        case 251:
            hit = COL_IsPositionInZone(reference, zoneId, q, 0);
            break;
        case 252:
            // The volume tests from here on first check that the object whose volume they use has
            // one; without it the candidate is simply not a hit.
            hit = q->pst_BV ? COL_IsObjectCenterInBV(reference, q, 1) : 0;
            break;
        case 253:
            hit = reference->pst_BV ? COL_IsObjectCenterInBV(reference, q, 0) : 0;
            break;
        case 254:
            hit = reference->pst_BV ? COL_ZoneIntersectsBV(q, zoneId, reference, 0) : 0;
            break;
        case 255:
            hit = q->pst_BV ? COL_ZoneIntersectsBV(reference, zoneId, q, 0) : 0;
            break;
        default:
            hit = COL_ZonesIntersect(reference, zoneId, code, q);
            break;
        }
        if (!hit)
            continue;
        // Room is checked only after a hit, so *more means that a real match did not fit. With
        // capacity 3, three matches leave it at 0 and a fourth sets it to 1 while 3 is returned.
        // With capacity 0 the first match sets it and out is not touched.
        if (n == capacity)
        {
            if (more)
                *more = 1;
            break;
        }
        out[n++] = q;
    }
    return n;
}

int32_t COL_ZoneMeetsSweptSegment(const OBJ_tdst_GameObject* moving, const MATH_tdst_Vector* start,
                                  const MATH_tdst_Vector* end, const OBJ_tdst_GameObject* owner, uint32_t id)
{
    if (!Active(moving) || !Active(owner) || !HasZones(moving) || !HasZones(owner))
        return 0;
    const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(moving);
    const COL_tdst_DetectionZone* zone = COL_GetDetectionZone(owner, id);
    // Without the matrix of the previous frame there is no sweep to build, so the answer is 0 even
    // if the segment is inside the zone now.
    if (!set || !set->pst_PreviousMatrix || !zone)
        return 0;
    MATH_tdst_Matrix inverse;
    // The owner's present matrix serves both moments, so the zone is treated as standing still and
    // only the movement of the other object is swept. In the owner's axes the shape can be used
    // just as it is stored.
    MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(owner));
    // The segment where it was last frame (0) and where it is now (1), in the owner's axes.
    const auto Local = [&](const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p)
    {
        MATH_tdst_Vector world, local;
        MATH_TransformPoint(&world, m, p);
        MATH_TransformPoint(&local, &inverse, &world);
        return local;
    };
    const MATH_tdst_Matrix* before = set->pst_PreviousMatrix;
    const MATH_tdst_Matrix* now = OBJ_pst_GetGlobalMatrix(moving);
    const MATH_tdst_Vector s0 = Local(before, start), e0 = Local(before, end);
    const MATH_tdst_Vector s1 = Local(now, start), e1 = Local(now, end);
    // The two triangles share the diagonal from s0 to e1 and together cover the swept
    // quadrilateral. A segment from (0, 0, 0) to (0, 0, 1) that moved 2 along x covers x from 0 to
    // 2 and z from 0 to 1. If nothing moved, both collapse onto the segment itself.
    const MATH_tdst_Vector* triangles[2][3] = {{&s0, &e0, &e1}, {&s1, &s0, &e1}};
    for (const auto& t : triangles)
    {
        if (zone->uc_Kind == COL_C_Box)
        {
            const COL_tdst_Box& box = BoxOf(zone);
            if (COL_TriangleOverlapsBox(&box.st_Min, &box.st_Max, t[0], t[1], t[2]))
                return 1;
        }
        else if (zone->uc_Kind == COL_C_Sphere)
        {
            const COL_tdst_Sphere& s = SphereOf(zone);
            if (COL_SphereOverlapsTriangle(&s.st_Center, s.f_Radius, t[0], t[1], t[2]))
                return 1;
        }
    }
    return 0;
}

uint32_t COL_CollectZonesOnSweptSegment(const WOR_tdst_World* world, const OBJ_tdst_GameObject* moving,
                                        const MATH_tdst_Vector* start, const MATH_tdst_Vector* end, uint32_t zoneId,
                                        uint32_t kind, uint32_t mask, uint32_t value, OBJ_tdst_GameObject** out,
                                        uint32_t capacity)
{
    // The moving object needs the ZDE flag itself; COL_ZoneMeetsSweptSegment would be content with
    // either zone flag.
    if (!world || capacity == 0 || !(moving->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE))
        return 0;
    const TAB_tdst_Table* table = &world->st_ZDETable;
    uint32_t n = 0;
    // The walk stops as soon as out is full, and the caller is not told whether more would have
    // matched: a return equal to capacity may mean either.
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(table); e < TAB_PairTable_End(table) && n < capacity; e++)
    {
        if (TAB_IsFreeOrEmpty(e->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* q = Ptr32<OBJ_tdst_GameObject>::FromRaw(e->ul_Ptr).Get();
        if (q == moving || !AI_OBJTestFlagSet(q, kind, mask, value))
            continue;
        if (COL_ZoneMeetsSweptSegment(moving, start, end, q, zoneId))
            out[n++] = q;
    }
    return n;
}

namespace
{
// The zone of the id (0-15) through the descriptor's id table, any zone or
// only one of the set's own; the object needs a zone identity flag.
COL_tdst_DetectionZone* ZoneOfId(const OBJ_tdst_GameObject* o, uint32_t id, bool ownOnly)
{
    // Unlike COL_GetDetectionZone, this lookup asks neither for an active slot nor for the
    // detection flag, so a zone can be measured or changed while it is switched off.
    if (!(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) || id >= c_ul_NbZoneIds ||
        !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    const COL_tdst_DetectionZoneSet* set = o->pst_Extended->pst_Col->pst_Zones.Get();
    if (!set || !set->pst_Descriptor || !set->pst_Descriptor->puc_IdTable || !set->ppst_Slots)
        return nullptr;
    const uint32_t slot = set->pst_Descriptor->puc_IdTable.Get()[id];
    // The mask has one bit for each of slots 0 to 15, so a higher slot can never count as the
    // set's own. Slot 3 is its own when bit 0x8 is set. The setters ask for this; the readers
    // accept any zone.
    if (slot >= set->uc_NbZones || (ownOnly && (slot >= 16 || !((set->uw_OwnMask >> slot) & 1))))
        return nullptr;
    COL_tdst_DetectionZone* zone = set->ppst_Slots.Get()[slot].Get();
    return zone && zone->p_Shape ? zone : nullptr;
}

// A null zone gives null, as does another kind, so the result of ZoneOfId can go straight in and
// the callers can try box, then sphere, then give up.
COL_tdst_Box* BoxShape(COL_tdst_DetectionZone* zone)
{
    return zone && zone->uc_Kind == COL_C_Box ? reinterpret_cast<COL_tdst_Box*>(zone->p_Shape.Get()) : nullptr;
}

COL_tdst_Sphere* SphereShape(COL_tdst_DetectionZone* zone)
{
    return zone && zone->uc_Kind == COL_C_Sphere ? reinterpret_cast<COL_tdst_Sphere*>(zone->p_Shape.Get()) : nullptr;
}
} // namespace

void COL_SetZoneSize(OBJ_tdst_GameObject* object, uint32_t id, const MATH_tdst_Vector* size)
{
    COL_tdst_DetectionZone* zone = ZoneOfId(object, id, true);
    if (COL_tdst_Box* box = BoxShape(zone))
    {
        // The size is the full extent, so half goes to each side of the centre: a box from 0 to 2
        // given a size of 6 keeps its centre at 1 and becomes -2 to 4. For a sphere, x is the
        // radius itself and is not halved. The values are in the zone's own units, before any
        // scale of the owner.
        const MATH_tdst_Vector c = Mul(Add(box->st_Min, box->st_Max), 0.5f);
        const MATH_tdst_Vector half = Mul(*size, 0.5f);
        box->st_Min = Sub(c, half);
        box->st_Max = Add(c, half);
    }
    else if (COL_tdst_Sphere* sphere = SphereShape(zone))
        sphere->f_Radius = size->x;
}

float COL_GetZoneSize(const OBJ_tdst_GameObject* object, uint32_t id)
{
    COL_tdst_DetectionZone* zone = ZoneOfId(object, id, false);
    if (const COL_tdst_Box* box = BoxShape(zone))
    {
        // A box answers with a full extent and a sphere with a radius: a 2 by 4 by 6 box gives 6,
        // and a sphere of radius 3 gives 3, not 6. Neither includes the owner's scale.
        const MATH_tdst_Vector e = Sub(box->st_Max, box->st_Min);
        return MATH_Max3(e.x, e.y, e.z);
    }
    if (const COL_tdst_Sphere* sphere = SphereShape(zone))
        return sphere->f_Radius;
    return 0.0f;
}

void COL_GetZoneWorldCenter(const OBJ_tdst_GameObject* object, uint32_t id, MATH_tdst_Vector* out)
{
    COL_tdst_DetectionZone* zone = ZoneOfId(object, id, false);
    // When the zone is missing or of another kind, the function returns before writing, so the
    // caller must give out a value beforehand if it is going to read it.
    MATH_tdst_Vector local;
    if (const COL_tdst_Box* box = BoxShape(zone))
        local = Mul(Add(box->st_Min, box->st_Max), 0.5f);
    else if (const COL_tdst_Sphere* sphere = SphereShape(zone))
        local = sphere->st_Center;
    else
        return;
    MATH_TransformPoint(out, OBJ_pst_GetGlobalMatrix(object), &local);
}

void COL_SetZoneCenter(OBJ_tdst_GameObject* object, uint32_t id, const MATH_tdst_Vector* centre)
{
    COL_tdst_DetectionZone* zone = ZoneOfId(object, id, true);
    if (COL_tdst_Box* box = BoxShape(zone))
    {
        // The centre is in the zone's own axes, not the world position that COL_GetZoneWorldCenter
        // returns. Adding the same shift to both corners keeps the size: a box from 0 to 2 moved
        // to centre 5 shifts by 4 and becomes 4 to 6.
        const MATH_tdst_Vector shift = Sub(*centre, Mul(Add(box->st_Min, box->st_Max), 0.5f));
        box->st_Min = Add(box->st_Min, shift);
        box->st_Max = Add(box->st_Max, shift);
    }
    else if (COL_tdst_Sphere* sphere = SphereShape(zone))
        sphere->st_Center = *centre;
}
