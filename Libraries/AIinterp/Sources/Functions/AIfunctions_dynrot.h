// The dynamics built-ins of rotation and contact response that compiled
// scripts call directly. Each takes the object first; without dynamics or
// without the sub-record a setter changes nothing and a getter answers zero.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_DYNSetAngularMomentum(OBJ_tdst_GameObject* object, MATH_tdst_Vector* momentum);
MATH_tdst_Vector* AI_DYNGetAngularMomentum(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_DYNSetResponseFactor(OBJ_tdst_GameObject* object, float factor);
void AI_DYNChangeRotationFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
