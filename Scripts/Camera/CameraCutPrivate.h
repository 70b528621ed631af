// Private to the cut state and the cut blend: the goal and sight pieces
// both work out.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The target point plus the zone's offset.
MATH_tdst_Vector Cam_ZoneCentre(OBJ_tdst_GameObject* camera, char* vars);
// The zone's placement direction (its local x turned by its angle in
// degrees about the vertical), of the length.
MATH_tdst_Vector Cam_ZoneDirection(OBJ_tdst_GameObject* zone, float length);
// The hero point plus the zone's look offset, in the main target's axes
// when the zone asks for it.
MATH_tdst_Vector Cam_ZoneLookPoint(OBJ_tdst_GameObject* camera, char* vars, OBJ_tdst_GameObject* zone);
// A start sight (mv_CutSight) nearly opposite the goal sight is turned
// 0.45 rad first, so that the blend never passes through a zero vector.
void Cam_TurnOppositeStart(char* vars);
// Places the camera (zone source, write-back) at the first compass point
// free of walls; 8 when none is.
int32_t Cam_i_FirstFreeCompassPoint(OBJ_tdst_GameObject* camera);
