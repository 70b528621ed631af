// Small operations on three-float vectors. Every destination may be one of the sources.
#pragma once

#include <cmath>

#include "Math/MATHstruct.h"

inline void VEC_Add(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    dst->x = a->x + b->x;
    dst->y = a->y + b->y;
    dst->z = a->z + b->z;
}

inline void VEC_Sub(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    dst->x = a->x - b->x;
    dst->y = a->y - b->y;
    dst->z = a->z - b->z;
}

inline MATH_tdst_Vector* VEC_AddTo(MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    a->x += b->x;
    a->y += b->y;
    a->z += b->z;
    return a;
}

inline MATH_tdst_Vector* VEC_SubFrom(MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    a->x -= b->x;
    a->y -= b->y;
    a->z -= b->z;
    return a;
}

inline void VEC_Scale(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float f)
{
    dst->x = src->x * f;
    dst->y = src->y * f;
    dst->z = src->z * f;
}

inline MATH_tdst_Vector* VEC_MulInPlace(MATH_tdst_Vector* a, float f)
{
    a->x *= f;
    a->y *= f;
    a->z *= f;
    return a;
}

// dst = src + v * f, each product rounded to float before the sum: separate statements keep
// the compiler from fusing them into one multiply-add.
inline void VEC_AddScaled(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, const MATH_tdst_Vector* v, float f)
{
    const float px = v->x * f;
    const float py = v->y * f;
    const float pz = v->z * f;
    dst->x = src->x + px;
    dst->y = src->y + py;
    dst->z = src->z + pz;
}

inline float VEC_Dot(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

inline float VEC_SqrLength(const MATH_tdst_Vector* a)
{
    return a->x * a->x + a->y * a->y + a->z * a->z;
}

// 0 when the squared length is not above 0 (also for NaN).
inline float VEC_Length(const MATH_tdst_Vector* a)
{
    const float sq = VEC_SqrLength(a);
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

inline float VEC_Distance(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    MATH_tdst_Vector d;
    VEC_Sub(&d, a, b);
    return VEC_Length(&d);
}
