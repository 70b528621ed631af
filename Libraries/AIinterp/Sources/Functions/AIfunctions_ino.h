// The direct forms of the pad input built-ins. Only pad 0 exists; the tests
// answer no for any other pad.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

int32_t AI_INOIsActivePad(int32_t pad);
// 255 while the game action is held this frame, else 0.
int32_t AI_INOIsPressed(int32_t pad, int32_t action);
int32_t AI_INOIsJustPressed(int32_t pad, int32_t action);
int32_t AI_INOIsJustReleased(int32_t pad, int32_t action);
MATH_tdst_Vector* AI_INOGetMoveStick(int32_t pad, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_INOGetLookStick(int32_t pad, MATH_tdst_Vector* out);
void AI_INOFlush(int32_t pad);
void AI_INOSetOption(int32_t value);
int32_t AI_INOGetOption();
void AI_INOSetPauseBoxEnable(int32_t value);
