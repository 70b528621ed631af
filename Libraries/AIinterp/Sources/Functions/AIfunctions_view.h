// The direct forms of the view and camera built-ins: views of the current
// world by index, their camera objects, focal values and viewports, and
// points between the world and a view's screen (0 to 1 across the
// viewport). Each resets the script target.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The previous camera object; none without a current world.
OBJ_tdst_GameObject* AI_VIEWSetCamera(OBJ_tdst_GameObject* camera, int32_t view);
OBJ_tdst_GameObject* AI_VIEWGetCamera(int32_t view);
// An unchanged value does nothing (no projection update).
void AI_VIEWSetFocal(int32_t view, float focal);
float AI_VIEWGetFocal(int32_t view);
// A point behind the camera, or without a world or display, gives
// 2147483648.0 in all three components.
MATH_tdst_Vector* AI_VIEWWorldToScreen(int32_t view, const MATH_tdst_Vector* position, MATH_tdst_Vector* out);
int32_t AI_VIEWIsObjectVisible(OBJ_tdst_GameObject* object, int32_t view);
