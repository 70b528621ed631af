// Procedures of the Camera model that its routines and other models call,
// each on the camera object given first (actor codes accepted). Each
// switches to the camera's script context for its body; results come back
// through out-pointers.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

// Puts every ray-cache slot in the state in which it casts on the next
// request and forgets the last hit; the cached material flags stay.
void fn_ResetCameraRayCache(OBJ_tdst_GameObject* camera);
// Writes 1 when a camera warning was reported once, else 0.
void fn_bIsWarningShown(OBJ_tdst_GameObject* camera, int32_t* out);
// Traces the four edges of view 0's volume from the camera through the
// script log; nothing is stored or drawn.
void fn_DrawViewVolume(OBJ_tdst_GameObject* camera);
// Stores the insert frequency (0-3) in the game state and sets the two
// insert values of the camera from it.
void fn_SetInsertFrequency(OBJ_tdst_GameObject* camera, int32_t frequency);
// The camera's frame time on the real clock: the object's frame time
// divided by the global time factor (also called fnf_GetRealFrameTime).
void fn_fGetCameraFrameTime(OBJ_tdst_GameObject* camera, float* out);
// 1 when a scripted shot may start: none is pending and track 2 does not
// run the scripted-path state (also called fn_bCanRequestSequence).
void fn_bCanStartScriptedShot(OBJ_tdst_GameObject* camera, int32_t* out);
// 1 while the camera's own slow motion runs.
void fn_bIsCameraSlowMotionActive(OBJ_tdst_GameObject* camera, int32_t* out);

// Stick rules every camera state shares: an axis value is centred within
// 0.3 of 0; outside, the response grows from 0 at the dead zone to 1 at
// full deflection, with the value's sign.
bool Camera_b_StickCentred(float value);
float Camera_f_StickResponse(float value);
// The camera's horizontal distance from its target for a distance offset.
float Camera_f_HorizontalDistance(float distance);

// Procedures of the zone choice: candidates, history, current zone and
// behaviours.
void fn_QueueZone(OBJ_tdst_GameObject* camera, int32_t* added, OBJ_tdst_GameObject* zone);
void fn_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
void fn_ForgetZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, int32_t flag);
void fn_RemoveZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
// The current zone while the camera is in behaviour 1, else none (also
// called fn_GetActiveZone).
void fno_GetCameraZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
void fn_SetCameraActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor);
void fn_StartZoneTransition(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from,
                            int32_t forced);
// Makes the requested behaviour the one in force and starts its state on
// the track (also called fn_ApplyCameraMode; fn_RequestBehaviour is the
// request written and applied at once).
void fn_ApplyBehaviourRequest(OBJ_tdst_GameObject* camera, int32_t track);
// The behaviour state that suits the current zone; none without an actor
// (also called fn_GetZoneState).
void fno_GetZoneBehaviourState(OBJ_tdst_GameObject* camera, AI_tdst_Function** out);

// Procedures of the camera's effects, shots and placement.
void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float posAmplitude,
                         int32_t force, float fadeIn, float fadeOut);
void fn_StartCameraSlowMotion(OBJ_tdst_GameObject* camera, float factor, int32_t flag);
void fn_StopCameraSlowMotion(OBJ_tdst_GameObject* camera);
void fn_StartHeroScriptedShot(OBJ_tdst_GameObject* camera);
void fn_LeaveLookMode(OBJ_tdst_GameObject* camera);
void fn_SetHeroVisible(OBJ_tdst_GameObject* camera, int32_t visible);
void fn_PlaceCamera(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position);
void fn_ResetTrackingHistory(OBJ_tdst_GameObject* camera);

// Procedures of a camera zone: where the camera starts and looks in it and
// its field of view.
void fnv_GetZoneStartPos(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnv_GetZoneLookPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnf_GetZoneFocal(OBJ_tdst_GameObject* zone, float* out);
// Traces the zone's links through the script log (no visible effect).
void fn_DebugDrawZone(OBJ_tdst_GameObject* zone);
