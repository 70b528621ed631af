// Bounding volumes.
#include "OBJBoundingvolume.h"

#include <cmath>
#include <cstring>

#include "ANImain.h"
#include "COLstruct.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "OBJhierarchy.h"
#include "OBJprivate.h"
#include "PCApp.h"
#include "VISstruct.h"

#define OBJ_BV_SOURCE "Libraries/ENGine/Sources/OBJects/OBJBoundingvolume"

namespace
{
// Starting bound for a search of minimum and maximum, large enough that the first real point
// replaces it on both sides.
constexpr float Big = 3.4028220e38f;

[[noreturn]] void Fatal(const char* message, const char* detail = nullptr)
{
    PCApp_Assert(0, OBJ_BV_SOURCE, __LINE__, "0", message, detail, 1);
}

// OBJ_BV_Convert measures a box by its reference corners, so code that finishes a new box must end
// with this copy. OBJ_MergeBVs leaves it to its caller.
void CopyToReference(OBJ_tdst_BV* bv)
{
    bv->st_RefMin = bv->st_Min;
    bv->st_RefMax = bv->st_Max;
}

// Works on each axis by itself, so p may lower one bound and raise another. fmin and fmax return
// the other operand when one is NaN, so a NaN coordinate leaves the bound as it was.
void Grow(MATH_tdst_Vector* min, MATH_tdst_Vector* max, const MATH_tdst_Vector& p)
{
    min->x = std::fmin(min->x, p.x);
    min->y = std::fmin(min->y, p.y);
    min->z = std::fmin(min->z, p.z);
    max->x = std::fmax(max->x, p.x);
    max->y = std::fmax(max->y, p.y);
    max->z = std::fmax(max->z, p.z);
}

// No extent stays empty: a flat axis gets its minimum lowered by 0.01.
void FlatRule(MATH_tdst_Vector* min, const MATH_tdst_Vector* max)
{
    // Only exactly equal bounds count as flat: 2 to 2 becomes 1.99 to 2.
    if (min->x == max->x)
        min->x -= 0.01f;
    if (min->y == max->y)
        min->y -= 0.01f;
    if (min->z == max->z)
        min->z -= 0.01f;
}

MATH_tdst_Vector Scaled(const MATH_tdst_Vector* p, const MATH_tdst_Vector* s)
{
    return s ? MATH_tdst_Vector{p->x * s->x, p->y * s->y, p->z * s->z} : *p;
}

// This flag decides whether the volume has the long size. The functions here that fill a volume
// test it before they use the OBB corners, because a short volume has no room for them.
bool LongForm(const OBJ_tdst_GameObject* o)
{
    return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_OBBox) != 0;
}

struct PointSet
{
    const MATH_tdst_Vector* geo = nullptr;
    uint32_t geoCount = 0;
    const COL_tdst_ColMap* map = nullptr;
};

template <class F> void ForEachMeshPoint(const COL_tdst_ColMap* map, F&& f)
{
    if (!map || !map->ppst_Cobs)
        return;
    for (uint32_t i = 0; i < map->uc_NbCobs; i++)
    {
        const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[i];
        uint32_t n = 0;
        const MATH_tdst_Vector* p = cob ? COL_GetCobMeshPoints(cob, &n) : nullptr;
        for (uint32_t k = 0; k < n; k++)
            f(i, k, p[k]);
    }
}

// The matrix scale when the matrix has one, else null.
const MATH_tdst_Vector* ScaleOf(const MATH_tdst_Matrix* m, MATH_tdst_Vector* store)
{
    // Null tells Scaled to take points as they are. The returned pointer is the caller's own
    // store, so it lives as long as that variable.
    if (!MATH_b_HasScale(m))
        return nullptr;
    MATH_GetScale(store, m);
    return store;
}

const COL_tdst_ColMap* ColMapOf(const OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    return o->pst_Extended->pst_Col->pst_ColMap;
}

// A volume from the points of a geometry and the mesh points of the collision map.
OBJ_tdst_BV* FromPoints(OBJ_tdst_GameObject* o, const PointSet& ps, uint32_t type)
{
    OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    MATH_tdst_Vector scaleStore;
    const MATH_tdst_Vector* s = ScaleOf(m, &scaleStore);
    if (LongForm(o))
    {
        // The first geometry point seeds the bounds, so the caller must pass at least one point;
        // OBJ_ComputeBV checks the count.
        OBJ_BV_OBBFromPoint(bv, &ps.geo[0], s);
        for (uint32_t i = 1; i < ps.geoCount; i++)
            OBJ_BV_OBBAddPoint(bv, &ps.geo[i], s);
        // Collision points go in without the object's scale, while the geometry points above are
        // scaled.
        ForEachMeshPoint(ps.map,
                         [&](uint32_t, uint32_t, const MATH_tdst_Vector& p) { OBJ_BV_OBBAddPoint(bv, &p, nullptr); });
        FlatRule(&bv->st_OBBMin, &bv->st_OBBMax);
    }
    if (type == OBJ_C_BV_Sphere)
    {
        // The OBB has just been built, so the sphere can be taken from it without another pass
        // over the points.
        if (LongForm(o))
            OBJ_BV_SphereFromOBB(bv);
        else
        {
            OBJ_BV_SphereFromPoint(bv, &ps.geo[0], 0.0f, s);
            for (uint32_t i = 1; i < ps.geoCount; i++)
                OBJ_BV_SphereAddPoint(bv, &ps.geo[i], s);
        }
        return bv;
    }
    if (LongForm(o))
        OBJ_BV_BoxFromOBB(bv, m);
    else
    {
        OBJ_BV_BoxFromPoint(bv, m, &ps.geo[0]);
        for (uint32_t i = 1; i < ps.geoCount; i++)
            OBJ_BV_BoxAddPoint(bv, m, &ps.geo[i], 0);
        ForEachMeshPoint(ps.map,
                         [&](uint32_t, uint32_t, const MATH_tdst_Vector& p) { OBJ_BV_BoxAddPoint(bv, m, &p, 1); });
        // Must follow the last point and precede the copy, so that the reference corners hold the
        // widened box too.
        FlatRule(&bv->st_Min, &bv->st_Max);
    }
    CopyToReference(bv);
    return bv;
}

OBJ_tdst_BV* FromColMap(OBJ_tdst_GameObject* o, const COL_tdst_ColMap* map, uint32_t type)
{
    OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    MATH_tdst_Vector scaleStore;
    const MATH_tdst_Vector* s = ScaleOf(m, &scaleStore);
    // Looks for a point before anything is written, so a map without mesh points returns null and
    // leaves the old volume intact.
    bool any = false;
    ForEachMeshPoint(map, [&](uint32_t, uint32_t, const MATH_tdst_Vector&) { any = true; });
    if (!any)
        return nullptr;
    if (LongForm(o))
    {
        ForEachMeshPoint(map,
                         [&](uint32_t, uint32_t k, const MATH_tdst_Vector& p)
                         {
                             if (k == 0)
                                 OBJ_BV_OBBFromPoint(bv, &p, s);
                             else
                                 OBJ_BV_OBBAddPoint(bv, &p, nullptr);
                         });
        FlatRule(&bv->st_OBBMin, &bv->st_OBBMax);
    }
    bool first = true;
    if (type == OBJ_C_BV_Sphere)
    {
        if (LongForm(o))
            OBJ_BV_SphereFromOBB(bv);
        else
            ForEachMeshPoint(map,
                             [&](uint32_t, uint32_t, const MATH_tdst_Vector& p)
                             {
                                 if (first)
                                     OBJ_BV_SphereFromPoint(bv, &p, 0.0f, s);
                                 else
                                     OBJ_BV_SphereAddPoint(bv, &p, s);
                                 first = false;
                             });
        return bv;
    }
    ForEachMeshPoint(map,
                     [&](uint32_t, uint32_t, const MATH_tdst_Vector& p)
                     {
                         if (first)
                             OBJ_BV_BoxFromPoint(bv, m, &p);
                         else
                             OBJ_BV_BoxAddPoint(bv, m, &p, 1);
                         first = false;
                     });
    FlatRule(&bv->st_Min, &bv->st_Max);
    CopyToReference(bv);
    return bv;
}

OBJ_tdst_BV* UnitVolume(OBJ_tdst_GameObject* o, float h, uint32_t type)
{
    OBJ_tdst_BV* bv = o->pst_BV;
    if (LongForm(o))
    {
        bv->st_OBBMin = {-h, -h, -h};
        bv->st_OBBMax = {h, h, h};
        // A long form of half-size 1 is finished here: st_Min and st_Max keep what they held.
        if (h == 1.0f)
            return bv;
    }
    if (type == OBJ_C_BV_Sphere)
    {
        const MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        OBJ_BV_SphereFromPoint(bv, &zero, h, nullptr);
        return bv;
    }
    // No matrix is applied, so the cube is the same for every rotation and scale of the object.
    bv->st_Min = {-h, -h, -h};
    bv->st_Max = {h, h, h};
    CopyToReference(bv);
    return bv;
}
} // namespace

// The kind of a sphere or cylinder is kept as a bit pattern in place of the maximum z. memcpy
// stores the bits without converting them to a float value. A later write to st_Max.z destroys the
// marker, which is how the conversions to a box get rid of it.
void OBJ_BV_SetMarker(OBJ_tdst_BV* bv, uint32_t marker)
{
    std::memcpy(&bv->st_Max.z, &marker, 4);
}

int32_t OBJ_BV_IsEmpty(const OBJ_tdst_GameObject* o)
{
    // A sphere or cylinder is empty at radius 0. For a box only the maximum corner is read, so a
    // zero-filled volume counts as empty.
    const OBJ_tdst_BV* bv = o->pst_BV;
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_Box)
        return OBJ_BV_Radius(bv) == 0.0f;
    return bv->st_Max.x == 0.0f && bv->st_Max.y == 0.0f && bv->st_Max.z == 0.0f;
}

void OBJ_BV_Convert(OBJ_tdst_BV* bv, uint32_t type)
{
    if (type == OBJ_C_BV_Current)
        return;
    if (type > OBJ_C_BV_Cylinder)
        Fatal("Unknown BV type");
    const uint32_t from = OBJ_BV_GetType(bv);
    // Converting to the type the volume already has is an error, so callers must compare first, as
    // OBJ_ComputeBV does.
    if (from == type)
        Fatal(from == OBJ_C_BV_Box      ? "Cannot convert AABBox BV to that type."
              : from == OBJ_C_BV_Sphere ? "Cannot convert spherical BV to that type."
                                        : "Cannot convert cylinder BV to that type.");
    if (from == OBJ_C_BV_Box)
    {
        MATH_tdst_Vector c;
        VEC_Add(&c, &bv->st_RefMin, &bv->st_RefMax);
        VEC_MulInPlace(&c, 0.5f);
        // The distance from centre to corner is half the diagonal, so the result encloses the
        // reference box. Corners (0,0,0) and (2,2,2) give centre (1,1,1) and radius 1.73.
        const float r = VEC_Distance(&c, &bv->st_RefMax);
        // The half-height word keeps the box's maximum y.
        bv->st_Min = c;
        bv->st_Max.x = r;
        OBJ_BV_SetMarker(bv, type == OBJ_C_BV_Sphere ? OBJ_C_BV_SphereMarker : OBJ_C_BV_CylinderMarker);
        return;
    }
    // Centre and radius are copied out first because the box corners are written over the same
    // fields.
    const MATH_tdst_Vector c = bv->st_Min;
    const float r = bv->st_Max.x;
    if (from == OBJ_C_BV_Sphere)
    {
        if (type == OBJ_C_BV_Box)
        {
            bv->st_Min = {c.x - r, c.y - r, c.z - r};
            bv->st_Max = {c.x + r, c.y + r, c.z + r};
            CopyToReference(bv);
            return;
        }
        // The radius in st_Max.x stays; the half-height takes the same value, so the cylinder
        // encloses the sphere.
        bv->st_Max.y = r;
        OBJ_BV_SetMarker(bv, OBJ_C_BV_CylinderMarker);
        return;
    }
    const float h = bv->st_Max.y;
    if (type == OBJ_C_BV_Box)
    {
        // The cylinder stands along z: x and y reach out by the radius, z by the half-height.
        bv->st_Min = {c.x - r, c.y - r, c.z - h};
        bv->st_Max = {c.x + r, c.y + r, c.z + h};
        CopyToReference(bv);
        return;
    }
    // The farthest points of a cylinder are on its rims, so radius 3 and half-height 4 need a
    // sphere of radius 5.
    bv->st_Max.x = std::sqrt(r * r + h * h);
    OBJ_BV_SetMarker(bv, OBJ_C_BV_SphereMarker);
}

void OBJ_BV_GetGlobalCenter(const OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    const OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_Box)
    {
        // The sphere's centre had the scale multiplied in when it was built from points, so the
        // matrix must not apply it a second time.
        MATH_TransformPointNoScale(out, m, &bv->st_Min);
        return;
    }
    VEC_Add(out, &bv->st_Min, &bv->st_Max);
    VEC_MulInPlace(out, 0.5f);
    // Box corners already carry the object's rotation but are relative to its position, so only
    // the translation is added. Corners (1,0,0) and (3,2,2) on an object at (10,0,0) give
    // (12,1,1).
    VEC_AddTo(out, &m->st_T);
}

// Grows the box of a until it holds the box of b. A sphere in b is passed over without a change;
// any other pair that is not two boxes is a fatal error. The reference corners are not updated
// here.
void OBJ_MergeBVs(OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b)
{
    OBJ_tdst_BV* va = a->pst_BV;
    const OBJ_tdst_BV* vb = b->pst_BV;
    const uint32_t ta = OBJ_BV_GetType(va), tb = OBJ_BV_GetType(vb);
    if (ta == OBJ_C_BV_Box && tb == OBJ_C_BV_Sphere)
        return;
    if (ta != OBJ_C_BV_Box || tb != OBJ_C_BV_Box)
        Fatal("Operation not supported", "Modify OBJ_MergeBVs");
    MATH_tdst_Vector d, bmin, bmax;
    // Each box is relative to its own object, so b's corners are moved by the difference of the
    // positions. With a at x = 10 and b at x = 13, a range of -1 to 1 in b becomes 2 to 4 in a.
    VEC_Sub(&d, &OBJ_pst_GetGlobalMatrix(b)->st_T, &OBJ_pst_GetGlobalMatrix(a)->st_T);
    VEC_Add(&bmin, &vb->st_Min, &d);
    VEC_Add(&bmax, &vb->st_Max, &d);
    Grow(&va->st_Min, &va->st_Max, bmin);
    Grow(&va->st_Min, &va->st_Max, bmax);
}

void OBJ_CopyBV(const OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target)
{
    const uint32_t size = LongForm(source) ? OBJ_C_BV_LongSize : OBJ_C_BV_ShortSize;
    const uint32_t room = LongForm(target) ? OBJ_C_BV_LongSize : OBJ_C_BV_ShortSize;
    // Copying the smaller of the two sizes keeps within both blocks. A long target given a short
    // source keeps its old OBB corners.
    std::memcpy(target->pst_BV.Get(), source->pst_BV.Get(), size < room ? size : room);
}

// Replaces the volume's block and carries over only the short part, so the OBB corners of a long
// block start at zero. The identity flag is not changed here, and the caller must keep it in step
// with the new size. Pointers to the old block are invalid afterwards.
void OBJ_BV_Resize(OBJ_tdst_GameObject* o, bool longForm)
{
    auto* bv = static_cast<OBJ_tdst_BV*>(OBJ_p_AllocZero(longForm ? OBJ_C_BV_LongSize : OBJ_C_BV_ShortSize));
    if (o->pst_BV)
        std::memcpy(bv, o->pst_BV.Get(), OBJ_C_BV_ShortSize);
    nok::Free(o->pst_BV.Get());
    o->pst_BV = bv;
}

void OBJ_SetScale(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* scale)
{
    MATH_SetScale(OBJ_pst_GetGlobalMatrix(o), scale);
    // The volume is built from scaled points, so it has to follow the matrix. A frozen volume is
    // left as it was.
    OBJ_ComputeBV(o, 0, OBJ_C_BV_Current);
}

void OBJ_SetScaleValue(OBJ_tdst_GameObject* o, float scale)
{
    MATH_SetUniformScale(OBJ_pst_GetGlobalMatrix(o), scale);
    OBJ_ComputeBV(o, 0, OBJ_C_BV_Current);
}

// Chooses one source for the volume, in this order: light, skeleton members, the visual's geometry
// or unit object, collision map. The unit flag can replace the outcome of the last two at the end.
// Null means that this call computed nothing, not that the object lacks a volume.
OBJ_tdst_BV* OBJ_ComputeBV(OBJ_tdst_GameObject* o, int32_t onlyIfEmpty, uint32_t type)
{
    OBJ_tdst_BV* bv = o->pst_BV;
    if (type == OBJ_C_BV_Current)
        type = OBJ_BV_GetType(bv);
    else if (!OBJ_BV_IsEmpty(o) && type != OBJ_BV_GetType(bv))
    {
        // A filled volume asked for in another type is converted from its present shape, not
        // measured again. This comes before the frozen test, so it also applies to frozen volumes.
        OBJ_BV_Convert(bv, type);
        return bv;
    }
    if (onlyIfEmpty != 1 && (o->ul_StatusFlags & OBJ_C_StatusFlag_FrozenBV))
        return nullptr;
    // With onlyIfEmpty at 1 a filled volume stays, and an empty one is filled even when frozen.
    const bool skip = onlyIfEmpty == 1 && !OBJ_BV_IsEmpty(o);
    OBJ_tdst_BV* result = nullptr;

    const OBJ_tdst_Extended* e = o->pst_Extended;
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && e && e->pst_Light)
    {
        if (skip)
            return nullptr;
        float farDistance = 0.0f;
        const int32_t kind = LGT_GetKind(e->pst_Light, &farDistance);
        const MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        // Lights ignore the requested type. Kind 0 gets a sphere as large as its far distance;
        // kinds 1 to 3 get radius 0, which still counts as empty, so a later onlyIfEmpty call
        // comes through here again. Other kinds leave the volume untouched.
        if (kind == 0)
            OBJ_BV_SphereFromPoint(bv, &zero, farDistance, nullptr);
        else if (kind >= 1 && kind <= 3)
            OBJ_BV_SphereFromPoint(bv, &zero, 0.0f, nullptr);
        return bv;
    }
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
    {
        if (skip)
            return nullptr;
        // Clears both corners and with them any marker, since OBJ_MergeBVs needs a box to grow. As
        // the box starts at zero, it always includes the object's own position.
        std::memset(bv, 0, 24);
        OBJ_tdst_GameObject** members = nullptr;
        const unsigned n = ANI_GetSkeletonMembers(o, &members);
        for (unsigned i = 0; i < n; i++)
        {
            OBJ_tdst_GameObject* member = members[i];
            if (!member)
                continue;
            if (LongForm(member))
                OBJ_BV_BoxFromOBB(member->pst_BV, OBJ_pst_GetGlobalMatrix(member));
            OBJ_ComputeGlobalMatrix(member);
            OBJ_MergeBVs(o, member);
        }
        // The merges changed only the current corners, so the reference is taken once after the
        // last member.
        CopyToReference(bv);
        return bv;
    }
    if (const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
    {
        const GOBJ_tdst_Object* g = v->pst_Object;
        // A visual without an object falls back on the collision map, and this branch returns
        // before the unit flag is looked at.
        if (!g)
        {
            if (const COL_tdst_ColMap* map = ColMapOf(o))
                return skip ? nullptr : FromColMap(o, map, type);
            return nullptr;
        }
        if (!skip)
        {
            uint32_t gt = GOBJ_ul_GetType(g);
            if (gt == GOBJ_C_Type_Lod)
            {
                // An object with levels of detail is measured by its first level alone.
                g = GOBJ_GetFirstLevel(g);
                gt = g ? GOBJ_ul_GetType(g) : 0;
            }
            if (gt == GOBJ_C_Type_Geometry)
            {
                PointSet ps;
                ps.geo = GEO_GetPoints(g, &ps.geoCount);
                ps.map = ColMapOf(o);
                // FromPoints reads the first point unconditionally, so a geometry without points
                // must stop here.
                result = ps.geoCount ? FromPoints(o, ps, type) : nullptr;
            }
            else if (gt == GOBJ_C_Type_Unit)
                result = UnitVolume(o, 0.5f, type);
        }
    }
    else if (const COL_tdst_ColMap* map = ColMapOf(o))
    {
        if (!skip)
            result = FromColMap(o, map, type);
    }
    // Emptiness is tested again rather than taken from skip, because the code above may have just
    // filled the volume. With onlyIfEmpty at 1 that new volume stays; otherwise the unit volume
    // replaces it.
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_UnitBV) && !(onlyIfEmpty == 1 && !OBJ_BV_IsEmpty(o)))
        result = UnitVolume(o, 1.0f, type);
    return result;
}

void OBJ_BV_BoxAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p, int32_t noScale)
{
    MATH_tdst_Vector q;
    // Points are transformed as vectors, without the translation, which keeps the box relative to
    // the object's position. noScale is for points that must not take the matrix's scale.
    if (noScale)
        MATH_TransformVectorNoScale(&q, m, p);
    else
        MATH_TransformVector(&q, m, p);
    Grow(&bv->st_Min, &bv->st_Max, q);
}

void OBJ_BV_BoxFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p)
{
    MATH_tdst_Vector q;
    // Overwrites the old box with a single point, so the first point must come through here and
    // the rest through OBJ_BV_BoxAddPoint.
    MATH_TransformVector(&q, m, p);
    bv->st_Min = q;
    bv->st_Max = q;
}

void OBJ_BV_SphereFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, float radius, const MATH_tdst_Vector* s)
{
    bv->st_Min = Scaled(p, s);
    bv->st_Max.x = radius;
    OBJ_BV_SetMarker(bv, OBJ_C_BV_SphereMarker);
}

void OBJ_BV_SphereAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, const MATH_tdst_Vector* s)
{
    const MATH_tdst_Vector q = Scaled(p, s);
    MATH_tdst_Vector v;
    VEC_Sub(&v, &q, &bv->st_Min);
    const float d = VEC_Length(&v);
    const float r = bv->st_Max.x;
    // Past this test d is greater than a radius that is not negative, so the division by d below
    // cannot be by zero.
    if (d <= r)
        return;
    // The centre moves towards the new point just far enough to keep the opposite side in place.
    // With centre 0, radius 1 and a point at x = 3, it moves by a third of 3 to x = 1, and the
    // radius becomes 2, which spans -1 to 3.
    VEC_AddScaled(&bv->st_Min, &bv->st_Min, &v, (1.0f - r / d) * 0.5f);
    bv->st_Max.x = (r + d) * 0.5f;
}

void OBJ_BV_OBBFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, const MATH_tdst_Vector* s)
{
    // Starts a new OBB in the object's own axes, with only the scale applied and no rotation.
    bv->st_OBBMin = Scaled(p, s);
    bv->st_OBBMax = bv->st_OBBMin;
}

void OBJ_BV_OBBAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, const MATH_tdst_Vector* s)
{
    Grow(&bv->st_OBBMin, &bv->st_OBBMax, Scaled(p, s));
}

void OBJ_BV_SphereFromOBB(OBJ_tdst_BV* bv)
{
    MATH_tdst_Vector half;
    VEC_Sub(&half, &bv->st_OBBMax, &bv->st_OBBMin);
    VEC_MulInPlace(&half, 0.5f);
    // Half the diagonal reaches every corner: an OBB from (0,0,0) to (2,4,4) has half extents
    // (1,2,2), so radius 3 around (1,2,2).
    const float r = VEC_Length(&half);
    VEC_Add(&bv->st_Min, &bv->st_OBBMin, &half);
    bv->st_Max.x = r;
    OBJ_BV_SetMarker(bv, OBJ_C_BV_SphereMarker);
}

void OBJ_BV_BoxFromOBB(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* m)
{
    MATH_tdst_Vector min = {Big, Big, Big}, max = {-Big, -Big, -Big};
    // Once rotated, any corner may be the outermost on an axis, so all eight are tried. The bits
    // of i pick the maximum for x, y and z: i = 5 takes maximum x, minimum y and maximum z.
    for (int i = 0; i < 8; i++)
    {
        const MATH_tdst_Vector corner = {(i & 1) ? bv->st_OBBMax.x : bv->st_OBBMin.x,
                                         (i & 2) ? bv->st_OBBMax.y : bv->st_OBBMin.y,
                                         (i & 4) ? bv->st_OBBMax.z : bv->st_OBBMin.z};
        MATH_tdst_Vector q;
        // The OBB corners already include the scale where it applies, so only the rotation is
        // wanted here.
        MATH_TransformVectorNoScale(&q, m, &corner);
        Grow(&min, &max, q);
    }
    bv->st_Min = min;
    bv->st_Max = max;
    CopyToReference(bv);
}
