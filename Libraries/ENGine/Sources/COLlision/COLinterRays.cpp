// Rays and segments against boxes, spheres, triangles, cylinders, planes,
// rectangles and oriented boxes.
#include <cmath>

#include "COLinter.h"
#include "COLvec.h"

using namespace colv;

// The ray can only enter through a face on a side where the origin lies outside, so each axis
// offers at most one candidate plane, and the one crossed last is the entry. With a box from 0 to
// 1, origin (-2, 0.5, 0.5) and direction (1, 0, 0), t is 2, -1, -1 and the result is 1. Distances
// count in lengths of direction, so maxDistance is a true length only for a unit direction.
int32_t COL_RayIntersectBox(const COL_Vec* origin, const COL_Vec* direction, const COL_tdst_MinMax* box, COL_Vec* hit,
                            float maxDistance, float* distance)
{
    enum
    {
        Left,
        Right,
        Middle
    };
    int side[3];
    float candidate[3] = {0.0f, 0.0f, 0.0f};
    bool inside = true;
    for (int k = 0; k < 3; k++)
    {
        const float o = At(*origin, k);
        if (o < At(box->st_Min, k))
        {
            side[k] = Left;
            candidate[k] = At(box->st_Min, k);
            inside = false;
        }
        else if (o > At(box->st_Max, k))
        {
            side[k] = Right;
            candidate[k] = At(box->st_Max, k);
            inside = false;
        }
        else
            side[k] = Middle;
    }
    // Starting inside gives the same result as a hit on an x face; only the distance of -1 tells
    // the two apart.
    if (inside)
    {
        if (hit)
            *hit = *origin;
        if (distance)
            *distance = -1.0f;
        return 1;
    }
    float t[3];
    // -1 marks an axis that offers no entry: the origin is already between its planes, or the ray
    // runs parallel to them.
    for (int k = 0; k < 3; k++)
        t[k] = (side[k] != Middle && At(*direction, k) != 0.0f) ? (candidate[k] - At(*origin, k)) / At(*direction, k)
                                                                : -1.0f;
    // The largest t counts because the ray is in the box only once it is past all the candidate
    // planes.
    int face = 0;
    for (int k = 1; k < 3; k++)
        if (t[k] > t[face])
            face = k;
    if (t[face] < 0.0f || t[face] > maxDistance)
        return 0;
    if (distance)
        *distance = t[face];
    COL_Vec p;
    for (int k = 0; k < 3; k++)
    {
        // The face's own coordinate is copied, not computed, so it equals the plane exactly.
        // COL_MovingSphereBoxContact relies on this when it looks up the face from the hit point.
        if (k == face)
            At(p, k) = candidate[k];
        else
        {
            At(p, k) = At(*origin, k) + t[face] * At(*direction, k);
            // Past the plane but beside the face is a miss. distance has been written by then, so
            // it means something only with a nonzero result.
            if (At(p, k) < At(box->st_Min, k) || At(p, k) > At(box->st_Max, k))
                return 0;
        }
    }
    if (hit)
        *hit = p;
    return face + 1;
}

// Expects a unit direction, since e is used as a length along the ray. With the origin at 0,
// direction x, centre (5, 3, 0) and radius 5, e is 5, m2 is 34 - 25 = 9 and t is 5 - 4 = 1.
int32_t COL_RayIntersectSphere(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* centre, float radius,
                               COL_Vec* hit, float maxDistance, float* distance)
{
    const COL_Vec w = Sub(*centre, *origin);
    const float w2 = Sq(w), r2 = radius * radius;
    // An origin inside counts as a hit at distance -1, and hit is left untouched.
    if (r2 > w2)
    {
        *distance = -1.0f;
        return 1;
    }
    const float e = Dot(w, *direction);
    // The centre is behind an origin that is not inside, so the ray moves away from the sphere.
    if (e < 0.0f && r2 < w2)
        return 0;
    // Squared distance from the centre to the ray's line, by Pythagoras.
    const float m2 = w2 - e * e;
    if (r2 < m2)
        return 0;
    const float t = e - std::sqrt(r2 - m2);
    *distance = t;
    if (t > maxDistance)
        return 0;
    if (hit)
        *hit = Add(*origin, Mul(*direction, t));
    return 1;
}

// Solves for the barycentric weights u of t1 and v of t2, leaving 1 - u - v for t0. Either sign of
// det passes, so both sides of the triangle are hit.
int32_t COL_RayIntersectTriangle(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* t0, const COL_Vec* t1,
                                 const COL_Vec* t2, float* distance, COL_Vec* hit, int32_t noDistance)
{
    const COL_Vec e1 = Sub(*t1, *t0), e2 = Sub(*t2, *t0);
    const COL_Vec p = Cross(*direction, e2);
    // Near zero the ray runs parallel to the triangle's plane and the divisions below would blow
    // up.
    const float det = Dot(e1, p);
    if (det > -0.00001f && det < 0.00001f)
        return 0;
    const COL_Vec s = Sub(*origin, *t0);
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return 0;
    const COL_Vec q = Cross(s, e1);
    const float v = Dot(*direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return 0;
    if (hit)
        *hit = Add(Add(Mul(*t2, v), Mul(*t1, u)), Mul(*t0, 1.0f - u - v));
    // Without the distance the sign is not checked either, so a triangle behind the origin also
    // counts: the test is then of the whole line.
    if (noDistance)
        return 1;
    *distance = Dot(e2, q) / det;
    return *distance >= 0.0f ? 1 : 0;
}

namespace
{
// The side of the cylinder along the axis from c; the axial coordinate is
// accepted in [low, high].
int32_t RayCylinder(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* c, const COL_Vec* axis,
                    float radius, float low, float high, float maxDistance, float* distance, COL_Vec* hit, float* axial)
{
    const float a = Dot(*direction, *axis);
    // A ray parallel to the axis never crosses the side, and e below would be close to 0 as a
    // divisor. Both direction and axis must be unit vectors for this to hold.
    if (std::fabs(std::fabs(a) - 1.0f) < 0.00001f)
        return 0;
    const COL_Vec w = Sub(*origin, *c);
    const float k = Dot(w, *axis);
    // Quadratic e t² + d t + c = 0 for the distance from the axis, with the axial parts removed.
    // From (-5, 0, 0) along x to a z axis at 0 with radius 2: d is -10, e is 1, delta is 100 - 84
    // = 16 and t is (10 - 4) / 2 = 3.
    const float d = 2.0f * (Dot(*direction, w) - a * k);
    const float e = 1.0f - a * a;
    const float delta = d * d - 4.0f * e * (Sq(w) - k * k - radius * radius);
    if (delta < 0.0f)
        return 0;
    // Only the nearer root is tried, so a ray that starts within the radius gets a negative t and
    // no hit.
    const float t = (-d - std::sqrt(std::fabs(delta))) / (2.0f * e);
    if (t < 0.0f || t > maxDistance)
        return 0;
    if (hit)
        *hit = Add(*origin, Mul(*direction, t));
    if (distance)
        *distance = t;
    // The end caps are not tested: a ray that comes in through one misses. hit and distance are
    // already written when this rejects.
    const float h = k + a * t;
    if (h < low || h > high)
        return 0;
    if (axial)
        *axial = h;
    return 1;
}
} // namespace

int32_t COL_RayIntersectCylinder(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* centre,
                                 const COL_Vec* axis, float radius, float halfLength, float maxDistance,
                                 float* distance, COL_Vec* hit, float* axial)
{
    return RayCylinder(origin, direction, centre, axis, radius, -halfLength, halfLength, maxDistance, distance, hit,
                       axial);
}

int32_t COL_RayIntersectCylinderFromBase(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* base,
                                         const COL_Vec* axis, float radius, float length, float maxDistance,
                                         float* distance, COL_Vec* hit, float* axial)
{
    return RayCylinder(origin, direction, base, axis, radius, 0.0f, length, maxDistance, distance, hit, axial);
}

// vector is the whole displacement, so t from 0 to 1 covers the segment, both ends included. The
// normal may have any nonzero length because it cancels in the division.
int32_t COL_SegmentIntersectPlane(const COL_Vec* start, const COL_Vec* vector, const COL_Vec* planePoint,
                                  const COL_Vec* planeNormal, COL_Vec* point)
{
    const float d = Dot(*planeNormal, *vector);
    if (d == 0.0f)
        return 0;
    const float t = Dot(*planeNormal, Sub(*planePoint, *start)) / d;
    if (t < 0.0f || t > 1.0f)
        return 0;
    if (point)
        *point = Add(*start, Mul(*vector, t));
    return 1;
}

int32_t COL_SegmentIntersectRectangle(const COL_Vec* start, const COL_Vec* vector, const COL_tdst_Rectangle* rect)
{
    const float a = Dot(rect->st_Normal, *vector);
    if (a == 0.0f)
        return 0;
    const float t = Dot(rect->st_Normal, Sub(rect->st_Origin, *start)) / a;
    if (t < 0.0f || t > 1.0f)
        return 0;
    // Comparing with the squared edge length saves a division: along an edge of length 4, u must
    // be in [0, 16). This needs perpendicular edges.
    const COL_Vec w = Sub(Add(*start, Mul(*vector, t)), rect->st_Origin);
    const float u = Dot(w, rect->st_Edge1), v = Dot(w, rect->st_Edge2);
    return (u >= 0.0f && u < Sq(rect->st_Edge1) && v >= 0.0f && v < Sq(rect->st_Edge2)) ? 1 : 0;
}

int32_t COL_SegmentIntersectTriangle(const COL_Vec* start, const COL_Vec* end, const COL_Vec* t0, const COL_Vec* t1,
                                     const COL_Vec* t2, const COL_Vec* normal, COL_Vec* point, uint8_t* failingEdge)
{
    const COL_Vec d = Sub(*end, *start);
    const float h = Dot(d, *normal);
    if (h > -0.00001f && h < 0.00001f)
        return 0;
    const float t = Dot(*normal, Sub(*t0, *start)) / h;
    // The ends are excluded here, unlike in the plane and rectangle tests.
    if (t <= 0.0f || t >= 1.0f)
        return 0;
    *point = Add(*start, Mul(d, t));
    // failingEdge can only be set from here, so on the earlier returns it keeps the caller's
    // value.
    return COL_IsPointInTriangle(point, t0, t1, t2, normal, failingEdge);
}

int32_t COL_SegmentIntersectSphere(const COL_Vec* a, const COL_Vec* b, const COL_Vec* centre, float radius, float* t1,
                                   float* t2, COL_Vec* p1, COL_Vec* p2)
{
    const COL_Vec d = Sub(*b, *a);
    const float d2 = Sq(d);
    // Segments of length 0.01 or less are ignored.
    if (d2 <= 0.0001f)
        return 0;
    const COL_Vec f = Sub(*a, *centre);
    const float bb = Dot(d, f) / d2;
    const float delta = bb * bb - (Sq(f) - radius * radius) / d2;
    if (delta < 0.0f)
        return 0;
    auto pointAt = [&](float t) { return Add(Mul(*a, 1.0f - t), Mul(*b, t)); };
    auto within = [](float t) { return t >= 0.0f && t <= 1.0f; };
    // Nearly equal roots count as one touching point.
    if (delta < 0.0001f)
    {
        *t1 = -bb;
        if (!within(*t1))
            return 0;
        if (p1)
            *p1 = pointAt(*t1);
        return 1;
    }
    // t1 is the way out and t2 the way in: from (-2, 0, 0) to (2, 0, 0) through a unit sphere at 0
    // they are 0.75 and 0.25.
    const float root = std::sqrt(delta);
    *t1 = -bb + root;
    *t2 = -bb - root;
    if (within(*t1))
    {
        if (p1)
            *p1 = pointAt(*t1);
        if (!within(*t2))
            return 1;
        if (p2)
            *p2 = pointAt(*t2);
        return 2;
    }
    // A single crossing is reported in t1 and p1, so the way in is moved there when the segment
    // ends inside.
    if (!within(*t2))
        return 0;
    *t1 = *t2;
    if (p1)
        *p1 = pointAt(*t1);
    return 1;
}

// Separating-axis test of the half segment h about its midpoint c: three box axes, then their
// three cross products with h.
int32_t COL_SegmentIntersectOBB(const COL_Vec* start, const COL_Vec* vector, const COL_tdst_OBB* obb)
{
    const COL_Vec h = Mul(*vector, 0.5f);
    const COL_Vec c = Sub(Add(*start, h), obb->st_Center);
    const COL_Vec* a = obb->ast_Axis;
    const float* e = obb->af_Extent;
    const float r[3] = {std::fabs(Dot(h, a[0])), std::fabs(Dot(h, a[1])), std::fabs(Dot(h, a[2]))};
    for (int i = 0; i < 3; i++)
        if (std::fabs(Dot(c, a[i])) > r[i] + e[i])
            return 0;
    // c · (a × h) equals a · (h × c), so one cross product serves all three axes.
    const COL_Vec n = Cross(h, c);
    const float bound[3] = {e[1] * r[2] + e[2] * r[1], e[0] * r[2] + e[2] * r[0], e[0] * r[1] + e[1] * r[0]};
    for (int i = 0; i < 3; i++)
    {
        const float p = std::fabs(Dot(n, a[i]));
        // When the segment is parallel to a box axis, both values are nearly zero and the axis
        // says nothing; rounding noise must not reject there.
        if ((p > 0.0000001f || bound[i] > 0.0000001f) && p > bound[i])
            return 0;
    }
    return 1;
}

int32_t COL_SegmentSphereContact(const COL_Vec* a, const COL_Vec* b, const COL_Vec* centre, float radius,
                                 COL_Vec* point)
{
    const COL_Vec ab = Sub(*b, *a);
    const float length = Len(ab);
    // A segment of no length is its start point.
    const COL_Vec u = length > 0.0f ? Mul(ab, 1.0f / length) : V(0.0f, 0.0f, 0.0f);
    const COL_Vec w = Sub(*a, *centre);
    // m is how far along the segment the centre projects, and q below is the squared distance from
    // the centre to the line.
    const float m = -Dot(w, u);
    const float r2 = Sq(w), rr = radius * radius;
    if (m < 0.0f && r2 > rr)
        return 0;
    const float q = r2 - m * m;
    if (q > rr)
        return 0;
    const float s = std::sqrt(rr - q);
    // The line enters the sphere only after the segment has ended.
    if (m - s > length)
        return 0;
    // Checked before the start-inside case, so a short segment wholly inside the sphere gives 3
    // when the centre projects past b.
    if (m > length)
    {
        *point = *b;
        return 3;
    }
    // The point reported is the closest approach, which lies within the sphere and not on its
    // surface.
    if (r2 > rr)
    {
        *point = Add(*a, Mul(u, m));
        return 1;
    }
    *point = *a;
    return 2;
}

void COL_ClosestPointOnSegment(const COL_Vec*, const COL_Vec* a, const COL_Vec* b, const COL_Vec* aMinusPoint,
                               COL_Vec* out)
{
    const COL_Vec ab = Sub(*b, *a);
    const float length = Len(ab);
    // Without this a segment of no length would divide by zero.
    if (length == 0.0f)
    {
        *out = *a;
        return;
    }
    const COL_Vec u = Mul(ab, 1.0f / length);
    // Works from the caller's a - point, and gives a fraction of the segment: 0 at a, 1 at b.
    const float t = -Dot(u, *aMinusPoint) / length;
    if (t < 0.0f)
        *out = *a;
    else if (t > 1.0f)
        *out = *b;
    else
        *out = Add(*a, Mul(ab, t));
}
