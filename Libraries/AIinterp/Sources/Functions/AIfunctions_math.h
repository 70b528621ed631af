// The direct forms of the math built-ins that compiled scripts call: scalar
// math, bits and random numbers, vectors and geometry. Vector results are
// written into the vector passed last, whose address is returned. The
// small ones are defined here, so that a compiled script pays no call.
#pragma once

#include "AIfunctions_vecops.h"
#include "Math/MATHstruct.h"

#include <cmath>
#include <cstdint>
#include <cstring>

struct OBJ_tdst_GameObject;

// The zero tests' bound (0.0001 at start, after world resets and loads).
extern float AI_gf_MathEpsilon;

float AI_MATHSin(float angle);
float AI_MATHCos(float angle);
float AI_MATHAcos(float c);
// a + (b - a) x rand() / 32767; a itself, with no draw, when a == b.
float AI_MATHRandomFloat(float a, float b);
// a to b - 1 (b only when a == b, with no draw).
int32_t AI_MATHRandomInt(int32_t a, int32_t b);
float AI_MATHLog10(float v);
float AI_MATHPow(float a, float b);

void AI_MATHVecNormalizeXY(MATH_tdst_Vector* v);
void AI_MATHVecSetLength(MATH_tdst_Vector* v, float length);
MATH_tdst_Vector* AI_MATHVecSlerp(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t,
                                  MATH_tdst_Vector* out);
float AI_MATHVecAngleSigned(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* reference);
// The axis comes back divided by its length.
MATH_tdst_Vector* AI_MATHVecRotateAxis(const MATH_tdst_Vector* v, MATH_tdst_Vector* axis, float angle,
                                       MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecWorldToLocal(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v,
                                         MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecLocalToWorld(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v,
                                         MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHPointLocalToWorld(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* p,
                                           MATH_tdst_Vector* out);

MATH_tdst_Vector* AI_MATHProjectOnLine(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                       const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHClosestPointOnSegment(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                               const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHClosestPointOnSegmentMargin(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                                     const MATH_tdst_Vector* b, float margin, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHSegmentPlaneIntersect(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                               const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                               MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHLinePlaneIntersect(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                            const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                            MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHProjectOnPlaneAlong(const MATH_tdst_Vector* point, const MATH_tdst_Vector* planePoint,
                                             const MATH_tdst_Vector* normal, const MATH_tdst_Vector* direction,
                                             MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHProjectOnPlane(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                                        const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
int32_t AI_MATHIsInBox(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* point);

// Integer of a float: nearest, halves to even (the interpreter's rounding).
inline int32_t AI_MATHRoundHalfEven(float f)
{
    // Adding 3 x 2^51 leaves the integer in the low word of the double.
    const double d = static_cast<double>(f) + 6755399441055744.0;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// -1.0 only for a non-zero value with its sign bit set.
inline float AI_MATHSignF(float v)
{
    return (std::signbit(v) && v != 0.0f) ? -1.0f : 1.0f;
}

inline int32_t AI_MATHSignInt(int32_t v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The maximum is tested first.
inline float AI_MATHClamp(float v, float min, float max)
{
    if (v > max)
        return max;
    if (v < min)
        return min;
    return v;
}

// (1 - t) a + t b with t limited to 0..1 (a NaN t passes through).
inline float AI_MATHLerp(float a, float b, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return (1.0f - t) * a + t * b;
}

// The multiple of step nearest to a.
inline float AI_MATHRoundTo(float a, float step)
{
    return step * static_cast<float>(AI_MATHRoundHalfEven(a * (1.0f / step)));
}

// The remainder with the sign of a; 0 for b = 0 (and for b = -1, whose one
// overflowing quotient would trap).
inline int32_t AI_MATHModInt(int32_t a, int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

// a - b x (a / b truncated toward zero).
inline float AI_MATHModFloat(float a, float b)
{
    return a - b * std::trunc(a / b);
}

// |v| below the epsilon, strictly.
inline int32_t AI_MATHIsZero(float v)
{
    return std::fabs(v) < AI_gf_MathEpsilon ? 1 : 0;
}

inline int32_t AI_MATHNearlyEqual(float a, float b, float tolerance)
{
    return std::fabs(a - b) < tolerance ? 1 : 0;
}

inline MATH_tdst_Vector* AI_MATHVecCross(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, MATH_tdst_Vector* out)
{
    *out = AI_VecOps::Cross(*a, *b);
    return out;
}

// The vector times its inverse length; (0, 0, 0) for a zero vector.
inline MATH_tdst_Vector* AI_MATHVecNormalize(const MATH_tdst_Vector* v, MATH_tdst_Vector* out)
{
    *out = AI_VecOps::Unit(*v);
    return out;
}

// Each component's absolute value at most the bound (a NaN fails).
inline int32_t AI_MATHVecIsZeroTol(const MATH_tdst_Vector* v, float tolerance)
{
    return (std::fabs(v->x) <= tolerance && std::fabs(v->y) <= tolerance && std::fabs(v->z) <= tolerance) ? 1 : 0;
}

inline int32_t AI_MATHVecIsZero(const MATH_tdst_Vector* v)
{
    return AI_MATHVecIsZeroTol(v, AI_gf_MathEpsilon);
}

// 1 when a and b differ by at most the tolerance in each of x, y and z.
inline int32_t AI_DYNVectorsEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance)
{
    const MATH_tdst_Vector d = AI_VecOps::Sub(*a, *b);
    return AI_MATHVecIsZeroTol(&d, tolerance);
}

inline int32_t AI_MATHVecEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance)
{
    return AI_DYNVectorsEqual(a, b, tolerance);
}

// 1 when the point lies between the two corners (in any order) on each
// axis, bounds included.
inline int32_t AI_MATHIsPointInBox(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* p)
{
    auto within = [](float v, float c, float d) { return v >= (c < d ? c : d) && v <= (c < d ? d : c); };
    return within(p->x, a->x, b->x) && within(p->y, a->y, b->y) && within(p->z, a->z, b->z) ? 1 : 0;
}

// a + (b - a) t with t limited to 0..1; the ends are exact copies.
inline MATH_tdst_Vector* AI_MATHVecLerp(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t,
                                        MATH_tdst_Vector* out)
{
    if (t <= 0.0f)
        *out = *a;
    else if (t >= 1.0f)
        *out = *b;
    else
        *out = AI_VecOps::Add(*a, AI_VecOps::Scaled(AI_VecOps::Sub(*b, *a), t));
    return out;
}

// Cosine of the angle between a and b; 0 when either is a zero vector.
inline float AI_MATHVecCosAngle(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    return AI_VecOps::Dot(AI_VecOps::Unit(*a), AI_VecOps::Unit(*b));
}

// The angle of a cosine: 0 from 1 up, pi (3.1415927) from -1 down.
inline float AI_MATHAngleOfCos(float c)
{
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 3.1415927f;
    return std::acos(c);
}

inline float AI_MATHVecAngle(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    return AI_MATHAngleOfCos(AI_MATHVecCosAngle(a, b));
}

// u (a . u); u is not normalised first.
inline MATH_tdst_Vector* AI_MATHVecProject(const MATH_tdst_Vector* a, const MATH_tdst_Vector* u, MATH_tdst_Vector* out)
{
    *out = AI_VecOps::Scaled(*u, AI_VecOps::Dot(*a, *u));
    return out;
}

// out = v x (1 / f); no built-in id of its own.
inline MATH_tdst_Vector* AI_MATHVecDivide(MATH_tdst_Vector* out, const MATH_tdst_Vector* v, float f)
{
    *out = AI_VecOps::Scaled(*v, 1.0f / f);
    return out;
}
