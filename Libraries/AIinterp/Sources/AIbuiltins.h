// What the engine loop and the world reset call of the script built-ins.
#pragma once

#include <cstdint>

// The scripts' math epsilon; worlds resets and loads set it to 0.0001.
extern float AI_gf_MathEpsilon;

// Every matching active object of world n of the world table leaves the
// active tables (and comes back).
void AI_WORDisableObjects(int32_t worldIndex, int32_t identityMask);
void AI_WOREnableObjects(int32_t worldIndex, int32_t identityMask);
// Clears the object built-ins' current-object word.
void AI_OBJResetCurrent();
