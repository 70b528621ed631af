// The direct form of the light built-ins that has one.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Sets (value not 0) or clears bit (bit AND 31) of the object's light flags.
void AI_LIGHTSetFlag(OBJ_tdst_GameObject* object, int32_t bit, int32_t value);
