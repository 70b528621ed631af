// Vector arithmetic by value for the math built-ins.
#pragma once

#include "Math/MATHstruct.h"

#include <cmath>

namespace AI_VecOps
{
inline MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline MATH_tdst_Vector Scaled(const MATH_tdst_Vector& a, float f)
{
    return {a.x * f, a.y * f, a.z * f};
}
inline float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const MATH_tdst_Vector& a)
{
    const float sq = Dot(a, a);
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}
// 1 / length, 0 for a zero vector.
inline float InvLength(const MATH_tdst_Vector& a)
{
    const float sq = Dot(a, a);
    return sq > 0.0f ? 1.0f / std::sqrt(sq) : 0.0f;
}
// The vector times its inverse length: (0, 0, 0) for a zero vector.
inline MATH_tdst_Vector Unit(const MATH_tdst_Vector& a)
{
    return Scaled(a, InvLength(a));
}
} // namespace AI_VecOps
