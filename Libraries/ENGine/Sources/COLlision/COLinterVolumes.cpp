// Point tests and overlap tests of volumes.
#include <algorithm>
#include <cmath>

#include "COLinter.h"
#include "COLvec.h"
#include "Math/MATHmatrix.h"

using namespace colv;

// Answers whether a point or a volume meets another volume, as 1 or 0, from the arguments alone;
// no state is kept between calls. The transformed point-in-box tests bring the point into the
// box's space and share one comparison, while the sphere tests compare squared distances and so
// take no root. Cylinders stand upright along z, and a turned box is reduced to centre, axes and
// half-extents for a separating-axis test. Bare contact counts differently: the point-in-box and
// cylinder tests accept it, the sphere-sphere, sphere-box and oriented-box tests do not.
int32_t COL_IsPointInBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* p)
{
    return (p->x >= min->x && p->x <= max->x && p->y >= min->y && p->y <= max->y && p->z >= min->z && p->z <= max->z)
               ? 1
               : 0;
}

// The matrix takes the point into the space of min and max, so the box itself stays axis-aligned.
int32_t COL_IsPointInTransformedBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* point,
                                    const MATH_tdst_Matrix* matrix)
{
    COL_Vec p;
    MATH_TransformPoint(&p, matrix, point);
    return COL_IsPointInBox(min, max, &p);
}

// Here the matrix is the box's own placement, so the point goes back through its inverse before
// the comparison.
int32_t COL_IsPointInInverseTransformedBox(const COL_Vec* min, const COL_Vec* max, const MATH_tdst_Matrix* matrix,
                                           const COL_Vec* point)
{
    COL_Vec p;
    MATH_InverseTransformPoint(&p, matrix, point);
    return COL_IsPointInBox(min, max, &p);
}

// Each face moves out by the margin and the corners stay square. With a box of 0 to 10 and a
// margin of 1, the point (11, 11, 11) is inside although it is about 1.73 from the corner.
int32_t COL_IsPointInBoxWithMargin(const COL_Vec* point, float margin, const COL_Vec* min, const COL_Vec* max)
{
    for (int k = 0; k < 3; k++)
        if (At(*point, k) < At(*min, k) - margin || At(*point, k) > At(*max, k) + margin)
            return 0;
    return 1;
}

// The comparison is strict: a point exactly at the radius is outside, and a radius of 0 holds
// nothing.
int32_t COL_IsPointInSphere(const COL_Vec* point, float radius, const COL_Vec* centre)
{
    return Sq(Sub(*point, *centre)) < radius * radius ? 1 : 0;
}

// The normal must agree with the winding t0, t1, t2, because each edge's cross product is compared
// with its sign. The point is judged by its projection along one axis, so its distance from the
// plane plays no part.
int32_t COL_IsPointInTriangle(const COL_Vec* point, const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2,
                              const COL_Vec* n, uint8_t* failingEdge)
{
    // This is 1/sqrt(3). A unit normal has at least one component that large, so when x and y are
    // not above it, z can be used. Dropping that axis keeps the projected triangle from collapsing
    // to a line.
    const float limit = 0.57735026f;
    const int k = std::fabs(n->x) > limit ? 0 : (std::fabs(n->y) > limit ? 1 : 2);
    const bool normalNegative = std::signbit(At(*n, k));
    const COL_Vec* v[3] = {t0, t1, t2};
    for (int edge = 0; edge < 3; edge++)
    {
        const COL_Vec a = Sub(*v[edge], *point);
        const COL_Vec b = Sub(*v[(edge + 1) % 3], *point);
        // Only the component of a x b along the chosen axis is computed. For (0,0), (1,0), (0,1)
        // with normal +z, the point (1,1) gives 1 on edge 0 and -1 on edge 1, so edge 1 fails.
        const float c = k == 0 ? a.y * b.z - a.z * b.y : (k == 1 ? a.z * b.x - a.x * b.z : a.x * b.y - a.y * b.x);
        if (std::signbit(c) != normalNegative)
        {
            // Written on failure only, with the first edge that fails; edge 0 runs from t0 to t1.
            if (failingEdge)
                *failingEdge = static_cast<uint8_t>(edge);
            return 0;
        }
    }
    return 1;
}

// Spheres that just touch do not overlap: radii 2 and 3 at distance 5 compare 25 < 25.
int32_t COL_SpheresOverlap(const COL_Vec* c1, float r1, const COL_Vec* c2, float r2)
{
    const float r = r1 + r2;
    return Sq(Sub(*c1, *c2)) < r * r ? 1 : 0;
}

// The normal points from the second sphere to the first, and the contact point lies on the second
// sphere's surface. Both outputs are left alone when there is no overlap.
int32_t COL_SphereSphereContact(const COL_Vec* c1, float r1, const COL_Vec* c2, float r2, COL_Vec* normal,
                                COL_Vec* point)
{
    if (!COL_SpheresOverlap(c1, r1, c2, r2))
        return 0;
    *normal = Unit(Sub(*c1, *c2));
    *point = Add(*c2, Mul(*normal, r2));
    return 1;
}

namespace
{
// Squared distance from a point to the box's range on every axis.
float SqDistanceToBox(const COL_Vec& p, const COL_Vec& min, const COL_Vec& max)
{
    float sum = 0.0f;
    for (int k = 0; k < 3; k++)
    {
        // It stays 0 while the point is within the range on this axis, so a point inside the box
        // sums to 0. For a box of 0 to 10 and the point (13, 5, -4) the sum is 9 + 0 + 16 = 25.
        float d = 0.0f;
        if (At(p, k) < At(min, k))
            d = At(min, k) - At(p, k);
        else if (At(p, k) > At(max, k))
            d = At(p, k) - At(max, k);
        sum += d * d;
    }
    return sum;
}
} // namespace

int32_t COL_SphereOverlapsBox(const COL_Vec* centre, float radius, const COL_Vec* min, const COL_Vec* max)
{
    return SqDistanceToBox(*centre, *min, *max) < radius * radius ? 1 : 0;
}

// Clamping the centre gives the nearest point of the box, or the centre itself when it is inside.
// The point is written even when the answer is 0, and closest may be null. std::clamp needs min <=
// max on each axis.
int32_t COL_SphereBoxClosestPoint(const COL_Vec* centre, float radius, const COL_Vec* min, const COL_Vec* max,
                                  COL_Vec* closest)
{
    const COL_Vec c = V(std::clamp(centre->x, min->x, max->x), std::clamp(centre->y, min->y, max->y),
                        std::clamp(centre->z, min->z, max->z));
    if (closest)
        *closest = c;
    return radius * radius > Sq(Sub(*centre, c)) ? 1 : 0;
}

// Finds the triangle's point t0 + s*e0 + t*e1 nearest to the centre and compares its squared
// distance with the radius. The vertices are tried first, and reaching one exactly counts, whereas
// the last comparison is strict.
int32_t COL_SphereOverlapsTriangle(const COL_Vec* centre, float radius, const COL_Vec* t0, const COL_Vec* t1,
                                   const COL_Vec* t2)
{
    const float r2 = radius * radius;
    if (Sq(Sub(*t0, *centre)) <= r2 || Sq(Sub(*t1, *centre)) <= r2 || Sq(Sub(*t2, *centre)) <= r2)
        return 1;
    const COL_Vec e0 = Sub(*t1, *t0), e1 = Sub(*t2, *t0), diff = Sub(*t0, *centre);
    const float a = Dot(e0, e0), b = Dot(e0, e1), c = Dot(e1, e1);
    const float d = Dot(e0, diff), e = Dot(e1, diff);
    const float det = a * c - b * b;
    // Zero means the two edges are parallel or one has no length. The general solution divides by
    // det, a and c, so this case must leave before it.
    if (det == 0.0f)
    {
        // A flat triangle is a segment (a swept segment that did not move,
        // say): its edges decide.
        const COL_Vec* ends[3][2] = {{t0, t1}, {t0, t2}, {t1, t2}};
        for (const auto& e : ends)
        {
            const COL_Vec edge = Sub(*e[1], *e[0]);
            const float l2 = Dot(edge, edge);
            // The projection is clamped to the segment's ends; an edge of no length uses its first
            // end and avoids the division.
            const float k = l2 > 0.0f ? std::fmin(1.0f, std::fmax(0.0f, Dot(Sub(*centre, *e[0]), edge) / l2)) : 0.0f;
            if (Sq(Sub(Add(*e[0], Mul(edge, k)), *centre)) <= r2)
                return 1;
        }
        return 0;
    }
    // The seven regions of the barycentric parameters (s, t).
    float s = b * e - c * d, t = b * d - a * e;
    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f)
            {
                // Beyond the corner t0, a negative d means that moving along e0 comes closer, so
                // the answer lies on that edge; otherwise it lies on e1 or at t0.
                if (d < 0.0f)
                {
                    t = 0.0f;
                    s = -d >= a ? 1.0f : -d / a;
                }
                else
                {
                    s = 0.0f;
                    t = e >= 0.0f ? 0.0f : (-e >= c ? 1.0f : -e / c);
                }
            }
            else
            {
                s = 0.0f;
                t = e >= 0.0f ? 0.0f : (-e >= c ? 1.0f : -e / c);
            }
        }
        else if (t < 0.0f)
        {
            t = 0.0f;
            s = d >= 0.0f ? 0.0f : (-d >= a ? 1.0f : -d / a);
        }
        else
        {
            const float inv = 1.0f / det;
            s *= inv;
            t *= inv;
        }
    }
    else
    {
        if (s < 0.0f)
        {
            // Past the far edge and beside e1, comparing the slopes at t2 tells whether the
            // nearest point is on the edge t1-t2 or on e1. The denominator is the squared length
            // of t1-t2.
            const float tmp0 = b + d, tmp1 = c + e;
            if (tmp1 > tmp0)
            {
                const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
                s = numer >= denom ? 1.0f : numer / denom;
                t = 1.0f - s;
            }
            else
            {
                s = 0.0f;
                t = tmp1 <= 0.0f ? 1.0f : (e >= 0.0f ? 0.0f : -e / c);
            }
        }
        else if (t < 0.0f)
        {
            // The mirror of the case above, with the slopes taken at t1 and e0 as the other edge.
            const float tmp0 = b + e, tmp1 = a + d;
            if (tmp1 > tmp0)
            {
                const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
                t = numer >= denom ? 1.0f : numer / denom;
                s = 1.0f - t;
            }
            else
            {
                t = 0.0f;
                s = tmp1 <= 0.0f ? 1.0f : (d >= 0.0f ? 0.0f : -d / a);
            }
        }
        else
        {
            // Nearest to the edge t1-t2, where s + t = 1. In the triangle above, centre (4,4,0)
            // gives 16 / 32, so s = t = 0.5 and the point is (2,2,0).
            const float numer = c + e - b - d;
            if (numer <= 0.0f)
                s = 0.0f;
            else
            {
                const float denom = a - 2.0f * b + c;
                s = numer >= denom ? 1.0f : numer / denom;
            }
            t = 1.0f - s;
        }
    }
    const COL_Vec closest = Add(*t0, Add(Mul(e0, s), Mul(e1, t)));
    return r2 > Sq(Sub(closest, *centre)) ? 1 : 0;
}

// The axis must have unit length and sin(halfAngle) must not be 0. The unnamed float is not read,
// so the cone has no far end.
int32_t COL_SphereOverlapsCone(const COL_Vec* centre, float radius, const COL_Vec* apex, const COL_Vec* axis, float,
                               float halfAngle)
{
    const float sinA = std::sin(halfAngle), cosA = std::cos(halfAngle);
    // Moving the apex back by radius / sin makes a cone whose sides lie one radius further out, so
    // the sphere's centre can be tested as a point. Radius 1 and 30 degrees move it by 2.
    const COL_Vec u = Sub(*apex, Mul(*axis, radius / sinA));
    const COL_Vec d = Sub(*centre, u);
    const float ad = Dot(*axis, d);
    if (ad <= 0.0f || Sq(d) * cosA * cosA > ad * ad)
        return 0;
    const COL_Vec d2 = Sub(*centre, *apex);
    const float e = -Dot(*axis, d2);
    // Behind the real apex the enlarged cone is too sharp. There the apex is the nearest point,
    // and its distance decides.
    if (e > 0.0f && Sq(d2) * sinA * sinA <= e * e)
        return Sq(d2) <= radius * radius ? 1 : 0;
    return 1;
}

// h1 and h2 are half-heights about the centres.
int32_t COL_CylindersOverlap(const COL_Vec* c1, float r1, float h1, const COL_Vec* c2, float r2, float h2)
{
    const float dx = c1->x - c2->x, dy = c1->y - c2->y;
    const float r = r1 + r2;
    return (dx * dx + dy * dy <= r * r && std::fabs(c1->z - c2->z) <= h1 + h2) ? 1 : 0;
}

// The gaps across and along z are tested separately, so near the rim the sphere counts as an
// upright cylinder of its own radius.
int32_t COL_CylinderOverlapsSphere(const COL_Vec* cylinder, float radius, float halfHeight, const COL_Vec* sphere,
                                   float sphereRadius)
{
    const float dx = cylinder->x - sphere->x, dy = cylinder->y - sphere->y;
    const float r = radius + sphereRadius;
    if (dx * dx + dy * dy > r * r)
        return 0;
    const float bottom = cylinder->z - halfHeight, top = cylinder->z + halfHeight;
    const float dz = sphere->z < bottom ? bottom - sphere->z : (sphere->z > top ? sphere->z - top : 0.0f);
    return dz <= sphereRadius ? 1 : 0;
}

int32_t COL_CylinderOverlapsBox(const COL_Vec* p, float radius, float verticalAllowance, const COL_Vec* min,
                                const COL_Vec* max)
{
    for (int k = 0; k < 2; k++)
    {
        const float c = At(*p, k);
        if ((c > At(*max, k) && c - At(*max, k) > radius) || (c < At(*min, k) && At(*min, k) - c > radius))
            return 0;
    }
    // The allowance is measured from the box's middle height and the box's own half-height is not
    // added, so the caller's value has to include it.
    if (std::fabs((min->z + max->z) * 0.5f - p->z) > verticalAllowance)
        return 0;
    const bool outsideX = p->x < min->x || p->x > max->x;
    const bool outsideY = p->y < min->y || p->y > max->y;
    // The tests per axis leave square corners, so beyond both ranges the nearest corner decides.
    // With radius 5 and 4 past on x and y, 32 > 25 rejects.
    if (outsideX && outsideY)
    {
        const float cx = p->x > max->x ? max->x : min->x;
        const float cy = p->y > max->y ? max->y : min->y;
        const float dx = p->x - cx, dy = p->y - cy;
        if (dx * dx + dy * dy > radius * radius)
            return 0;
    }
    return 1;
}

// Looks for an axis on which the two projections are apart: the box's three, the oriented box's
// three and their nine cross products. The axes must be of unit length, and projections that only
// touch count as apart.
int32_t COL_BoxOverlapsOBB(const COL_Vec* min, const COL_Vec* max, const COL_Vec* centre, const COL_Vec* axis0,
                           const COL_Vec* axis1, const COL_Vec* axis2, const COL_Vec* halfExtents)
{
    const COL_Vec c = Mul(Add(*min, *max), 0.5f);
    const COL_Vec h = Mul(Sub(*max, *min), 0.5f);
    const COL_Vec t = Sub(*centre, c);
    const COL_Vec* a[3] = {axis0, axis1, axis2};
    const float e[3] = {halfExtents->x, halfExtents->y, halfExtents->z};

    for (int k = 0; k < 3; k++)
    {
        float obb = 0.0f;
        for (int j = 0; j < 3; j++)
            obb += std::fabs(At(*a[j], k)) * e[j];
        if (At(h, k) + obb <= std::fabs(At(t, k)))
            return 0;
    }
    for (int i = 0; i < 3; i++)
    {
        const float box = h.x * std::fabs(a[i]->x) + h.y * std::fabs(a[i]->y) + h.z * std::fabs(a[i]->z);
        if (box + e[i] <= std::fabs(Dot(t, *a[i])))
            return 0;
    }
    for (int k = 0; k < 3; k++)
    {
        COL_Vec unit = V(0.0f, 0.0f, 0.0f);
        At(unit, k) = 1.0f;
        for (int i = 0; i < 3; i++)
        {
            const COL_Vec l = Cross(unit, *a[i]);
            const float box = h.x * std::fabs(l.x) + h.y * std::fabs(l.y) + h.z * std::fabs(l.z);
            float obb = 0.0f;
            for (int j = 0; j < 3; j++)
                obb += e[j] * std::fabs(Dot(*a[j], l));
            // Nearly parallel edges give a cross product close to zero, where 0 + 0 <= 0 would
            // report a false gap, so such an axis is skipped.
            if (box > 0.0001f && obb > 0.0001f && box + obb <= std::fabs(Dot(t, l)))
                return 0;
        }
    }
    return 1;
}

int32_t COL_BoxOverlapsTransformedBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* boxMin,
                                      const COL_Vec* boxMax, const MATH_tdst_Matrix* matrix)
{
    const COL_Vec middle = Mul(Add(*boxMin, *boxMax), 0.5f);
    COL_Vec centre;
    MATH_TransformPoint(&centre, matrix, &middle);
    COL_Vec h = Mul(Sub(*boxMax, *boxMin), 0.5f);
    // The matrix axes are passed on as directions, so the scale has to go into the half-extents.
    if (matrix->ul_Type & MATH_Cul_Scale)
    {
        COL_Vec s;
        MATH_GetScale(&s, matrix);
        h = V(h.x * s.x, h.y * s.y, h.z * s.z);
    }
    return COL_BoxOverlapsOBB(min, max, &centre, &matrix->st_X, &matrix->st_Y, &matrix->st_Z, &h);
}
