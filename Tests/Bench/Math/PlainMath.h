// The straightforward reference: full products and transforms that never look at flags,
// kept in a file of their own so that neither side is inlined into the loops.
#pragma once

#include "Math/MATHstruct.h"

// out = A then B, reading every value (scale slots as per flag 8, baked into the axes).
void Plain_MulMatrix(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B);
void Plain_TransformPoint(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p);
// Textbook slerp along the shorter arc.
void Plain_QuatSlerp(MATH_tdst_Quaternion* out, const MATH_tdst_Quaternion* a, const MATH_tdst_Quaternion* b, float t);
// Matrix rotations interpolated from scratch each call.
void Plain_MatrixSlerp(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, float t);
