// Private to the hero's rope, pole and swing routines: the rope modifier's
// answers they need by behaviour, and the measures they share.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The slide frequency down a line for the stick ratio: 5 up to 0.6, 15 at 1.
float Hero_f_RopeSlideFrequency(float ratio);
// The length of a jump off a swinging rope: 2.5 to 6 by how far down the
// rope the hero hangs, times the swing amplitude (at most 1).
float Hero_f_RopeJumpLength(float distanceFromTop, float ropeLength, float amplitude);
// The swing reach a wall at the distance across the swing plane leaves:
// full from 3 m, none at 1 m.
float Hero_f_RopeReachLimit(float distance);
// The rope the object hangs on: whether a push is turning it (the swing
// is locked meanwhile), and the side sign of its swing plane (+1 or -1).
bool Hero_b_RopeSwingLocked(OBJ_tdst_GameObject* hanging);
float Hero_f_RopeSide(OBJ_tdst_GameObject* hanging);
// The hero's reach on the rope: 0.3 to 1 by his distance from the rope
// object, within the rope's length.
float fn_fGetRopeReach(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* rope);
// The axis a push of the stick drives the rope along, by the stick's
// signed angle from (0, -1, 0) about the vertical.
MATH_tdst_Vector Hero_st_RopePushAxis(float angle);
