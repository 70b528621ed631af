// Small vector, matrix and scalar helpers of the graphics library.
#pragma once

#include "Math/MATHstruct.h"

void VEC_Negate(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src);
// dst may be one of the operands.
void VEC_Cross(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
// Gives 0 for a zero vector.
float VEC_InvLength(const MATH_tdst_Vector* v);
void VEC_Normalize(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src);
// Needs a vector of non-zero length; VEC_Normalize accepts zero.
void VEC_NormalizeInPlace(MATH_tdst_Vector* v);
// s must not be zero.
void VEC_DivScalar(MATH_tdst_Vector* v, float s);
float VEC_LengthSquared(const MATH_tdst_Vector* v);
void VEC_Lerp(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t);
// Leaves the translation and scale of dst alone.
void MTX_Copy3x3(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
// Clears the translation and scale of dst.
void MTX_CopyRotation(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
float MTH_FMin(float a, float b);
float MTH_FMax(float a, float b);
