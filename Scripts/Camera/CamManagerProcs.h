// Procedures of the CAM_Manager model, on the manager object given first
// (actor codes accepted for every object argument). Each switches to the
// manager's script context; results come back through out-pointers.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Registers a zone: nothing for an alternative zone or one already held;
// a full table is reported and keeps its 300 entries.
void fn_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// Takes the zone out of the table (the last entry fills its place) and out
// of the camera's lists; forgets it as the return zone.
void fn_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// Selects the zone by its table index; a null or unknown zone is reported
// and leaves the selection.
void fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// The first registered free-camera zone; none when there is none.
void fno_GetFirstFreecamZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
// Tests the zones against the followed actor and queues the containing
// ones on the camera, in table order (also called fn_ScanZones). After a
// rewind with nothing queued it falls back to a free-camera zone.
void fnv_UpdateActiveZones(OBJ_tdst_GameObject* manager, int32_t afterRewind);
// Forces a zone (zone mode only), and returns from it (also called
// fn_OnZoneOn and fn_OnZoneOff).
void fn_ForceZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t noTransition);
void fn_LeaveForcedZone(OBJ_tdst_GameObject* manager, int32_t noTransition);
// Applies the requested mode on the manager's track (also called
// fn_ApplyManagerMode); started is 1 when a mode was started.
void fn_ApplyRequestedMode(OBJ_tdst_GameObject* manager, int32_t* started, int32_t track);
// Hands the camera to a scripted path (also called fn_StartScriptedPathMode).
void fn_SetScriptedPath(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path);
// Ends the finished scripted path: the mode or focal back, the hand-over,
// the rewind history cut and the camera detached.
void fn_EndScriptedPath(OBJ_tdst_GameObject* manager);
void fn_bIsZoneMode(OBJ_tdst_GameObject* manager, int32_t* out);
void fni_GetPathExitMode(OBJ_tdst_GameObject* manager, int32_t* out);
void fn_iGetCameraMode(OBJ_tdst_GameObject* manager, int32_t* out);
// Unpacks the game state's camera option word into its three options.
void fn_LoadCameraOptions(OBJ_tdst_GameObject* object);

// The zones' names for the same procedures.
inline void fn_ScanZones(OBJ_tdst_GameObject* manager, int32_t afterRewind)
{
    fnv_UpdateActiveZones(manager, afterRewind);
}
inline void fn_OnZoneOn(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t noTransition)
{
    fn_ForceZone(manager, zone, noTransition);
}
inline void fn_OnZoneOff(OBJ_tdst_GameObject* manager, int32_t noTransition)
{
    fn_LeaveForcedZone(manager, noTransition);
}
inline void fn_StartScriptedPathMode(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path)
{
    fn_SetScriptedPath(manager, path);
}
