// Geometry built-ins: points against lines, segments, planes, boxes and
// spheres; interception, a quadratic curve and orientation blending.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_math.h"
#include "AIfunctions_vecops.h"

#include "COLinter.h"
#include "Math/MATHcurve.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// Implements the geometry built-ins on vectors held by pointer. Functions with a vector result
// write it to the caller's out and return that same pointer, so calls can be chained. Line work
// rests on LineDirection, both plane crossings on PlaneCrossing, and both orientation functions on
// MakeFrame. No state is kept between calls; the Zero constant serves as the plane through the
// origin and as the answer when nothing is crossed. The list at the end turns the functions into
// script evaluators.
const MATH_tdst_Vector Zero = {0.0f, 0.0f, 0.0f};

// The unit direction of the line through a and b; (0, 0, 0) when they meet.
MATH_tdst_Vector LineDirection(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    return Unit(Sub(*b, *a));
}

// The cross product of d with a unit direction is as long as the part of d at right angles to the
// line. With a = (0, 0, 0), b = (10, 0, 0) and point = (3, 4, 0), the product is (0, 0, -4) and
// the distance 4. The line has no ends, so a point beyond b is still measured to the line, not to
// b.
float AI_MATHDistPointLine(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    const MATH_tdst_Vector u = LineDirection(a, b);
    const MATH_tdst_Vector d = Sub(*point, *a);
    // a and b in one place: the distance to that point.
    return Length(Dot(u, u) > 0.0f ? Cross(d, u) : d);
}

MATH_tdst_Vector* AI_MATHClosestPointOnParabola(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                                const MATH_tdst_Vector* b, const MATH_tdst_Vector* corner,
                                                float rounding, MATH_tdst_Vector* out)
{
    MATH_tdst_Vector tangent;
    // The curve code also gives a tangent; it lands in a local and is dropped, since the built-in
    // has only one vector to return.
    MATH_ClosestPointOnParabola(out, &tangent, point, a, b, corner, rounding);
    return out;
}

int32_t AI_MATHSegmentHitsSphere(MATH_tdst_Vector* hit, float* distance, const MATH_tdst_Vector* start,
                                 const MATH_tdst_Vector* end, const MATH_tdst_Vector* centre, float radius)
{
    const MATH_tdst_Vector along = Sub(*end, *start);
    const MATH_tdst_Vector d = Unit(along);
    // The direction has unit length, so the segment's own length is passed along to bound the ray
    // at its end.
    return COL_RayIntersectSphere(start, &d, centre, radius, hit, Length(along), distance) ? 1 : 0;
}

// Solves |target + velocity * t - pursuer| = speed * t for t, a quadratic with factors A, B and m
// * m. Pursuer (0, 0, 0) at speed 2 and target (10, 0, 0) moving at (1, 0, 0) give A = -3, B = 20,
// a root of 40 and t = 10, so they meet at (20, 0, 0). Each early return leaves the target's own
// position in out. As out is written first, it must not be the pursuer's or the velocity's vector.
MATH_tdst_Vector* AI_MATHInterceptPoint(const MATH_tdst_Vector* pursuer, const MATH_tdst_Vector* target, float speed,
                                        const MATH_tdst_Vector* velocity, MATH_tdst_Vector* out)
{
    const float o = Length(*velocity);
    *out = *target;
    // A target that hardly moves is met where it stands; leaving here also keeps 1 / o below from
    // dividing by almost nothing.
    if (std::fabs(o) < AI_gf_MathEpsilon)
        return out;
    const MATH_tdst_Vector q = Sub(*pursuer, *target);
    const float m = Length(q);
    const float A = o * o - speed * speed;
    // Pursuer on the target, as fast as the target, or never catching it:
    // no meeting point better than the target itself.
    if (m == 0.0f || A == 0.0f)
        return out;
    // The cosine between the target's course and the way to the pursuer: 1 when the target heads
    // straight for it, -1 when it flees directly.
    const float c = Dot(Scaled(*velocity, 1.0f / o), Scaled(q, 1.0f / m));
    const float B = -2.0f * o * m * c;
    const float discriminant = B * B - 4.0f * m * m * A;
    // Written as a negated test so that a NaN, which fails every comparison, also stops here
    // rather than going into the square root.
    if (!(discriminant >= 0.0f))
        return out;
    const float root = std::sqrt(discriminant);
    const float d1 = (root - B) / (2.0f * A);
    // A faster pursuer makes A negative, and then d2 is the positive solution and d1 the negative
    // one. When A is positive and both solutions are positive, d2 is the earlier meeting.
    const float d2 = (-root - B) / (2.0f * A);
    *out = Add(*target, Scaled(*velocity, d2 > 0.0f ? d2 : d1));
    return out;
}

// The curve in powers of t: p0 + 2t(p1 - p0) + t * t * (p0 - 2p1 + p2). For x values 0, 1 and 4 at
// t = 0.5, bend is 2 and the result 0 + 1 + 0.5 = 1.5. t is not clamped, so values outside 0 to 1
// run on past the end points.
MATH_tdst_Vector* AI_MATHBezier2(float t, const MATH_tdst_Vector* p0, const MATH_tdst_Vector* p1,
                                 const MATH_tdst_Vector* p2, MATH_tdst_Vector* out)
{
    const MATH_tdst_Vector bend = Add(Sub(*p0, Scaled(*p1, 2.0f)), *p2);
    *out = Add(Add(*p0, Scaled(Sub(*p1, *p0), 2.0f * t)), Scaled(bend, t * t));
    return out;
}

// The frame of a sight and an up vector: axes up x sight, -sight, up.
void MakeFrame(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    MTX_SetIdentity(m);
    // Nothing here normalises the axes, so sight and up must be unit vectors at right angles for
    // this to be a rotation. Sight (0, -1, 0) with up (0, 0, 1) gives the identity axes.
    m->st_X = Cross(*up, *sight);
    m->st_Y = Scaled(*sight, -1.0f);
    m->st_Z = *up;
    // The axes were written straight into an identity matrix, so its type has to be changed by
    // hand to match.
    m->ul_Type = MATH_Cul_Rotation;
}

// Builds a frame from each sight and up pair, blends the two rotations and reads the axes back,
// undoing the minus sign MakeFrame put on the sight. The results are written last, so they may go
// into the input vectors.
void AI_MATHInterpolateOrientation(MATH_tdst_Vector* sight, MATH_tdst_Vector* up, const MATH_tdst_Vector* sightA,
                                   const MATH_tdst_Vector* upA, const MATH_tdst_Vector* sightB,
                                   const MATH_tdst_Vector* upB, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    MATH_tdst_Matrix a, b, r;
    MakeFrame(&a, sightA, upA);
    MakeFrame(&b, sightB, upB);
    MTX_SetIdentity(&r);
    MATH_MatrixSlerp(&r, &a, &b, t, true);
    *sight = Scaled(r.st_Y, -1.0f);
    *up = r.st_Z;
}

MATH_tdst_Vector* AI_MATHVecFrameToWorld(const MATH_tdst_Vector* v, const MATH_tdst_Vector* sight,
                                         const MATH_tdst_Vector* up, MATH_tdst_Vector* out)
{
    MATH_tdst_Matrix m;
    MakeFrame(&m, sight, up);
    // Copied first, so that out may be the same vector as v.
    const MATH_tdst_Vector in = *v;
    MATH_TransformDirection(out, &m, &in);
    return out;
}

// h is the place of the crossing between start (0) and end (1). A plane at z = 3 with a start at z
// = 0 and an end at z = 4 gives h = 0.75. The length of the normal cancels out in the division.
// out is cleared before h is worked out, so it must not be one of the inputs.
MATH_tdst_Vector* PlaneCrossing(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                const MATH_tdst_Vector* start, const MATH_tdst_Vector* end, bool segment,
                                MATH_tdst_Vector* out)
{
    const float g = Dot(Sub(*end, *start), *normal);
    *out = Zero;
    // The direction runs along the plane, or start and end are the same point; either way there is
    // nothing to divide by.
    if (g == 0.0f)
        return out;
    const float h = Dot(Sub(*planePoint, *start), *normal) / g;
    // Both ends belong to the segment, so a crossing exactly at start or end counts.
    if (segment && (h < 0.0f || h > 1.0f))
        return out;
    *out = Add(Scaled(*start, 1.0f - h), Scaled(*end, h));
    return out;
}
} // namespace

// The foot of the perpendicular is not held between a and b. If a and b meet, the direction is (0,
// 0, 0) and the result is a.
MATH_tdst_Vector* AI_MATHProjectOnLine(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                       const MATH_tdst_Vector* b, MATH_tdst_Vector* out)
{
    const MATH_tdst_Vector u = LineDirection(a, b);
    *out = Add(*a, Scaled(u, Dot(Sub(*point, *a), u)));
    return out;
}

MATH_tdst_Vector* AI_MATHClosestPointOnSegment(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                               const MATH_tdst_Vector* b, MATH_tdst_Vector* out)
{
    MATH_ClosestPointOnSegment(out, point, a, b);
    return out;
}

MATH_tdst_Vector* AI_MATHClosestPointOnSegmentMargin(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                                     const MATH_tdst_Vector* b, float margin, MATH_tdst_Vector* out)
{
    MATH_ClosestPointOnSegmentMargin(out, point, a, b, margin);
    return out;
}

MATH_tdst_Vector* AI_MATHSegmentPlaneIntersect(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                               const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                               MATH_tdst_Vector* out)
{
    return PlaneCrossing(planePoint, normal, start, end, true, out);
}

MATH_tdst_Vector* AI_MATHLinePlaneIntersect(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                            const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                            MATH_tdst_Vector* out)
{
    return PlaneCrossing(planePoint, normal, start, end, false, out);
}

MATH_tdst_Vector* AI_MATHProjectOnPlaneAlong(const MATH_tdst_Vector* point, const MATH_tdst_Vector* planePoint,
                                             const MATH_tdst_Vector* normal, const MATH_tdst_Vector* direction,
                                             MATH_tdst_Vector* out)
{
    // Dropping along the normal itself skips the dot product and takes it as 1, which holds only
    // for a unit normal. For other directions the length cancels out in the division by g.
    const bool same = normal->x == direction->x && normal->y == direction->y && normal->z == direction->z;
    const float g = same ? 1.0f : Dot(*normal, *direction);
    const MATH_tdst_Vector p = *point;
    // A direction along the plane never reaches it: the point stays.
    *out = g == 0.0f ? p : Add(p, Scaled(*direction, -Dot(Sub(p, *planePoint), *normal) / g));
    return out;
}

// Takes the plane through the origin; passing the normal as the direction as well gives the
// perpendicular projection.
MATH_tdst_Vector* AI_MATHProjectOnPlane(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                                        const MATH_tdst_Vector* direction, MATH_tdst_Vector* out)
{
    return AI_MATHProjectOnPlaneAlong(point, &Zero, normal, direction, out);
}

// The corners may come in either order on each axis, and the faces count as inside. With a.x = 5
// and b.x = 2, an x of 3 passes as 2 <= 3 <= 5.
int32_t AI_MATHIsInBox(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* point)
{
    auto between = [](float p, float u, float v) { return u <= v ? (u <= p && p <= v) : (v <= p && p <= u); };
    return (between(point->x, a->x, b->x) && between(point->y, a->y, b->y) && between(point->z, a->z, b->z)) ? 1
                                                                                                              : 0;
}

// Expanded last, where the functions of the unnamed namespace, visible only in this file, are
// already declared.
AI_FUNCTIONS_GEOMETRY(AI_DEFINE_EVALUATOR, AI_NO_ROW)
