// Matrices with type flags: operations take shortcuts when a flag says a part is absent.
#pragma once

#include <cstdint>
#include <cstring>

#include "Math/MATHstruct.h"

// Scale.
void MATH_GetScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m);
void MATH_SetScale(MATH_tdst_Matrix* m, const MATH_tdst_Vector* s);
void MATH_SetUniformScale(MATH_tdst_Matrix* m, float s);
float MATH_GetMaxScale(const MATH_tdst_Matrix* m);
void MATH_BakeScale(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m);
void MATH_ScaleAxes(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_Scale3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m, float s);
void MATH_RoundVector(MATH_tdst_Vector* out, const MATH_tdst_Vector* v);
void MATH_GetAxisLengths(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m);

// Building.
void MATH_MakeMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* X, const MATH_tdst_Vector* Y,
                     const MATH_tdst_Vector* Z, const MATH_tdst_Vector* T, const MATH_tdst_Vector* scale,
                     uint32_t flags);
void MATH_MakeRotationX(MATH_tdst_Matrix* m, float angle, bool reset);
void MATH_MakeRotationY(MATH_tdst_Matrix* m, float angle, bool reset);
void MATH_MakeRotationZ(MATH_tdst_Matrix* m, float angle, bool reset);
// The sight stays exact; up may be null (the current Z is used).
void MATH_MakeFromSightUp(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, bool reset);
void MATH_SetSightUp(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
// The up vector stays exact; sight may be null (the current Y is kept).
void MATH_MakeFromUpSight(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, bool reset);
void MATH_SetUpSight(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);

// Rotating an existing matrix.
void MATH_RotateGlobalX(MATH_tdst_Matrix* m, float angle);
void MATH_RotateGlobalY(MATH_tdst_Matrix* m, float angle);
void MATH_RotateGlobalZ(MATH_tdst_Matrix* m, float angle);
void MATH_RotateLocalX(MATH_tdst_Matrix* m, float angle);
void MATH_RotateLocalY(MATH_tdst_Matrix* m, float angle);
void MATH_RotateLocalZ(MATH_tdst_Matrix* m, float angle);

// Combining and inverting. out must differ from the operands of MulMatrix and InvertMatrix.
void MATH_MulMatrix(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B);
void MATH_Mul3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, bool mergeFlags);
void MATH_InvertMatrix(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m);
void MATH_Invert3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m);
void MATH_Transpose3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m);
void MATH_Transpose3x3InPlace(MATH_tdst_Matrix* m);

// Transforms; out may be the input vector.
void MATH_TransformVector(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_TransformVectorNoScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_TransformDirection(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_TransformPoint(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p);
void MATH_TransformPointNoScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p);
void MATH_InverseTransformVector(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_InverseTransformPoint(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p);

// Axes and flags.
void MATH_Orthonormalize(MATH_tdst_Matrix* m);
void MATH_OrthonormalizeKeepX(MATH_tdst_Matrix* m, bool reset);
void MATH_OrthonormalizeKeepY(MATH_tdst_Matrix* m, bool reset);
void MATH_OrthonormalizeKeepZ(MATH_tdst_Matrix* m, bool reset);
// Computes the flags the matrix deserves (tidying its axes on the way); the stored flags stay.
uint32_t MATH_ComputeFlags(MATH_tdst_Matrix* m);
// Stores the computed flags; returns 0 when the matrix has no scale (its scale slots cleared), else the flags.
uint32_t MATH_UpdateFlags(MATH_tdst_Matrix* m);
bool MATH_CheckFlags(MATH_tdst_Matrix* m);

// Intersections of a line (point p, direction d) with a plane; a parallel line leaves out untouched.
void MATH_IntersectLinePlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* q,
                             const MATH_tdst_Vector* n, const MATH_tdst_Vector* d);
void MATH_IntersectLineOriginPlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* n,
                                   const MATH_tdst_Vector* d);

// Whole-matrix copy and identity.
inline void MTX_Copy(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src)
{
    if (dst != src)
        std::memcpy(dst, src, sizeof(MATH_tdst_Matrix));
}

// Identity 3x3 and translation; flag bits outside 0x3C are kept.
inline void MTX_SetIdentity(MATH_tdst_Matrix* m)
{
    m->st_X = {1.0f, 0.0f, 0.0f};
    m->f_ScaleX = 0.0f;
    m->st_Y = {0.0f, 1.0f, 0.0f};
    m->f_ScaleY = 0.0f;
    m->st_Z = {0.0f, 0.0f, 1.0f};
    m->f_ScaleZ = 0.0f;
    m->st_T = {0.0f, 0.0f, 0.0f};
    m->f_W = 1.0f;
    m->ul_Type &= ~MATH_Cul_RotScaleMask;
}
