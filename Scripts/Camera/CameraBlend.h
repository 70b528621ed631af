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
// Every ray-cache slot due at once; no last hit.
void fn_ResetCameraRayCache(OBJ_tdst_GameObject* camera);
// Blends the camera to the zone camera over the time; 1 when done.
int32_t fn_bBlendToZoneCamera(OBJ_tdst_GameObject* camera, float seconds);
