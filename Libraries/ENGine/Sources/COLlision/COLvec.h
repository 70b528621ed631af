// Private to the collision module: small vector helpers by value, all in
// single precision.
#pragma once

#include <cmath>

#include "Math/MATHstruct.h"

namespace colv
{
inline MATH_tdst_Vector V(float x, float y, float z)
{
    return MATH_tdst_Vector{x, y, z};
}
inline MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return V(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline MATH_tdst_Vector Mul(const MATH_tdst_Vector& a, float f)
{
    return V(a.x * f, a.y * f, a.z * f);
}
inline float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float Sq(const MATH_tdst_Vector& a)
{
    return Dot(a, a);
}
inline float Len(const MATH_tdst_Vector& a)
{
    return std::sqrt(Sq(a));
}
// A zero vector stays zero.
inline MATH_tdst_Vector Unit(const MATH_tdst_Vector& a)
{
    const float sq = Sq(a);
    return sq > 0.0f ? Mul(a, 1.0f / std::sqrt(sq)) : a;
}
inline bool IsZero(const MATH_tdst_Vector& a)
{
    return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}
// Every component at most tol in magnitude.
inline bool IsSmall(const MATH_tdst_Vector& a, float tol)
{
    return std::fabs(a.x) <= tol && std::fabs(a.y) <= tol && std::fabs(a.z) <= tol;
}
inline float& At(MATH_tdst_Vector& a, int axis)
{
    return axis == 0 ? a.x : (axis == 1 ? a.y : a.z);
}
inline float At(const MATH_tdst_Vector& a, int axis)
{
    return axis == 0 ? a.x : (axis == 1 ? a.y : a.z);
}
// A copy of the matrix with its scale left out (scale words 0, flag cleared).
inline MATH_tdst_Matrix WithoutScale(const MATH_tdst_Matrix* m)
{
    MATH_tdst_Matrix copy = *m;
    copy.f_ScaleX = copy.f_ScaleY = copy.f_ScaleZ = 0.0f;
    copy.ul_Type &= ~MATH_Cul_Scale;
    return copy;
}
} // namespace colv
