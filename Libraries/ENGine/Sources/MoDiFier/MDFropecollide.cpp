// Rope points against the spheres and triangle meshes of the objects that
// overlap their objects.
#include <cfloat>
#include <cmath>

#include "COLstruct.h"
#include "MDFrope.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"

using namespace mdfv;

namespace
{
// The distance along the unit direction at which the ray meets the
// triangle, from either side; false when it misses.
bool RayTriangle(const MATH_tdst_Vector& o, const MATH_tdst_Vector& dir, const MATH_tdst_Vector& a,
                 const MATH_tdst_Vector& b, const MATH_tdst_Vector& c, float* t)
{
    // Solves o + t*dir = a + u*e1 + v*e2 by Cramer's rule (Möller–Trumbore), so no plane equation
    // has to be stored per triangle.
    const MATH_tdst_Vector e1 = Sub(b, a), e2 = Sub(c, a);
    const MATH_tdst_Vector p = Cross(dir, e2);
    const float det = Dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
    // area, and the division below would blow up. Taking the absolute value keeps hits from both
    // faces.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    const MATH_tdst_Vector s = Sub(o, a);
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const MATH_tdst_Vector q = Cross(s, e1);
    const float v = Dot(dir, q) * inv;
    // u and v are the weights of b and c. With u = 0.7 and v = 0.5 each is in range, but the sum
    // 1.2 puts the point beyond edge bc.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    *t = Dot(e2, q) * inv;
    // t may be negative here, so the caller has to apply its own range.
    return true;
}

// Sweeps the point from its old to its new position in world space and stops it at first contact.
// Only the position is written; the old position stays, unlike in AgainstMesh.
void AgainstSphere(MDF_tdst_RopePoint& p, MATH_tdst_Vector* pos, const OBJ_tdst_GameObject* other,
                   const COL_tdst_Sphere* s)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(other);
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, m, &s->st_Center);
    // The shape stays a sphere under uneven scaling, so the largest scale is used.
    const float radius = MATH_b_HasScale(m) ? s->f_Radius * MATH_GetMaxScale(m) : s->f_Radius;
    const float length = Distance(*pos, p.st_OldPos);
    // Also guards the division by length below.
    if (length == 0.0f)
        return;
    const MATH_tdst_Vector from = Sub(p.st_OldPos, centre);
    // The step began inside the sphere, so the point goes to the surface on the side of its old
    // position, whatever its new one is.
    if (Length(from) < radius)
    {
        *pos = Add(centre, Mul(Unit(from), radius));
        return;
    }
    const MATH_tdst_Vector dir = Mul(Sub(*pos, p.st_OldPos), 1.0f / length);
    const float b = Dot(from, dir);
    // Discriminant of the ray-sphere quadratic for a unit direction. With radius 1, from = (-3, 0,
    // 0) and a step of 5 along +x, b is -3, disc is 9 - 8 = 1 and t is 3 - 1 = 2, leaving the
    // point at x = -1 from the centre.
    const float disc = b * b - (Dot(from, from) - radius * radius);
    if (disc < 0.0f)
        return;
    const float t = -b - std::sqrt(disc);
    if (t >= 0.0f && t <= length)
        *pos = Add(p.st_OldPos, Mul(dir, t));
}

// Works in the mesh's local space, so only the two positions are transformed, not every vertex.
// Lengths and tolerances below are therefore in local units.
void AgainstMesh(MDF_tdst_RopePoint& p, MATH_tdst_Vector* pos, const OBJ_tdst_GameObject* other,
                 const COL_tdst_TriangleMesh* mesh)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(other);
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, m);
    MATH_tdst_Vector lp, lo;
    MATH_TransformPoint(&lp, &inverse, pos);
    MATH_TransformPoint(&lo, &inverse, &p.st_OldPos);
    const MATH_tdst_Vector motion = Sub(lp, lo);
    const float length = Length(motion);
    if (length < 0.0001f || !mesh->pst_Points || !mesh->pst_Elements)
        return;
    const MATH_tdst_Vector dir = Mul(motion, 1.0f / length);
    float best = FLT_MAX;
    for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
    {
        const COL_tdst_MeshElement& element = mesh->pst_Elements[e];
        for (uint32_t k = 0; element.pst_Triangles && k < element.uw_NbTriangles; k++)
        {
            const uint16_t* idx = element.pst_Triangles[k].auw_Index;
            if (idx[0] >= mesh->ul_NbPoints || idx[1] >= mesh->ul_NbPoints || idx[2] >= mesh->ul_NbPoints)
                continue;
            float t;
            if (RayTriangle(lp, dir, mesh->pst_Points[idx[0]], mesh->pst_Points[idx[1]], mesh->pst_Points[idx[2]],
                            &t) &&
                t > -0.05f && t < length && t < best)
                best = t;
        }
    }
    if (best == FLT_MAX)
        return;
    const MATH_tdst_Vector hit = Add(lp, Mul(dir, best));
    MATH_TransformPoint(pos, m, &hit);
    // Speed in a Verlet chain is the gap between position and old position, so equalising them
    // stops the point. Later shapes tested in the same pass then see no motion to sweep.
    p.st_OldPos = *pos;
}
} // namespace

void MDF_Rope_Collide(MDF_tdst_Rope* r)
{
    const bool released = (r->ul_Flags & MDF_C_Rope_Released) != 0;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        OBJ_tdst_GameObject* o = MDF_RopePoint_Object(&p);
        MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
        // A grip is moved by collisions only once the rope is released; fixed points never are.
        const bool moves = p.ul_Kind == MDF_C_RopePoint_Free || p.ul_Kind == MDF_C_RopePoint_Taut ||
                           (released && p.ul_Kind == MDF_C_RopePoint_Grip);
        // The overlap list belongs to the point's own object, so bare points, which have none,
        // drop out here.
        const COL_tdst_ObjectCollision* col = o && o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
        const COL_tdst_OverlapList* overlap = col ? col->pst_Overlap.Get() : nullptr;
        if (!moves || !pos || !overlap || !overlap->ppst_Objects)
            continue;
        const uint32_t count = overlap->ul_Count < COL_C_OverlapCapacity ? overlap->ul_Count : COL_C_OverlapCapacity;
        for (uint32_t k = 0; k < count; k++)
        {
            const Ptr32<OBJ_tdst_GameObject> entry = overlap->ppst_Objects[k];
            // Marked entries (low bits 01) are left out.
            if ((entry.Raw() & 3u) == 1u || !entry || entry.Get() == r->pst_Owner)
                continue;
            const OBJ_tdst_GameObject* other = entry;
            if (!(other->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !other->pst_Extended ||
                !other->pst_Extended->pst_Col)
                continue;
            const COL_tdst_ColMap* map = other->pst_Extended->pst_Col->pst_ColMap;
            if (!map || !map->ppst_Cobs)
                continue;
            // Corrections accumulate: each shape is tested against the position left by the one
            // before, so their order matters.
            for (uint32_t c = 0; c < map->uc_NbCobs && c < COL_C_MaxCobs; c++)
            {
                const COL_tdst_Cob* cob = map->ppst_Cobs[c];
                if (!cob || !(map->uc_ActiveMask & (1u << c)))
                    continue;
                if (cob->uc_Kind == COL_C_Sphere)
                {
                    const COL_tdst_CobPrimitive* prim = COL_pst_GetPrimitive(cob);
                    if (prim && prim->p_Shape)
                        AgainstSphere(p, pos, other, reinterpret_cast<const COL_tdst_Sphere*>(prim->p_Shape.Get()));
                }
                else if (const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob))
                    AgainstMesh(p, pos, other, mesh);
            }
        }
    }
}
