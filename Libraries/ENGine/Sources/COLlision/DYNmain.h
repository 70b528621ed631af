// Dynamics: the per-frame step and the speed and force operations.
#pragma once

#include <cstdint>

#include "DYNstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// The record and its sub-records: allocated zeroed from the main heap.
DYN_tdst_Dyna* DYN_Alloc();
// Inverse mass, momentum, the position reference and both limits, then the
// sub-records of the flags (flags 0x400000 and 0x800000 cleared after).
void DYN_Init(DYN_tdst_Dyna* dyna, uint32_t flags, float mass, float maxSpeed, float maxVerticalSpeed,
              const MATH_tdst_Vector* speed, MATH_tdst_Vector* position);
// Frees the sub-records its flags hold, then the record; accepts null.
void DYN_Free(DYN_tdst_Dyna* dyna);
DYN_tdst_Rotation* DYN_Rotation_Alloc();
DYN_tdst_Response* DYN_Response_Alloc();
DYN_tdst_Constraint* DYN_Constraint_Alloc();

// Copies the vectors given (null: that one is left as it is), stores the
// friction and zeroes the three words after it.
void DYN_InitForcesRecord(DYN_tdst_Forces* forces, const MATH_tdst_Vector* gravity, const MATH_tdst_Vector* force,
                          const MATH_tdst_Vector* force2, float friction);
void DYN_Forces_Init(DYN_tdst_Forces* forces, const MATH_tdst_Vector* gravity, const MATH_tdst_Vector* force,
                     const MATH_tdst_Vector* force2, float friction);
void DYN_Rotation_Init(DYN_tdst_Rotation* rotation);
void DYN_Response_Init(DYN_tdst_Response* response);
void DYN_Constraint_Init(DYN_tdst_Constraint* constraint);

// Moves every active dynamic object of the world once, fathers first.
void DYN_WorldPass(WOR_tdst_World* world);
// One object's step with the clock's frame time.
void DYN_UpdateObject(OBJ_tdst_GameObject* object);

void DYN_ApplyForces(DYN_tdst_Dyna* dyna, float dt, uint32_t flags);
void DYN_ApplyLocalFriction(DYN_tdst_Dyna* dyna, float dt);
void DYN_ApplySpeedLimits(DYN_tdst_Dyna* dyna);
// vOld null: the object moves by the new speed alone.
void DYN_Integrate(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, float dt, uint32_t flags,
                   const MATH_tdst_Vector* vOld);
void DYN_ApplyConstraint(DYN_tdst_Dyna* dyna);
// Constraint kinds 1 and 2: the position moves to the nearest point of the
// segment or of the rounded corner, and the axis follows it.
void DYN_FollowSegment(DYN_tdst_Constraint* constraint, MATH_tdst_Vector* position);
void DYN_FollowCorner(DYN_tdst_Constraint* constraint, MATH_tdst_Vector* position);
void DYN_OrientToSpeed(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, uint32_t flags, float dt);

void DYN_GetSpeed(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out);
void DYN_SetSpeed(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed);
void DYN_SetHorizontalSpeed(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed);
void DYN_SetSpeedKeepVertical(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed);
float DYN_GetFrictionForSpeed(const DYN_tdst_Dyna* dyna, float speed);
// 1 when the forces sub-record exists and was written; the outputs are written either way.
int32_t DYN_SetSpeedGoal(DYN_tdst_Dyna* dyna, float* outFriction, MATH_tdst_Vector* outForce,
                         const MATH_tdst_Vector* goal, float time);
void DYN_SetConstraint(DYN_tdst_Constraint* constraint, uint8_t kind, const MATH_tdst_Vector* p1,
                       const MATH_tdst_Vector* p2, const MATH_tdst_Vector* p3, float rounding);
int32_t DYN_IsParallel(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);

// Rotation dynamics, run by the step while the rotation sub-record exists.
void DYN_IntegrateTorque(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, float dt);
void DYN_LimitAngularMomentum(DYN_tdst_Dyna* dyna);
void DYN_Rotate(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, float dt);

// Hands the frame's collision reports, from the first given, to dynamics.
void DYN_ApplyCollisionReports(WOR_tdst_World* world, int32_t first);

// How fast the sight follows the motion (flags 0x400/0x800): per second,
// the gap left is multiplied by exp(factor). Slow is mode 0xC00, medium
// 0x800, fast 0x400.
enum
{
    DYN_C_TurnSlow = 0,
    DYN_C_TurnMedium = 1,
    DYN_C_TurnFast = 2,
};
extern float DYN_gaf_TurnFactors[3];
// Engine start-up: the turning factors back to -1, -3 and -10.
void DYN_InitFactors();
