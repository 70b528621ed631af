// Cloth against the collision maps of the objects that overlap its owner.
#include "COLinter.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "MDFcloth.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCClock.h"

using namespace mdfv;

namespace
{
// Bit that an object's uw_FlagsA must carry before the cloth looks at its collision map at all.
constexpr uint16_t c_uw_ClothCollides = 0x8000;
// Farthest a face may lie from a point, in the mesh's own space, and still pull the point onto it.
// Mesh starts its search for the nearest face at this value, so a hit at exactly 0.2 still counts.
constexpr float c_f_MeshReach = 0.2f;

// World and owner-local conversions of a point and a direction.
struct Frames
{
    // Global matrix of the cloth's owner. The matrix below must be the inverse of this same pose,
    // or a point taken to the world and back would drift.
    const MATH_tdst_Matrix* pst_Owner;
    const MATH_tdst_Matrix* pst_InvOwner;

    MATH_tdst_Vector World(const MATH_tdst_Vector& local) const
    {
        MATH_tdst_Vector out;
        MATH_TransformPoint(&out, pst_Owner, &local);
        return out;
    }
    MATH_tdst_Vector Local(const MATH_tdst_Vector& world) const
    {
        MATH_tdst_Vector out;
        MATH_TransformPoint(&out, pst_InvOwner, &world);
        return out;
    }
    // Goes from owner space through the world into the object's space, where a box or mesh can be
    // tested in its unrotated shape.
    MATH_tdst_Vector InObject(const MATH_tdst_Matrix* om, const MATH_tdst_Vector& local) const
    {
        MATH_tdst_Vector out;
        const MATH_tdst_Vector w = World(local);
        MATH_InverseTransformPoint(&out, om, &w);
        return out;
    }
    // Puts the point where the object's frame says, with friction along the
    // object's normal.
    void Push(MDF_tdst_Cloth* c, MDF_tdst_ClothPoint* p, const MATH_tdst_Matrix* om, const MATH_tdst_Vector& at,
              const MATH_tdst_Vector& normal) const
    {
        // The contact is given in object space, but the cloth keeps its points in owner space, so
        // position and normal both pass through the world. The position is written before the
        // friction call, which therefore sees the point already at the contact.
        MATH_tdst_Vector pw, nw;
        MATH_TransformPoint(&pw, om, &at);
        MATH_TransformVector(&nw, om, &normal);
        *p->pst_Pos = Local(pw);
        MDF_Cloth_Friction(c, p, LocalNormal(nw));
    }
    // Made unit length after the transform, because a scale in the owner's matrix would otherwise
    // lengthen or shorten the normal.
    MATH_tdst_Vector LocalNormal(const MATH_tdst_Vector& world) const
    {
        MATH_tdst_Vector out;
        MATH_TransformVector(&out, pst_InvOwner, &world);
        return Unit(out);
    }
};

// A point with no position is not bound to anything, and a fixed one must stay where its owner
// puts it. Each shape test asks this before it reads pst_Pos.
bool Movable(const MDF_tdst_ClothPoint& p)
{
    return p.pst_Pos && !(p.ul_Flags & MDF_C_ClothPoint_Fixed);
}

// Under uneven scaling the largest factor is used, so a sphere scaled by 2, 1 and 1 gets twice its
// radius and still encloses the shape.
float MaxScale(const MATH_tdst_Matrix* m)
{
    return MATH_b_HasScale(m) ? MATH_GetMaxScale(m) : 1.0f;
}

float BoundingRadius(const OBJ_tdst_BV* bv)
{
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_Box)
        return OBJ_BV_Radius(bv);
    // Half the diagonal, the radius of the sphere through the box's corners: a box of 2 by 4 by 4
    // has a diagonal of 6 and gives 3.
    return Length(Sub(bv->st_Max, bv->st_Min)) * 0.5f;
}

// Cheap test that spares the loops over points and cobs. The owner counts as a sphere around its
// bounding volume, and the object as a box or a sphere according to its own. With either volume
// absent there is no overlap, so the object is not collided with.
bool CoarseOverlap(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* object)
{
    if (!owner->pst_BV || !object->pst_BV)
        return false;
    MATH_tdst_Vector centre;
    OBJ_BV_GetGlobalCenter(owner, &centre);
    const float radius = BoundingRadius(owner->pst_BV) * MaxScale(OBJ_pst_GetGlobalMatrix(owner));
    const OBJ_tdst_BV* bv = object->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_Box)
    {
        const MATH_tdst_Vector lo = Add(bv->st_Min, m->st_T), hi = Add(bv->st_Max, m->st_T);
        return COL_IsPointInBoxWithMargin(&centre, radius, &lo, &hi) != 0;
    }
    MATH_tdst_Vector other;
    OBJ_BV_GetGlobalCenter(object, &other);
    return COL_SpheresOverlap(&centre, radius, &other, OBJ_BV_Radius(bv) * MaxScale(m)) != 0;
}

bool Box(MDF_tdst_Cloth* c, const Frames& f, const MATH_tdst_Matrix* om, const COL_tdst_Box* box)
{
    // The order matches the face numbers below: face / 2 is the axis, and an odd face is the
    // maximum side.
    static const MATH_tdst_Vector c_ast_Normals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                                      {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    bool hit = false;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!Movable(p))
            continue;
        MATH_tdst_Vector q = f.InObject(om, *p.pst_Pos);
        // The three components are read as an array, so this relies on x, y and z lying next to
        // each other in the vector.
        const float* lo = &box->st_Min.x;
        const float* hi = &box->st_Max.x;
        float* v = &q.x;
        // Only points strictly inside are moved. A point already put on a face fails the test and
        // is left alone.
        if (!(v[0] > lo[0] && v[0] < hi[0] && v[1] > lo[1] && v[1] < hi[1] && v[2] > lo[2] && v[2] < hi[2]))
            continue;
        int face = 0;
        // Finds the nearest face. In a box from 0 to 4 on each axis, the point (1, 2, 3.5) is 1,
        // 3, 2, 2, 3.5 and 0.5 away from faces 0 to 5. Face 5 wins, so z becomes 4 and the normal
        // is (0, 0, 1). On a tie the lower face number stays.
        float best = v[0] - lo[0];
        for (int k = 1; k < 6; k++)
        {
            const int axis = k / 2;
            const float d = (k & 1) ? hi[axis] - v[axis] : v[axis] - lo[axis];
            if (d < best)
            {
                best = d;
                face = k;
            }
        }
        v[face / 2] = (face & 1) ? hi[face / 2] : lo[face / 2];
        f.Push(c, &p, om, q, c_ast_Normals[face]);
        hit = true;
    }
    return hit;
}

// Works in world space, with the radius grown by the object's largest scale. A point inside slides
// out along the line from the centre: with a radius of 2, one at distance 0.5 has its offset
// multiplied by 4.
bool Sphere(MDF_tdst_Cloth* c, const Frames& f, const MATH_tdst_Matrix* om, const COL_tdst_Sphere* s)
{
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, om, &s->st_Center);
    const float r = s->f_Radius * MaxScale(om);
    bool hit = false;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!Movable(p))
            continue;
        const MATH_tdst_Vector d = Sub(f.World(*p.pst_Pos), centre);
        const float l = Length(d);
        // A point exactly at the centre has no direction to leave by, and r / l would divide by
        // zero, so it is passed over.
        if (l >= r || l == 0.0f)
            continue;
        *p.pst_Pos = f.Local(Add(centre, Mul(d, r / l)));
        // A Verlet step takes its speed from the difference between the two positions, so making
        // them equal stops the point. The other shapes go through MDF_Cloth_Friction instead.
        p.st_Prev = *p.pst_Pos;
        hit = true;
    }
    return hit;
}

// The cylinder stands along the world's z axis. Only its centre goes through the object's matrix,
// and the height and radius tests are made directly on world coordinates.
bool Cylinder(MDF_tdst_Cloth* c, const Frames& f, OBJ_tdst_GameObject* object, const COL_tdst_Cylinder* cy)
{
    const MATH_tdst_Matrix* om = OBJ_pst_GetGlobalMatrix(object);
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, om, &cy->st_Center);
    float radius = cy->f_Radius;
    // Speed is only known for an object that has dynamics. Any other cylinder is tested where it
    // stands.
    const DYN_tdst_Dyna* dyna = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Base
                                    ? object->pst_Base->pst_Dyna.Get()
                                    : nullptr;
    if (dyna)
    {
        // A moving cylinder is taken where it was a frame ago, grown by the way it went.
        MATH_tdst_Vector speed;
        DYN_GetSpeed(dyna, &speed);
        const MATH_tdst_Vector back = Mul(speed, g_PCClock.m_f_FrameSeconds);
        // At a speed of 3 and a frame of 0.1 s, the centre goes back 0.3 and the radius grows by
        // 0.3. The front edge is then still where the cylinder is now, and the back edge covers
        // where it came from.
        centre = Sub(centre, back);
        radius += Length(back);
    }
    bool hit = false;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!Movable(p))
            continue;
        MATH_tdst_Vector w = f.World(*p.pst_Pos);
        // a is the height above the bottom cap and b the depth below the top cap. Both must be
        // positive for the point to be inside.
        const float a = w.z - (centre.z - cy->f_HalfHeight);
        const float b = centre.z + cy->f_HalfHeight - w.z;
        const MATH_tdst_Vector h = V(w.x - centre.x, w.y - centre.y, 0.0f);
        const float dist = Length(h);
        if (!(a > 0.0f && b > 0.0f) || dist >= radius)
            continue;
        // The point leaves by the shortest way. With radius 1, half height 2 and a point 1.9 above
        // the centre, b is 0.1. At 0.5 from the axis pen is 0.5, so it goes out through the top;
        // at 0.95 pen is 0.05 and it goes out through the side. Ties go to the side.
        const float pen = radius - dist;
        MATH_tdst_Vector n;
        if (b < pen && b < a)
        {
            w.z += b;
            n = V(0.0f, 0.0f, 1.0f);
        }
        else if (a < pen && a < b)
        {
            w.z -= a;
            n = V(0.0f, 0.0f, -1.0f);
        }
        else
        {
            // On the axis itself no side is nearer, so +x is chosen to avoid dividing by a zero
            // distance.
            n = dist > 0.0f ? Mul(h, 1.0f / dist) : V(1.0f, 0.0f, 0.0f);
            w = Add(w, Mul(n, pen));
        }
        *p.pst_Pos = f.Local(w);
        MDF_Cloth_Friction(c, &p, f.LocalNormal(n));
        hit = true;
    }
    return hit;
}

// For each movable point, looks along every face's normal and keeps the nearest hit within reach,
// then puts the point on that face.
bool Mesh(MDF_tdst_Cloth* c, const Frames& f, const MATH_tdst_Matrix* om, const COL_tdst_TriangleMesh* mesh)
{
    const MATH_tdst_Vector* pts = mesh->pst_Points.Get();
    const MATH_tdst_Vector* normals = mesh->pst_FaceNormals.Get();
    const COL_tdst_MeshElement* elements = mesh->pst_Elements.Get();
    if (!pts || !normals || !elements)
        return false;
    bool hit = false;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!Movable(p))
            continue;
        MATH_tdst_Vector q = f.InObject(om, *p.pst_Pos);
        float best = c_f_MeshReach;
        MATH_tdst_Vector bestHit{}, bestNormal{};
        bool found = false;
        // Counts triangles across all elements, because the face normals form one list for the
        // whole mesh. It advances in the loop header, so a skipped triangle still uses up its
        // normal and the later ones stay matched.
        uint32_t face = 0;
        for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
        {
            const COL_tdst_MeshTriangle* tris = elements[e].pst_Triangles.Get();
            for (uint32_t t = 0; tris && t < elements[e].uw_NbTriangles; t++, face++)
            {
                const COL_tdst_MeshTriangle& tri = tris[t];
                // Indices come from the mesh data, so a triangle that points outside the normals
                // or points is left out before it is read.
                if (face >= mesh->ul_NbFaceNormals || tri.auw_Index[0] >= mesh->ul_NbPoints ||
                    tri.auw_Index[1] >= mesh->ul_NbPoints || tri.auw_Index[2] >= mesh->ul_NbPoints)
                    continue;
                float d = 0.0f;
                MATH_tdst_Vector at;
                if (COL_RayIntersectTriangle(&q, &normals[face], &pts[tri.auw_Index[0]], &pts[tri.auw_Index[1]],
                                             &pts[tri.auw_Index[2]], &d, &at, 0) &&
                    d <= best)
                {
                    best = d;
                    bestHit = at;
                    bestNormal = normals[face];
                    found = true;
                }
            }
        }
        if (!found)
            continue;
        f.Push(c, &p, om, bestHit, bestNormal);
        hit = true;
    }
    return hit;
}
} // namespace

// Filters from cheap to costly: flags and pointers first, then the bounding volumes, then each
// active cob. Points are moved straight away, so each cob sees them where the cobs before it left
// them.
int32_t MDF_Cloth_CollideObject(MDF_tdst_Cloth* cloth, OBJ_tdst_GameObject* object)
{
    OBJ_tdst_GameObject* owner = cloth->pst_Owner;
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !object->pst_Extended ||
        !(object->pst_Extended->uw_FlagsA & c_uw_ClothCollides) || !object->pst_Extended->pst_Col)
        return 0;
    const COL_tdst_ColMap* map = object->pst_Extended->pst_Col->pst_ColMap.Get();
    if (!map || !map->ppst_Cobs || !CoarseOverlap(owner, object))
        return 0;
    const Frames f{OBJ_pst_GetGlobalMatrix(owner), &cloth->st_InvOwner};
    const MATH_tdst_Matrix* om = OBJ_pst_GetGlobalMatrix(object);
    bool hit = false;
    // The count is capped at the most cobs a map may hold, which bounds the walk through ppst_Cobs
    // whatever the map says.
    const uint32_t n = map->uc_NbCobs < COL_C_MaxCobs ? map->uc_NbCobs : COL_C_MaxCobs;
    for (uint32_t i = 0; i < n; i++)
    {
        const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[i].Get();
        if (!cob || !(map->uc_ActiveMask & (1u << i)))
            continue;
        const COL_tdst_CobPrimitive* prim = COL_pst_GetPrimitive(cob);
        const uint8_t* shape = prim ? prim->p_Shape.Get() : nullptr;
        switch (cob->uc_Kind)
        {
        case COL_C_Box:
            // Since |= does not short-circuit, this cob is still tested after an earlier one has
            // hit. Only a null shape skips the call.
            hit |= shape && Box(cloth, f, om, reinterpret_cast<const COL_tdst_Box*>(shape));
            break;
        case COL_C_Sphere:
            hit |= shape && Sphere(cloth, f, om, reinterpret_cast<const COL_tdst_Sphere*>(shape));
            break;
        case COL_C_Cylinder:
            hit |= shape && Cylinder(cloth, f, object, reinterpret_cast<const COL_tdst_Cylinder*>(shape));
            break;
        case COL_C_TriangleMesh:
            // A mesh is fetched through its own accessor, so it does not depend on shape being
            // set.
            if (const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob))
                hit |= Mesh(cloth, f, om, mesh);
            break;
        default:
            break;
        }
    }
    return hit ? 1 : 0;
}
