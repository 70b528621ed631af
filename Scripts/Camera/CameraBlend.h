// The camera's placement blend and ray cache, as zone switches reset and
// start them.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// No blend runs; its parameter and shown copy at 1.0.
void fn_ResetBlend(OBJ_tdst_GameObject* camera);
// Records the start of a blend at the rate (from the camera's position and
// sight); a new zone restarts the start point of a running blend.
void fn_StartPositionBlend(OBJ_tdst_GameObject* camera, float rate);
// A blend of the given length from where the camera stands (the hero's
// camera requests); nothing while a blend runs or for no length.
void fn_StartCameraBlend(OBJ_tdst_GameObject* camera, float time);
// Every ray-cache slot due at once; no last hit.
void fn_ResetCameraRayCache(OBJ_tdst_GameObject* camera);
// One frame of a cut's blend towards the goal of its reason (lasting
// 1 / (2 x speed) s, at once when the way is blocked); 1 once it arrived.
int32_t fn_bBlendToZoneCamera(OBJ_tdst_GameObject* camera, float speed);
// Completes a cut to the zone's first free compass point at once.
void fn_SnapToZoneCamera(OBJ_tdst_GameObject* camera);
// The goal in the hero's head; ok 1 when a zone is current.
void fn_bSetHeadPointDestination(OBJ_tdst_GameObject* camera, int32_t* ok);
// Lowers mf_Distance to the upper bound; with a snap or a clamp request it
// also raises it to the lower one (out 1).
void fn_bClampDistance(OBJ_tdst_GameObject* camera, int32_t* out, float low, float high);
