// Rotation dynamics of bodies that turn about their centre of mass.
#pragma once

#include <cstdint>

#include "DYNstruct.h"

struct OBJ_tdst_GameObject;

// DYN_tdst_Rotation ul_Flags.
enum : uint32_t
{
    DYN_C_Rotation_Settle = 0x1,
    DYN_C_Rotation_DeactivateOnGround = 0x2,
};

// Centre of mass and inertia from the object's colliding sphere zones.
void DYN_ComputeRotationData(OBJ_tdst_GameObject* object);
// out = M x inverse inertia x M^-1, in world axes.
void DYN_GetWorldInvInertia(MATH_tdst_Matrix* out, const DYN_tdst_Rotation* rotation, const MATH_tdst_Matrix* m);
// The small-angle rotation of angular velocity w over dt (not orthonormal).
void DYN_BuildRotationStep(MATH_tdst_Matrix* out, const MATH_tdst_Vector* w, float dt);
// 1 when an axis of m (X, then Y, then Z) lies within this step's angle of
// the vertical and was snapped onto it.
int32_t DYN_SettleUpright(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* m, DYN_tdst_Rotation* rotation, float invMass,
                          float dt);
