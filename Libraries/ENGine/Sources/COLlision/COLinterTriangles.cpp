// Triangles against boxes and spheres, the sphere contacts, and the bounds of
// oriented shapes.
#include <algorithm>
#include <cmath>

#include "COLinter.h"
#include "COLvec.h"

using namespace colv;

namespace
{
// Box axis k of the separating-axis test: t0's coordinate p decides.
bool COL_TriBox_AxisTest3(float p, float q1, float q2, float h)
{
    // A vertex level with the box's centre lies within the slab, so this axis cannot separate.
    if (std::fabs(p) < 0.00001f)
        return false;
    // With t0 beyond one side, the axis separates only if the other two vertices are beyond the
    // same side; if t0 is within the slab it never does.
    if (p > h)
        return std::min({p, q1, q2}) > h;
    if (p < -h)
        return std::max({p, q1, q2}) < -h;
    return false;
}

// Cross axis: p the projection of t0, d the difference to the other vertex.
bool COL_TriBox_AxisTest2(float p, float d, float r)
{
    // Two of the vertices share an edge and project to the same value on its cross axis, so p and
    // p + d cover the whole triangle.
    if (std::fabs(p) < 0.00001f)
        return false;
    if (p > r)
        return std::min(p, p + d) > r;
    if (p < -r)
        return std::max(p, p + d) < -r;
    return false;
}
} // namespace

// Looks for a separating axis among 13: the triangle's normal, the three box axes, and the nine
// cross products of box axes and edges. Everything is moved to the box's centre first, so the box
// spans -h to h.
int32_t COL_TriangleOverlapsBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* t0, const COL_Vec* t1,
                                const COL_Vec* t2)
{
    const COL_Vec c = Mul(Add(*min, *max), 0.5f);
    const COL_Vec h = Mul(Sub(*max, *min), 0.5f);
    const COL_Vec v[3] = {Sub(*t0, c), Sub(*t1, c), Sub(*t2, c)};
    const COL_Vec n = Cross(Sub(*t1, *t0), Sub(*t2, *t0));
    // The normal is not normalised; its length scales both sides alike.
    if (std::fabs(Dot(n, v[0])) > std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z)
        return 0;
    for (int k = 0; k < 3; k++)
        if (COL_TriBox_AxisTest3(At(v[0], k), At(v[1], k), At(v[2], k), At(h, k)))
            return 0;
    const COL_Vec edges[3] = {Sub(*t1, *t0), Sub(*t2, *t0), Sub(*t2, *t1)};
    // For each edge, a vertex whose projection can differ from that of t0: t2 for edge t0-t1, and
    // t1 for the other two.
    const COL_Vec* other[3] = {&v[2], &v[1], &v[1]};
    for (int e = 0; e < 3; e++)
        for (int k = 0; k < 3; k++)
        {
            COL_Vec unit = V(0.0f, 0.0f, 0.0f);
            At(unit, k) = 1.0f;
            const COL_Vec l = Cross(unit, edges[e]);
            const float p = Dot(l, v[0]);
            const float d = Dot(l, *other[e]) - p;
            // Half the width of the box as seen along l.
            const float r = std::fabs(l.x) * h.x + std::fabs(l.y) * h.y + std::fabs(l.z) * h.z;
            if (COL_TriBox_AxisTest2(p, d, r))
                return 0;
        }
    return 1;
}

// A point on a face sets no bit, so 0 means inside or on the surface. A bit shared by two codes
// means both points are beyond the same face, and so is the segment between them.
uint32_t COL_TriBox_FaceOutcode(const COL_Vec* p, const COL_Vec* min, const COL_Vec* max)
{
    uint32_t code = 0;
    if (p->x > max->x)
        code |= 0x01;
    if (p->x < min->x)
        code |= 0x02;
    if (p->y > max->y)
        code |= 0x04;
    if (p->y < min->y)
        code |= 0x08;
    if (p->z > max->z)
        code |= 0x10;
    if (p->z < min->z)
        code |= 0x20;
    return code;
}

namespace
{
// Bit 4p + s for the axis pair p (xy, xz, yz) and the signs s (++, +-, -+, --).
uint32_t COL_TriBox_Bevel2D(const COL_Vec& d, const COL_Vec& h)
{
    // Each plane passes through one of the box's 12 edges, cutting off the corner region that the
    // face bits miss. With half extents of 1, the offset (1.5, 1.2, 0) gives 2.7 > 2 for the pair
    // xy and signs ++, which sets bit 0.
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    uint32_t code = 0;
    for (int p = 0; p < 3; p++)
    {
        const int a = pairs[p][0], b = pairs[p][1];
        for (int s = 0; s < 4; s++)
        {
            const float sa = (s & 2) ? -1.0f : 1.0f, sb = (s & 1) ? -1.0f : 1.0f;
            if (sa * At(d, a) + sb * At(d, b) > At(h, a) + At(h, b))
                code |= 1u << (4 * p + s);
        }
    }
    return code;
}

// Bit s for the signs of x, y, z (+++, ++-, +-+, ... ---).
uint32_t COL_TriBox_Bevel3D(const COL_Vec& d, const COL_Vec& h)
{
    uint32_t code = 0;
    // The same idea for the 8 corners: each plane touches the box at a single corner.
    for (int s = 0; s < 8; s++)
    {
        const float sx = (s & 4) ? -1.0f : 1.0f, sy = (s & 2) ? -1.0f : 1.0f, sz = (s & 1) ? -1.0f : 1.0f;
        if (sx * d.x + sy * d.y + sz * d.z > h.x + h.y + h.z)
            code |= 1u << s;
    }
    return code;
}

// Where the edge crosses the plane of face bit: inside the other five faces?
bool COL_TriBox_CheckPoint(const COL_Vec& p1, const COL_Vec& p2, int bit, const COL_Vec& min, const COL_Vec& max)
{
    const uint32_t mask = 1u << bit;
    // Follows the bit order of COL_TriBox_FaceOutcode: two bits per axis, even for the maximum
    // face and odd for the minimum.
    const int axis = bit / 2;
    const float plane = (bit & 1) ? At(min, axis) : At(max, axis);
    // The divisor is not zero because the caller passes only faces that exactly one end lies
    // beyond.
    const float t = (At(p1, axis) - plane) / (At(p1, axis) - At(p2, axis));
    const COL_Vec p = Add(p1, Mul(Sub(p2, p1), t));
    // The face's own bit is masked out, since rounding may leave the crossing slightly to either
    // side of that plane.
    return (COL_TriBox_FaceOutcode(&p, &min, &max) & (0x3Fu & ~mask)) == 0;
}

// Where the edge crosses each face plane it lies beyond: inside the other five faces?
bool COL_TriBox_CheckLine(const COL_Vec& p1, const COL_Vec& p2, uint32_t faces, const COL_Vec& min, const COL_Vec& max)
{
    // An edge with both ends outside can enter the box only through a face that one of its ends
    // lies beyond.
    for (int bit = 0; bit < 6; bit++)
    {
        const uint32_t mask = 1u << bit;
        if (!(faces & mask))
            continue;
        if (COL_TriBox_CheckPoint(p1, p2, bit, min, max))
            return true;
    }
    return false;
}
} // namespace

// Goes from cheap to costly: a vertex in the box accepts, a plane with all three vertices beyond
// it rejects, then the edges are tried and finally the triangle's interior. Each code collects
// face bits in 0 to 5, edge planes in 8 to 19 and corner planes in 24 to 31.
int32_t COL_TriangleTouchesBox(const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2, const COL_Vec* min,
                               const COL_Vec* max)
{
    const COL_Vec* t[3] = {t0, t1, t2};
    uint32_t code[3];
    for (int i = 0; i < 3; i++)
    {
        code[i] = COL_TriBox_FaceOutcode(t[i], min, max);
        if (code[i] == 0)
            return 1;
    }
    // A bit common to all three puts the whole triangle beyond one plane. The same test is
    // repeated after each finer set of bits is added.
    if (code[0] & code[1] & code[2])
        return 0;
    const COL_Vec c = Add(*min, Mul(Sub(*max, *min), 0.5f));
    const COL_Vec h = Sub(*max, c);
    for (int i = 0; i < 3; i++)
        code[i] |= COL_TriBox_Bevel2D(Sub(*t[i], c), h) << 8;
    if (code[0] & code[1] & code[2])
        return 0;
    for (int i = 0; i < 3; i++)
        code[i] |= COL_TriBox_Bevel3D(Sub(*t[i], c), h) << 24;
    if (code[0] & code[1] & code[2])
        return 0;

    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : pairs)
    {
        const uint32_t a = code[pair[0]], b = code[pair[1]];
        // Ends that share a plane are skipped because that edge cannot reach the box. This also
        // guarantees the nonzero divisor in COL_TriBox_CheckPoint. Only the face bits are passed
        // on.
        if ((a & b) == 0 && COL_TriBox_CheckLine(*t[pair[0]], *t[pair[1]], (a | b) & 0x3F, *min, *max))
            return 1;
    }

    // No edge touches the box, so what is left is the box poking through the inside of the
    // triangle. In that case one of the four diagonals crosses it.
    const COL_Vec n = Cross(Sub(*t1, *t0), Sub(*t2, *t0));
    const COL_Vec diagonals[4][2] = {
        {V(min->x, min->y, min->z), V(max->x, max->y, max->z)},
        {V(min->x, max->y, min->z), V(max->x, min->y, max->z)},
        {V(max->x, max->y, min->z), V(min->x, min->y, max->z)},
        {V(max->x, min->y, min->z), V(min->x, max->y, max->z)},
    };
    for (const auto& diagonal : diagonals)
    {
        const COL_Vec d = Sub(diagonal[1], diagonal[0]);
        const float nd = Dot(n, d);
        // The diagonal runs parallel to the triangle's plane.
        if (nd == 0.0f)
            continue;
        const float s = Dot(n, Sub(*t0, diagonal[0])) / nd;
        if (s < 0.0f || s > 1.0f)
            continue;
        const COL_Vec p = Add(diagonal[0], Mul(d, s));
        if (COL_IsPointInTriangle(&p, t0, t1, t2, &n, nullptr))
            return 1;
    }
    return 0;
}

// Both calls from COL_SphereTriangleSweep pass a point already in the triangle's plane; for a
// point inside, it comes back as it is, without being projected.
void COL_ClosestPointOnTriangle(const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2, const COL_Vec* normal,
                                const COL_Vec* point, COL_Vec* out, int32_t* code)
{
    if (COL_IsPointInTriangle(point, t0, t1, t2, normal, nullptr))
    {
        *out = *point;
        *code = COL_C_Tri_Face;
        return;
    }
    const float d0 = Sq(Sub(*t0, *point)), d1 = Sq(Sub(*t1, *point)), d2 = Sq(Sub(*t2, *point));
    // Outside the triangle, the farthest vertex is dropped and the edge between the other two is
    // used: squared distances 9, 4 and 1 choose edge t1-t2. On a tie t0 goes first, then t1.
    const float far = std::max({d0, d1, d2});
    const COL_Vec *a, *b;
    if (d0 == far)
    {
        a = t1;
        b = t2;
        *code = COL_C_Tri_Edge12;
    }
    else if (d1 == far)
    {
        a = t0;
        b = t2;
        *code = COL_C_Tri_Edge20;
    }
    else
    {
        a = t0;
        b = t1;
        *code = COL_C_Tri_Edge01;
    }
    const COL_Vec w = Sub(*a, *point);
    COL_ClosestPointOnSegment(point, a, b, &w, out);
}

// Tries the face first, then the edges; the first edge found in contact is reported, which need
// not be the deepest.
int32_t COL_SphereTriangleContact(const COL_Vec* centre, float radius, const COL_Vec* t0, const COL_Vec* t1,
                                  const COL_Vec* t2, const COL_Vec* normal, COL_Vec* point, int32_t* code)
{
    // The sphere's diameter along the normal, which must be a unit vector, stands in for the
    // sphere against the face.
    const COL_Vec top = Add(*centre, Mul(*normal, radius));
    const COL_Vec bottom = Sub(*centre, Mul(*normal, radius));
    // Stays 0 when the diameter does not cross the plane, and the edges are then tried in their
    // plain order.
    uint8_t failing = 0;
    COL_Vec crossing;
    if (COL_SegmentIntersectTriangle(&top, &bottom, t0, t1, t2, normal, &crossing, &failing))
    {
        *point = crossing;
        *code = COL_C_Tri_Face;
        return 1;
    }
    struct Edge
    {
        const COL_Vec *a, *b;
        int32_t code;
    };
    const Edge e01 = {t0, t1, COL_C_Tri_Edge01}, e12 = {t1, t2, COL_C_Tri_Edge12}, e20 = {t2, t0, COL_C_Tri_Edge20};
    // Indexed by the failing edge, so the edge the crossing fell outside of is tried first.
    const Edge orders[3][3] = {{e01, e12, e20}, {e12, e01, e20}, {e20, e01, e12}};
    for (const Edge& edge : orders[failing < 3 ? failing : 0])
    {
        COL_Vec p;
        const int32_t contact = COL_SegmentSphereContact(edge.a, edge.b, centre, radius, &p);
        // Contact at an end of the edge, 2 for a and 3 for b, adds 1 to the edge's code: 4 becomes
        // 5 for a vertex of edge t2-t0.
        if (contact)
        {
            *point = p;
            *code = edge.code + ((contact == 2 || contact == 3) ? 1 : 0);
            return 1;
        }
    }
    return 0;
}

// Two tries for a triangle point that sphere a reaches and that also lies in the path of sphere b:
// first where the line through a along u meets the plane, then straight below a on the plane. u
// and n must be unit vectors. point and code are overwritten even when the result is 0.
int32_t COL_SphereTriangleSweep(const COL_Vec* a, float radiusA, const COL_Vec* b, float radiusB, const COL_Vec* u,
                                const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2, const COL_Vec* n,
                                COL_Vec* point, int32_t* code)
{
    // The line starts at the back of sphere a, so a plane that already cuts the sphere behind its
    // centre is still found.
    const COL_Vec d0 = Sub(*a, Mul(*u, radiusA));
    const COL_Vec d = Mul(*u, 2.0f * radiusA);
    const float nd = Dot(*n, d);
    // True only when the movement goes against the normal; the first try needs it, the second does
    // not.
    const bool facing = !(nd > 0.0f || std::fabs(nd) < 0.00001f);
    if (nd != 0.0f)
    {
        const float g = Dot(*n, Sub(*t0, d0)) / nd;
        if (g > 0.0f)
        {
            const COL_Vec x = Add(d0, Mul(d, g));
            COL_ClosestPointOnTriangle(t0, t1, t2, n, &x, point, code);
            if (Len(Sub(*point, *a)) <= radiusA)
            {
                // Slides the point along u until level with b, so its distance from b is its
                // distance from the path's axis. With u = x, b = (10, 0, 0) and the point (3, 2,
                // 0), y is (10, 2, 0) and radiusB must be at least 2.
                const COL_Vec y = Add(*point, Mul(*u, Dot(*u, Sub(*b, *point))));
                if (Len(Sub(y, *b)) <= radiusB && facing)
                    return 1;
            }
        }
    }
    const COL_Vec x = Add(*a, Mul(*n, Dot(*n, Sub(*t0, *a))));
    COL_ClosestPointOnTriangle(t0, t1, t2, n, &x, point, code);
    if (Len(Sub(*point, *a)) > radiusA)
        return 0;
    const COL_Vec y = Add(*point, Mul(*u, Dot(*u, Sub(*b, *point))));
    return Len(Sub(y, *b)) <= radiusB ? 1 : 0;
}

// First the path of the centre alone is tested against the box, without the radius, which catches
// a fast sphere that jumps through. Then the sphere is tested where it stands at the end.
int32_t COL_MovingSphereBoxContact(const COL_Vec* end, float radius, const COL_Vec* min, const COL_Vec* max,
                                   const COL_Vec* start, const COL_Vec* direction, COL_Vec* normal, COL_Vec* point,
                                   uint32_t* code)
{
    // Limits the ray to the path travelled, which takes a unit direction.
    const float length = Len(Sub(*end, *start));
    const COL_tdst_MinMax box = {*min, *max};
    if (!IsZero(*direction) && COL_RayIntersectBox(start, direction, &box, point, length, nullptr))
    {
        if (code)
            *code = COL_C_Contact_BoxSwept;
        const float eps = 0.00001f;
        for (int k = 0; k < 3; k++)
            if (std::fabs(At(*point, k) - At(*max, k)) < eps)
            {
                *normal = V(0.0f, 0.0f, 0.0f);
                At(*normal, k) = 1.0f;
            }
        // Runs after the maximum faces, so on a box thinner than eps the minimum face decides.
        // Within a loop the last matching axis wins, as on an edge or corner.
        for (int k = 0; k < 3; k++)
            if (std::fabs(At(*point, k) - At(*min, k)) < eps)
            {
                *normal = V(0.0f, 0.0f, 0.0f);
                At(*normal, k) = -1.0f;
            }
        return 1;
    }
    if (!COL_SphereBoxClosestPoint(end, radius, min, max, point))
        return 0;
    if (code)
        *code = COL_C_Contact_BoxStatic;
    const COL_Vec d = Sub(*end, *point);
    // With the centre on the closest point there is no direction to push along, so no contact is
    // reported although code is already set.
    if (IsZero(d))
        return 0;
    *normal = Unit(d);
    return 1;
}

int32_t COL_MovingSphereCylinderContact(const COL_Vec* end, float radius, const COL_Vec* k, float cylRadius,
                                        float halfHeight, const COL_Vec* start, const COL_Vec* u, COL_Vec* normal,
                                        COL_Vec* point, uint32_t* code)
{
    const float length = Len(Sub(*end, *start));
    // The cylinder stands upright: the rest of the method works out height in z and radius in x
    // and y.
    const COL_Vec up = V(0.0f, 0.0f, 1.0f);
    COL_Vec x;
    if (COL_RayIntersectCylinder(start, u, k, &up, cylRadius, halfHeight, length, nullptr, &x, nullptr))
    {
        // The side's normal is horizontal, from the axis to the hit point.
        const COL_Vec side = V(x.x - k->x, x.y - k->y, 0.0f);
        *normal = IsZero(side) ? up : Unit(side);
        *point = x;
    }
    else
    {
        const float dx = end->x - k->x, dy = end->y - k->y;
        const float reach = radius + cylRadius;
        // Height and radius are tested separately, so a sphere just off the rim is accepted a
        // little early.
        if (std::fabs(end->z - k->z) > radius + halfHeight || dx * dx + dy * dy > reach * reach)
            return 0;
        COL_Vec q = V(k->x, k->y, end->z);
        const COL_Vec w = Sub(*end, q);
        // On the axis no horizontal direction exists, so the normal is vertical, away from the
        // cylinder's centre.
        if (IsZero(w))
        {
            *normal = V(0.0f, 0.0f, end->z > k->z ? 1.0f : -1.0f);
            *point = V(k->x, k->y, end->z + cylRadius * normal->z);
        }
        else if (end->z < k->z - halfHeight || end->z > k->z + halfHeight)
        {
            // Beyond an end, q drops to the centre of that cap and the point goes to its rim. For
            // a cylinder at 0 with radius 1 and half height 2, and end (1, 0, 3), q is (0, 0, 2),
            // the normal slants along (1, 0, 1) and the point is (1, 0, 2).
            q.z = end->z < k->z - halfHeight ? k->z - halfHeight : k->z + halfHeight;
            *normal = Unit(Sub(*end, q));
            *point = Add(q, Mul(Unit(V(normal->x, normal->y, 0.0f)), cylRadius));
        }
        else
        {
            *normal = Unit(w);
            *point = Add(q, Mul(*normal, cylRadius));
        }
    }
    if (code)
        *code = COL_C_Contact_Cylinder;
    return 1;
}

void COL_OBB_GetCorners(COL_Vec corners[8], const COL_tdst_OBB* obb)
{
    const COL_Vec s0 = Mul(obb->ast_Axis[0], obb->af_Extent[0]);
    const COL_Vec s1 = Mul(obb->ast_Axis[1], obb->af_Extent[1]);
    const COL_Vec s2 = Mul(obb->ast_Axis[2], obb->af_Extent[2]);
    // Each group of four goes round one face, and corner i + 4 lies opposite corner i along the
    // third axis.
    const float signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; i++)
        corners[i] = Add(obb->st_Center, Add(Add(Mul(s0, signs[i][0]), Mul(s1, signs[i][1])), Mul(s2, signs[i][2])));
}

namespace
{
void Bounds(COL_Vec bounds[2], const COL_Vec* points, int count)
{
    // Seeded from the first point, so count must be at least 1. This order is the reverse of
    // COL_tdst_MinMax.
    bounds[0] = bounds[1] = points[0];
    for (int i = 1; i < count; i++)
        for (int k = 0; k < 3; k++)
        {
            At(bounds[0], k) = std::max(At(bounds[0], k), At(points[i], k));
            At(bounds[1], k) = std::min(At(bounds[1], k), At(points[i], k));
        }
}
} // namespace

// The corners are enough because a box is convex. Half extents of 1 turned 45 degrees about z give
// about 1.41 each way in x and y.
void COL_OBB_GetBounds(COL_Vec bounds[2], const COL_tdst_OBB* obb)
{
    COL_Vec corners[8];
    COL_OBB_GetCorners(corners, obb);
    Bounds(bounds, corners, 8);
}

void COL_Parallelogram_GetBounds(COL_Vec bounds[2], const COL_tdst_Rectangle* rect)
{
    const COL_Vec& o = rect->st_Origin;
    const COL_Vec points[4] = {o, Add(o, rect->st_Edge1), Add(o, rect->st_Edge2),
                               Add(Add(o, rect->st_Edge1), rect->st_Edge2)};
    Bounds(bounds, points, 4);
}
