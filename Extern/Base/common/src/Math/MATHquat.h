// Rotations: axis-angle, quaternions, spherical interpolation and turning directions.
#pragma once

#include "Math/MATHstruct.h"

// Rotation by angle about a unit axis; q (may be null) receives the quaternion.
void MATH_MakeRotationAxisAngle(MATH_tdst_Matrix* m, const MATH_tdst_Vector* axis, float angle, MATH_tdst_Quaternion* q,
                                bool reset);
// The same rotation with the point kept in place.
void MATH_MakeRotationAroundPoint(MATH_tdst_Matrix* m, const MATH_tdst_Vector* point, const MATH_tdst_Vector* axis,
                                  float angle, MATH_tdst_Quaternion* q, bool reset);

void MATH_QuatToMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion* q);
void MATH_MatrixToQuat(MATH_tdst_Quaternion* q, const MATH_tdst_Matrix* m);
float MATH_QuatInvLength(const MATH_tdst_Quaternion* q);
// (sin((1 - t) theta) k) q1 + (sin(t theta) k) q2, normalised; q1 when theta is 0.
void MATH_QuatBlend(MATH_tdst_Quaternion* out, float t, const MATH_tdst_Quaternion* q1, const MATH_tdst_Quaternion* q2,
                    float theta, float k);
// With shortest, q2 is negated in place when it lies on the far side of q1.
void MATH_QuatSlerp(MATH_tdst_Quaternion* out, const MATH_tdst_Quaternion* q1, MATH_tdst_Quaternion* q2, float t,
                    bool shortest);
// Interpolates the rotations of A and B; with recompute false only t changes since the last call.
void MATH_MatrixSlerp(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, float t,
                      bool recompute);

// Turns from towards to by the fraction t of the angle between them and blends the lengths.
void MATH_InterpolateDirection(const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, float t,
                               MATH_tdst_Vector* out);

// The cache of MATH_MatrixSlerp.
extern MATH_tdst_Quaternion MATH_gst_SlerpQuat1;
extern MATH_tdst_Quaternion MATH_gst_SlerpQuat2;
extern float MATH_gf_SlerpTheta;
extern float MATH_gf_SlerpInvSin;
