// Curve helpers: the third-degree solver and closest points on segments and parabolas.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

// Real cube root with the sign kept.
float MATH_Cbrt(float x);
// Real roots of x^3 + a x^2 + b x + c = 0 in out's components; returns 1, 2 or 3.
int32_t MATH_SolveThirdDegree(float a, float b, float c, MATH_tdst_Vector* out);
// Point of y = c + k x^2 (XY plane) closest to the point.
void MATH_ClosestPointOnParabolaXY(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, float k, float c);
// Closest point (and tangent) of the parabola rounding the corner between the legs towards A and B.
void MATH_ClosestPointOnParabola(MATH_tdst_Vector* outPoint, MATH_tdst_Vector* outTangent,
                                 const MATH_tdst_Vector* query, const MATH_tdst_Vector* A, const MATH_tdst_Vector* B,
                                 const MATH_tdst_Vector* corner, float distance);
void MATH_ClosestPointOnSegment(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* A,
                                const MATH_tdst_Vector* B);
// As above, kept at least r away from both ends (the midpoint for a segment shorter than 2r).
void MATH_ClosestPointOnSegmentInset(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* A,
                                     const MATH_tdst_Vector* B, float r);

// The name the collision code uses for the inset closest point.
inline void MATH_ClosestPointOnSegmentMargin(MATH_tdst_Vector* out, const MATH_tdst_Vector* p,
                                             const MATH_tdst_Vector* A, const MATH_tdst_Vector* B, float margin)
{
    MATH_ClosestPointOnSegmentInset(out, p, A, B, margin);
}
