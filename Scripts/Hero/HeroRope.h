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
// The next action of the swing cycle by the hands, with a pump or without;
// -1 where the cycle does not go on from the action.
int32_t Hero_i_NextSwingAction(int32_t action, bool pump);
// The drop action for letting go of a hang by the turn between the body
// (bone 3) and the hero: 363 or 364 beyond 30 degrees to either side, else 362.
int32_t fn_iGetHangDropAction(OBJ_tdst_GameObject* hero);
// The edge point to jump to within the height and distance windows ahead
// (the far point when none), with its hang type and line direction.
MATH_tdst_Vector* fn_vFindJumpTargetEdge(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float minDistance,
                                         float maxDistance, float minHeight, float maxHeight);
// How two joined edges meet: 0 without a connected line or with the way
// across blocked, 1 for a corner too sharp to walk round, else 3 or 2.
int32_t fn_iTestLineConnection(OBJ_tdst_GameObject* hero, int32_t slot, int32_t line, int32_t connected);
// Particles of the wall's material where the hero grabs after a fall of the height.
void fn_EmitGrabParticles(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, float fallHeight);
