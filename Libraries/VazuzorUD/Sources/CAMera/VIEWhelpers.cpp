// Vector, matrix and scalar helpers used across the graphics library.
#include "VIEWhelpers.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"

// Changes the sign bit alone, so 0.0 becomes -0.0.
static float FlipSign(float f)
{
    return std::bit_cast<float>(std::bit_cast<uint32_t>(f) ^ 0x80000000u);
}

void VEC_Negate(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src)
{
    dst->x = FlipSign(src->x);
    dst->y = FlipSign(src->y);
    dst->z = FlipSign(src->z);
}

void VEC_Cross(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    // Built in a temporary so that dst may be a or b.
    const MATH_tdst_Vector r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *dst = r;
}

float VEC_LengthSquared(const MATH_tdst_Vector* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

float VEC_InvLength(const MATH_tdst_Vector* v)
{
    const float sq = VEC_LengthSquared(v);
    // A zero vector returns 0 instead of dividing by zero, and the negated test also sends NaN
    // this way. For (3, 4, 0) the result is 1 / 5 = 0.2.
    if (!(sq > 0.0f))
        return sq;
    return 1.0f / MTH_Sqrt(sq);
}

// A zero vector stays zero, because its factor is 0.
void VEC_Normalize(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src)
{
    const float f = VEC_InvLength(src);
    dst->x = src->x * f;
    dst->y = src->y * f;
    dst->z = src->z * f;
}

// Divides by the length without a test, so the vector must not be zero.
void VEC_NormalizeInPlace(MATH_tdst_Vector* v)
{
    const float len = MTH_Sqrt(VEC_LengthSquared(v));
    v->x /= len;
    v->y /= len;
    v->z /= len;
}

void VEC_DivScalar(MATH_tdst_Vector* v, float s)
{
    const float f = 1.0f / s;
    v->x *= f;
    v->y *= f;
    v->z *= f;
}

void VEC_Lerp(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t)
{
    // The ends are exact copies, not results of the blend.
    if (t <= 0.0f)
    {
        *dst = *a;
        return;
    }
    if (t >= 1.0f)
    {
        *dst = *b;
        return;
    }
    const float u = 1.0f - t;
    // At t = 0.25, 0 and 8 blend to 2. The temporary lets dst be a or b.
    const MATH_tdst_Vector r = {u * a->x + t * b->x, u * a->y + t * b->y, u * a->z + t * b->z};
    *dst = r;
}

void MTX_Copy3x3(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src)
{
    dst->st_X = src->st_X;
    dst->st_Y = src->st_Y;
    dst->st_Z = src->st_Z;
    // Only the rotation bit comes from src; dst keeps its translation, its scale and their bits.
    dst->ul_Type = (dst->ul_Type & ~MATH_Cul_Rotation) | (src->ul_Type & MATH_Cul_Rotation);
}

void MTX_CopyRotation(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src)
{
    dst->st_X = src->st_X;
    dst->st_Y = src->st_Y;
    dst->st_Z = src->st_Z;
    dst->f_ScaleX = dst->f_ScaleY = dst->f_ScaleZ = 0.0f;
    dst->st_T = {0.0f, 0.0f, 0.0f};
    // The rotation bit is set whatever src holds, and the other two are cleared to match the
    // zeroed fields.
    dst->ul_Type = (dst->ul_Type & ~(MATH_Cul_Translation | MATH_Cul_Scale)) | MATH_Cul_Rotation;
}

float MTH_FMin(float a, float b)
{
    // Comparisons with NaN are false, so a is returned whenever either value is NaN.
    return b < a ? b : a;
}

float MTH_FMax(float a, float b)
{
    return b > a ? b : a;
}
