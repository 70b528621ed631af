// The walk over a triangle mesh, straight up or down along its surface, to
// where the mesh ends: the climbing scripts ask for it from a wall contact or
// a ray hit.
#include <cmath>

#include "COLinit.h"
#include "COLreport.h"
#include "COLvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Follows a mesh surface from a recorded ray hit or wall contact, triangle by triangle, to an edge
// that has no neighbour. COL_Mesh_FindBorderPoint fetches the start, then COL_Mesh_WalkToBorder
// repeats one step: choose the exit edge, move the point onto it, look up the triangle on the
// other side. The world's collision state must already hold the hit or the reports, and a walk
// from a ray hit writes its normal back there.
constexpr uint32_t kMostSteps = 15;

const COL_tdst_TriangleMesh* FirstMesh(const OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    const COL_tdst_ColMap* map = o->pst_Extended->pst_Col->pst_ColMap;
    if (!map || !map->ppst_Cobs || map->uc_NbCobs == 0 || !map->ppst_Cobs.Get()[0])
        return nullptr;
    return COL_pst_GetMesh(map->ppst_Cobs.Get()[0]);
}
} // namespace

// A linear scan of one element that accepts a and b in either order, because neighbours may list a
// shared edge either way round. The first match wins. Null means the edge is on this element's
// border, even if another element touches it there.
const COL_tdst_MeshTriangle* COL_Mesh_FindTriangleOnEdge(uint16_t a, uint16_t b, const COL_tdst_MeshElement* element,
                                                         const COL_tdst_MeshTriangle* excluded)
{
    for (uint32_t t = 0; t < element->uw_NbTriangles; t++)
    {
        const COL_tdst_MeshTriangle* u = &element->pst_Triangles.Get()[t];
        if (u == excluded)
            continue;
        const uint16_t* i = u->auw_Index;
        const bool hasA = i[0] == a || i[1] == a || i[2] == a;
        const bool hasB = i[0] == b || i[1] == b || i[2] == b;
        if (hasA && hasB)
            return u;
    }
    return nullptr;
}

// The exit edge ends at the extreme vertex m, the highest or, when downward, the lowest; the sign
// of d picks its other end. Upward with w = (0,0,0), (2,0,0), (0,0,2), side (1,0,0) and point
// (0.5,0,0.5): m = 2, d = -0.5, other = 1, so w and index leave as the edge (w2, w1).
void COL_Mesh_ChooseExitEdge(const MATH_tdst_Vector* point, MATH_tdst_Vector w[3], uint16_t index[3],
                             const MATH_tdst_Vector* side, int32_t downward)
{
    int m = 0;
    for (int i = 1; i < 3; i++)
        if (downward ? w[i].z < w[m].z : w[i].z > w[m].z)
            m = i;
    const float d = Dot(Sub(w[m], *point), *side);
    const bool after = downward ? !(d > 0.0f) : d > 0.0f;
    const int other = after ? (m + 1) % 3 : (m + 2) % 3;
    // The edge as (w0, w1), (w0, w2) or (w2, w1).
    int first, second;
    if ((m == 0 && other == 1) || (m == 1 && other == 0))
        first = 0, second = 1;
    else if ((m == 0 && other == 2) || (m == 2 && other == 0))
        first = 0, second = 2;
    else
        first = 2, second = 1;
    const MATH_tdst_Vector e0 = w[first], e1 = w[second];
    const uint16_t i0 = index[first], i1 = index[second];
    w[0] = e0;
    w[1] = e1;
    index[0] = i0;
    index[1] = i1;
}

void COL_Mesh_WalkToBorder(OBJ_tdst_GameObject* o, uint32_t element, uint32_t triangle, const MATH_tdst_Vector* start,
                           float margin, int32_t downward, MATH_tdst_Vector* out, MATH_tdst_Vector* normal)
{
    *out = *start;
    const COL_tdst_TriangleMesh* mesh = FirstMesh(o);
    // Element and triangle numbers arrive cast from signed values, so a -1 becomes huge and fails
    // these tests too; out then stays at start.
    if (!mesh || element >= mesh->ul_NbElements || triangle >= mesh->pst_Elements.Get()[element].uw_NbTriangles)
        return;
    const COL_tdst_MeshElement* e = &mesh->pst_Elements.Get()[element];
    const MATH_tdst_Matrix* matrix = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Vector* points = mesh->pst_Points;
    const COL_tdst_MeshTriangle* t = &e->pst_Triangles.Get()[triangle];
    MATH_tdst_Vector p = *start;
    for (uint32_t steps = 1;; steps++)
    {
        MATH_tdst_Vector w[3];
        uint16_t index[3];
        for (int i = 0; i < 3; i++)
        {
            index[i] = t->auw_Index[i];
            MATH_TransformPointNoScale(&w[i], matrix, &points[index[i]]);
        }
        const MATH_tdst_Vector n = Unit(Cross(Sub(w[1], w[0]), Sub(w[2], w[0])));
        const MATH_tdst_Vector side = Cross(V(0.0f, 0.0f, 1.0f), n);
        COL_Mesh_ChooseExitEdge(&p, w, index, &side, downward);
        const MATH_tdst_Vector edge = Sub(w[1], w[0]);
        const float length = Len(edge);
        const float across = Dot(side, edge);
        // A level triangle has no way up: its exit edge is left at the middle.
        float f = across != 0.0f ? -Dot(side, Sub(w[0], p)) / across : 0.5f;
        // Keeps the point at least margin away from both ends, or at the middle when the edge is
        // too short for that. With length 4 and margin 0.5, f = 0.05 lies only 0.2 from w[0] and
        // becomes 0.125; an f outside 0 to 1 is pulled back the same way.
        if (length <= 2.0f * margin)
            f = 0.5f;
        else if (f * length < margin || (1.0f - f) * length < margin)
            f = f < 0.5f ? margin / length : 1.0f - margin / length;
        p = Add(w[0], Mul(edge, f));

        const COL_tdst_MeshTriangle* next = COL_Mesh_FindTriangleOnEdge(index[0], index[1], e, t);
        if (!next)
        {
            const uint16_t* i = t->auw_Index;
            const MATH_tdst_Vector local =
                Unit(Cross(Sub(points[i[1]], points[i[0]]), Sub(points[i[2]], points[i[0]])));
            MATH_TransformVector(normal, matrix, &local);
            break;
        }
        // Comes after the neighbour lookup, so a border on the fifteenth triangle still gets its
        // normal. The cap ends walks that would circle a closed mesh; a zero normal tells that no
        // border was reached.
        if (steps == kMostSteps)
        {
            *normal = V(0.0f, 0.0f, 0.0f);
            break;
        }
        t = next;
    }
    *out = p;
}

// Reports count only when object is their pst_A, and the first match in list order is taken. start
// is filled only when 1 is returned.
int32_t COL_GetBorderWalkStart(WOR_tdst_World* world, OBJ_tdst_GameObject* object, int32_t source,
                               COL_tdst_BorderStart* start)
{
    const WOR_tdst_CollisionState& s = world->st_Collision;
    if (source)
    {
        if (!s.pst_RayHitObject)
            return 0;
        *start = {s.pst_RayHitObject, s.st_RayHitPoint, static_cast<uint32_t>(s.l_RayHitElement),
                  static_cast<uint32_t>(s.l_RayHitTriangle)};
        return 1;
    }
    const COL_tdst_Report* reports = COL_pst_Reports(world);
    for (uint32_t i = 0; reports && i < s.ul_NbReports; i++)
    {
        const COL_tdst_Report& r = reports[i];
        // A wall or ceiling contact on a mesh triangle.
        if (r.pst_A.Get() != object || !(r.ul_Flags & (COL_C_Report_Wall | COL_C_Report_Ceiling)) ||
            !(r.ul_Flags & (COL_C_Report_Face | COL_C_Report_Edges)))
            continue;
        *start = {r.pst_B, r.st_Point, static_cast<uint32_t>(r.l_Element), static_cast<uint32_t>(r.l_Triangle)};
        return 1;
    }
    return 0;
}

void COL_Mesh_FindBorderPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, float margin, int32_t downward,
                              int32_t source)
{
    *out = V(0.0f, 0.0f, 0.0f);
    WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    COL_tdst_BorderStart start;
    if (!world || !COL_GetBorderWalkStart(world, object, source, &start) || !start.pst_Object)
        return;
    *out = start.st_Point;
    MATH_tdst_Vector normal;
    // Without a mesh, out keeps the contact point and the world's ray-hit normal is left as it
    // was.
    if (!FirstMesh(start.pst_Object))
        return;
    COL_Mesh_WalkToBorder(start.pst_Object, start.ul_Element, start.ul_Triangle, &start.st_Point, margin, downward, out,
                          &normal);
    // From a contact report there is no ray-hit record to take the normal.
    if (source)
        world->st_Collision.st_RayHitNormal = normal;
}
