// The direct forms of the object creation, destruction and reset built-ins.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The objects destroyed since the end of the last game update, at most 200.
constexpr uint32_t AI_C_MaxDestroyed = 200;

OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject* source, MATH_tdst_Vector* position,
                                      OBJ_tdst_GameObject* reference);
// Control code 6 when the object destroyed is the current object, else 1000.
int32_t AI_OBJDestroy(OBJ_tdst_GameObject* object);
int32_t AI_OBJIsDestroyed(OBJ_tdst_GameObject* object);
void AI_OBJReinit(OBJ_tdst_GameObject* object, int32_t code);
void AI_OBJDiscardTwo(OBJ_tdst_GameObject* target, uint32_t first, uint32_t second);
