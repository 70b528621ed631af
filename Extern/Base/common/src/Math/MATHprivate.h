// Private to the math library: small vector helpers shared by its source files.
#pragma once

#include <cmath>

#include "Math/MATHstruct.h"
#include "Math/MATHvector.h"

namespace mathpriv
{
inline MATH_tdst_Vector Vec(float x, float y, float z)
{
    return MATH_tdst_Vector{x, y, z};
}

inline MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline MATH_tdst_Vector Scaled(const MATH_tdst_Vector& a, float f)
{
    return Vec(a.x * f, a.y * f, a.z * f);
}

inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return Vec(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return Vec(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Divided by its length, with no guard for a zero vector.
inline MATH_tdst_Vector Normalized(const MATH_tdst_Vector& a)
{
    return Scaled(a, 1.0f / std::sqrt(Dot(a, a)));
}

// 1 / length, 0 for a zero vector.
inline float InvLength(const MATH_tdst_Vector& a)
{
    const float sq = Dot(a, a);
    return sq > 0.0f ? 1.0f / std::sqrt(sq) : 0.0f;
}

// Each component at most tol in magnitude.
inline bool IsSmall(const MATH_tdst_Vector& a, float tol)
{
    return std::fabs(a.x) <= tol && std::fabs(a.y) <= tol && std::fabs(a.z) <= tol;
}

// Each component of a - b at most tol in magnitude.
inline bool Equal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// (1 - t) a + t b with t clamped to 0..1.
inline float Lerp(float a, float b, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (1.0f - t) * a + t * b;
}

// Angle between a and b in radians, negated when a x b points away from the axis.
inline float AngleSigned(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, const MATH_tdst_Vector* axis)
{
    const MATH_tdst_Vector na = Scaled(a, InvLength(a));
    const MATH_tdst_Vector nb = Scaled(b, InvLength(b));
    const float c = Dot(na, nb);
    float angle;
    if (c >= 1.0f)
        angle = 0.0f;
    else if (c <= -1.0f)
        angle = 3.1415927f;
    else
        angle = std::acos(c);
    if (axis && Dot(Cross(na, nb), *axis) < 0.0f)
        angle = -angle;
    return angle;
}

// Projection of p on the infinite line through a and b (a itself when a == b).
inline MATH_tdst_Vector ClosestPointOnLine(const MATH_tdst_Vector& p, const MATH_tdst_Vector& a,
                                           const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector ab = Sub(b, a);
    const MATH_tdst_Vector d = Scaled(ab, InvLength(ab));
    return Add(a, Scaled(d, Dot(Sub(p, a), d)));
}
} // namespace mathpriv
