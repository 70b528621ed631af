// The tracking state of type-3 zones: the goal beside the zone's reference
// object and the per-axis speed step, shared with their tests.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The goal seen from the reference object R towards the target point A: on
// the line from R through A, half a unit past A, kept 5 to 15 units from R
// (horizontally), at A's height.
MATH_tdst_Vector Cam_st_TrackGoal(const MATH_tdst_Vector& reference, const MATH_tdst_Vector& target);
// One axis's speed for the remaining distance e, the current speed v and
// the frame's acceleration a: accelerate, brake, or damp (0.8 on x, 0.5 on
// y and z; snapped to 0 within 0.001 on x and z, 0.01 on y); at most the
// frame's top speed.
float Cam_f_TrackAxisSpeed(int32_t axis, float e, float v, float a, float frameTop);

// The zone's look point and its normal top speed under the tracking
// state's names.
void fn_GetZoneLookPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fn_GetZoneNormalSpeed(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
