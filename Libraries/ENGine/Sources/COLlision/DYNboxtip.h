// Pushable boxes: tipping over an edge and rolling back upright on landing.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;

// 1 when an edge under the box was found and the box pushed over it.
int32_t DYN_BoxTipStep(OBJ_tdst_GameObject* object, float pushSpeed, float torque);
// 1 when the spin of a landed box was turned towards upright.
int32_t DYN_BoxAlign(OBJ_tdst_GameObject* object);

// An edge qualifies when the contact lies near it and its normal follows the
// push direction.
inline bool DYN_BoxTipEdgeQualifies(float distanceSquared, float normalDotPush)
{
    return distanceSquared < 0.05f && normalDotPush >= 0.98f;
}
// Half extents of the box whose inertia DYN_ComputeRotationData built.
MATH_tdst_Vector DYN_BoxHalfExtents(const MATH_tdst_Matrix* inertia, float invMass);
