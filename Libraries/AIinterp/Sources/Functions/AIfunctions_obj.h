// The direct forms of the object built-ins that compiled scripts call:
// placement and orientation, motion, rotation and scale, flags. The object
// comes first; vector results are written into the vector passed last,
// whose address is returned.
//
// Axes of an object: X its horizontal, Z its up, -Y its sight; the
// translation is its position.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Placement and orientation.
OBJ_tdst_GameObject* AI_OBJGetCurrent();
MATH_tdst_Vector* AI_OBJGetPos(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_OBJSetPos(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
MATH_tdst_Vector* AI_OBJGetInitialPos(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_OBJRestoreInitialMatrix(OBJ_tdst_GameObject* object);
void AI_OBJSetMatrixFromObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
MATH_tdst_Vector* AI_OBJGetSight(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_OBJSetSight(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight);
// The sight stays exact; the up is made perpendicular to it.
void AI_OBJSetSightAndUp(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
// The up stays exact; the sight is made perpendicular to it.
void AI_OBJSetUpAndSight(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
void AI_OBJSetUp(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* up);
MATH_tdst_Vector* AI_OBJGetUp(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_OBJGetHorizontal(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// Without an initial matrix the caller's vector is left as it was.
MATH_tdst_Vector* AI_OBJGetInitialSight(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// 0 when the other object is none.
float AI_OBJGetSqrDist(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
float AI_OBJGetSqrDistXY(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
float AI_OBJGetDistanceInSightCone(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, float cosine,
                                   float distance, int32_t flat);

// Motion, rotation and scale. Called from an event of an event track, the
// moves and the rotations by angles are spread over the event's duration.
void AI_OBJMove(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* offset);
void AI_OBJMoveLocal(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* offset);
void AI_OBJRotateX(OBJ_tdst_GameObject* object, float angle);
void AI_OBJRotateY(OBJ_tdst_GameObject* object, float angle);
void AI_OBJRotateLocalZ(OBJ_tdst_GameObject* object, float angle);
void AI_OBJRotateLocal(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* angles);
// The same rotation under the name the object scripts use.
inline void AI_OBJRotateByAngles(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* angles)
{
    AI_OBJRotateLocal(object, angles);
}
void AI_OBJRotateZ(OBJ_tdst_GameObject* object, float angle);
void AI_OBJRotateAxis(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* axis, float angle);
// Only for an object below a father; nothing otherwise.
void AI_OBJSetLocalMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                          const MATH_tdst_Vector* horizontal, const MATH_tdst_Vector* sight,
                          const MATH_tdst_Vector* up);
void AI_OBJSetScale(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* scale);

// Flags.
void AI_OBJSetIdentityFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_OBJTestIdentityFlags(OBJ_tdst_GameObject* object, int32_t mask);
// The upper half of the status word; 0 for no object.
int32_t AI_OBJSetStatusFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_OBJGetStatusFlags(OBJ_tdst_GameObject* object);
void AI_OBJSetHidden(OBJ_tdst_GameObject* object, int32_t hidden);
void AI_OBJSetInactive(OBJ_tdst_GameObject* object, int32_t inactive);
void AI_OBJSetVisualFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
void AI_OBJSuspend(OBJ_tdst_GameObject* object);
void AI_OBJResume(OBJ_tdst_GameObject* object);
// The new type-bit byte; -1 for no object.
int32_t AI_OBJSetTypeBits(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_OBJGetTypeBits(OBJ_tdst_GameObject* object);
void AI_OBJSetExtFlagsA(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
// Flag word A AND the mask (the evaluator answers 0 or 1).
int32_t AI_OBJTestExtFlagsA(OBJ_tdst_GameObject* object, int32_t mask);
void AI_OBJSetExtFlagsB(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
void AI_OBJSetTimeFactor(OBJ_tdst_GameObject* object, float factor);
// The time factor truncated towards zero; 1 without an extended record.
int32_t AI_OBJGetTimeFactor(OBJ_tdst_GameObject* object);
// Clear wins over set.
void AI_OBJSetDrawMask(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
// 2 when the first collision object of the map carries flag 0x2, else 0.
int32_t AI_OBJTestFirstCobFlag(OBJ_tdst_GameObject* object);
