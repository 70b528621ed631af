// The dynamics built-ins that compiled scripts call directly: speed, mass,
// flags, activation and the values scripts keep in the dynamics record.
// Each takes the object first; an object without dynamics gives the
// default answer and changes nothing.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct DYN_tdst_Dyna;

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* speed);
MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
int32_t AI_DYNChangeFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_DYNActivate(OBJ_tdst_GameObject* object);
int32_t AI_DYNDeactivate(OBJ_tdst_GameObject* object);
float AI_DYNGetSpeedNorm(OBJ_tdst_GameObject* object);
void AI_DYNSetSpeedNorm(OBJ_tdst_GameObject* object, float length);
int32_t AI_DYNSetMass(OBJ_tdst_GameObject* object, float mass);
void AI_DYNSetMaxSpeed(OBJ_tdst_GameObject* object, float limit);
void AI_DYNSetUserValue(OBJ_tdst_GameObject* object, float value);
void AI_DYNSetUserVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* value);
MATH_tdst_Vector* AI_DYNGetUserVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
int32_t AI_DYNGetFlags(OBJ_tdst_GameObject* object);

// Forces, friction and jumps: they act only while the forces record exists.
void AI_DYNSetForce(OBJ_tdst_GameObject* object, MATH_tdst_Vector* gravity);
int32_t AI_DYNSetFriction(OBJ_tdst_GameObject* object, float coefficient);
int32_t AI_DYNSetFrictionVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* coefficients);
MATH_tdst_Vector* AI_DYNGetFrictionVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_DYNJumpToTarget(OBJ_tdst_GameObject* object, MATH_tdst_Vector* target, float height);
MATH_tdst_Vector* AI_DYNGetForce(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);

// Shared with the engine. The tolerances are float bit patterns: non-negative
// finite floats order like their bits as unsigned integers.
int32_t AI_DYNVectorIsSmall(const MATH_tdst_Vector* v, uint32_t tolerance);
int32_t AI_DYNVectorsEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, uint32_t tolerance);
void AI_DYNGetSpeedOf(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out);
DYN_tdst_Dyna* AI_DYNSetSpeedOf(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed);
// Rescales the momentum so that the speed has the length; a zero momentum stays.
void AI_DYNScaleSpeedTo(DYN_tdst_Dyna* dyna, float length);
