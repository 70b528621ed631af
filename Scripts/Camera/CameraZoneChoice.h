// Camera procedures that choose the zone the camera follows: the zones
// waiting to be taken (candidates), the history of zones followed, the
// switch from zone to zone and the camera's behaviour requests. Each takes
// the camera object first and runs in its context.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRkeys.h"

#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

// Keys of the camera states that zone choice hands the tracks to.
enum : uint32_t
{
    CameraState_C_ZoneFollow = 0xb6002512,
    CameraState_C_Orbit = 0xb6002511,
    CameraState_C_Mode3 = 0x08002787,
    CameraState_C_Mode4 = 0x32000451, // Camera_Mode4, the scripted path's state
    CameraState_C_Track = 0x080009c9,
    CameraState_C_Follow = 0x55000018,
    CameraState_C_ZoneCut = 0xb60025bd, // Camera_ZoneCut
    CameraState_C_SelectZone = 0x08000010,
    CameraState_C_Cut = 0x55000040, // Camera_Cut
    CameraState_C_ZoneBlend = 0x55000048,
    CameraState_C_Fight = 0x5500003e,
};

int32_t Camera_SelectZone();

// Camera_SelectZone is also known as st_Camera_CandidateZone.
#define CAMERA_ZONE_CHOICE_KEYS(K) K(0x08000010, Camera_SelectZone, State)
inline constexpr SCR_tdst_Key CameraZoneChoice_Keys[] = {CAMERA_ZONE_CHOICE_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_KeyList CameraZoneChoice_KeyList()
{
    return SCR_KeyList("CameraZoneChoice", CameraZoneChoice_Keys);
}

// Candidates: added = 1 when the zone took a free entry (not the current
// zone, not listed yet, list not full).
void fn_QueueZone(OBJ_tdst_GameObject* camera, int32_t* added, OBJ_tdst_GameObject* zone);
void fn_bHasCandidateZone(OBJ_tdst_GameObject* camera, int32_t* out);
void fni_CountCandidateZones(OBJ_tdst_GameObject* camera, int32_t* out);
// Clears the entries whose zone no longer holds the camera's actor.
void fn_PruneCandidateZones(OBJ_tdst_GameObject* camera);
// The history's choice first while the camera starts, else the candidate
// of highest priority (the earlier entry on a tie).
void fno_GetBestCandidateZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
// The first candidate whose priority is above the given one.
void fno_GetHigherPriorityZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, int32_t priority);
// The candidate followed most recently, else the latest free-camera zone of
// the history, else the manager's first free-camera zone.
void fno_GetZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
// The current zone, pushed on the history.
void fn_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
void fn_PushZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
void fn_RemoveZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
// Out of the candidates; with clearCurrent also no longer the current,
// previous or transition-source zone.
void fn_ForgetZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, int32_t clearCurrent);
// The current zone while the camera follows zones (behaviour 1), else 0.
void fno_GetCameraZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
void fn_SetCameraActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor);
void fn_StartZoneTransition(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from,
                            int32_t forced);
// Once a frame in the zone-follow state: takes a better or a new zone.
void fn_UpdateZoneChoice(OBJ_tdst_GameObject* camera);
// Its body for the camera's own routines, v the camera's variables.
void Cam_UpdateZoneChoice(char* v);
// The state the current zone's type asks for; 0 without an actor.
void fno_GetZoneBehaviourState(OBJ_tdst_GameObject* camera, AI_tdst_Function** out);
// 1 when the current and previous zones share their camera settings.
void fn_bSameZoneSettings(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_GetZonePlacementOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
void fn_GetZoneTargetOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback);
// Starts the state of the requested behaviour (0-4) on the track when it
// differs from the applied one.
void fn_ApplyBehaviourRequest(OBJ_tdst_GameObject* camera, int32_t track);
void fn_RequestBehaviour(OBJ_tdst_GameObject* camera, int32_t behaviour);
// 1 when the hero's present action holds the camera in its zone.
void fn_bBlocksZoneSwitch(OBJ_tdst_GameObject* camera, int32_t* out);
// The pending zone taken first: as fno_GetBestCandidateZone; when there is
// none the zone selection is marked as no longer running.
void fn_FindBestPendingZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);

// The same procedures under the names the camera states use.
inline void fn_FindHigherPendingZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, int32_t priority)
{
    fno_GetHigherPriorityZone(camera, out, priority);
}
inline void fn_iCountPendingZones(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fni_CountCandidateZones(camera, out);
}
inline void fn_bHasPendingZones(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bHasCandidateZone(camera, out);
}
inline void fn_PrunePendingZones(OBJ_tdst_GameObject* camera)
{
    fn_PruneCandidateZones(camera);
}
inline void fn_GetZoneState(OBJ_tdst_GameObject* camera, AI_tdst_Function** out)
{
    fno_GetZoneBehaviourState(camera, out);
}
inline void fn_GetActiveZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out)
{
    fno_GetCameraZone(camera, out);
}
inline void fn_GetZoneOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback)
{
    fn_GetZoneTargetOffset(camera, out, fallback);
}
