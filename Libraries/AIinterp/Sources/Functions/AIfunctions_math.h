// The direct forms of the math built-ins that compiled scripts call: scalar
// math, bits and random numbers, vectors and geometry. Vector results are
// written into the vector passed last, whose address is returned.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The zero tests' bound (0.0001 at start, after world resets and loads).
extern float AI_gf_MathEpsilon;

float AI_MATHSin(float angle);
float AI_MATHCos(float angle);
float AI_MATHAcos(float c);
// a + (b - a) x rand() / 32767; a itself, with no draw, when a == b.
float AI_MATHRandomFloat(float a, float b);
// a to b - 1 (b only when a == b, with no draw).
int32_t AI_MATHRandomInt(int32_t a, int32_t b);
float AI_MATHSignF(float v);
int32_t AI_MATHSignInt(int32_t v);
float AI_MATHLog10(float v);
float AI_MATHPow(float a, float b);
float AI_MATHClamp(float v, float min, float max);
float AI_MATHLerp(float a, float b, float t);
float AI_MATHRoundTo(float a, float step);
int32_t AI_MATHModInt(int32_t a, int32_t b);
float AI_MATHModFloat(float a, float b);
int32_t AI_MATHIsZero(float v);
int32_t AI_MATHNearlyEqual(float a, float b, float tolerance);

MATH_tdst_Vector* AI_MATHVecCross(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecNormalize(const MATH_tdst_Vector* v, MATH_tdst_Vector* out);
void AI_MATHVecNormalizeXY(MATH_tdst_Vector* v);
void AI_MATHVecSetLength(MATH_tdst_Vector* v, float length);
int32_t AI_MATHVecIsZero(const MATH_tdst_Vector* v);
int32_t AI_MATHVecIsZeroTol(const MATH_tdst_Vector* v, float tolerance);
int32_t AI_MATHVecEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance);
// 1 when a and b differ by at most the tolerance in each of x, y and z.
int32_t AI_DYNVectorsEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance);
MATH_tdst_Vector* AI_MATHVecLerp(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecSlerp(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t,
                                  MATH_tdst_Vector* out);
float AI_MATHVecCosAngle(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
float AI_MATHVecAngle(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
float AI_MATHVecAngleSigned(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* reference);
// The axis comes back divided by its length.
MATH_tdst_Vector* AI_MATHVecRotateAxis(const MATH_tdst_Vector* v, MATH_tdst_Vector* axis, float angle,
                                       MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecProject(const MATH_tdst_Vector* a, const MATH_tdst_Vector* u, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecWorldToLocal(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v,
                                         MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHVecLocalToWorld(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v,
                                         MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHPointLocalToWorld(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* p,
                                           MATH_tdst_Vector* out);
// out = v x (1 / f); no built-in id of its own.
MATH_tdst_Vector* AI_MATHVecDivide(MATH_tdst_Vector* out, const MATH_tdst_Vector* v, float f);

MATH_tdst_Vector* AI_MATHProjectOnLine(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                       const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHClosestPointOnSegment(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                               const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHClosestPointOnSegmentMargin(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                                     const MATH_tdst_Vector* b, float margin, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHSegmentPlaneIntersect(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                               const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                               MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHLinePlaneIntersect(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                            const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                            MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHProjectOnPlaneAlong(const MATH_tdst_Vector* point, const MATH_tdst_Vector* planePoint,
                                             const MATH_tdst_Vector* normal, const MATH_tdst_Vector* direction,
                                             MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_MATHProjectOnPlane(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                                        const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
int32_t AI_MATHIsInBox(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* point);
