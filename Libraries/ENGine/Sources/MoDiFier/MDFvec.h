// Small vector helpers of the modifier module (private).
#pragma once

#include <cmath>

#include "Math/MATHstruct.h"
#include "Math/MATHvector.h"

namespace mdfv
{
// Gives the chain and spring steps float vector arithmetic in which each function returns a new
// value and leaves its operands alone, so p = Add(p, d) may write over its own input.
inline MATH_tdst_Vector V(float x, float y, float z)
{
    return {x, y, z};
}
inline MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline MATH_tdst_Vector Mul(const MATH_tdst_Vector& a, float f)
{
    return {a.x * f, a.y * f, a.z * f};
}
inline float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order sets the sign: Cross of X and Y gives Z, Cross of Y and X gives minus Z.
inline MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const MATH_tdst_Vector& a)
{
    return std::sqrt(Dot(a, a));
}
inline float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return Length(Sub(a, b));
}
// The unit vector, or the zero vector for a zero one.
inline MATH_tdst_Vector Unit(const MATH_tdst_Vector& a)
{
    const float l = Length(a);
    // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    return l > 0.0f ? Mul(a, 1.0f / l) : V(0.0f, 0.0f, 0.0f);
}
} // namespace mdfv
